#!/usr/bin/env bash
# Builds Vantrel, installs it into ~/Vantrel with a menu entry and starts it there: the program keeps
# its data beside itself, so it must never run from inside the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake --preset default
cmake --build --preset default -j2 --target vantrel vantrel-cli
prefix="$HOME/Vantrel"
cmake --install build/default --prefix "$prefix"
scripts/install-desktop-entry.sh "$prefix"
exec "$prefix/vantrel"
