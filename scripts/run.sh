#!/usr/bin/env bash
# Builds Vantrel, installs it into ~/Vantrel and starts it there: the program keeps its data
# beside itself, so it must never run from inside the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default
cmake --build --preset default -j2 --target vantrel vantrel-cli
prefix="$HOME/Vantrel"
cmake --install build/default --prefix "$prefix"
exec "$prefix/vantrel"
