#!/usr/bin/env bash
# Builds Vantrel, installs it into ~/Vantrel with a menu entry and manual pages, and starts it there:
# the program keeps its data beside itself, so it must never run from inside the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake --preset default
# The programs and what is installed beside them: their manual pages and the 48 x 48 icon.
cmake --build --preset default -j2 --target vantrel vantrel-cli vantrel_manual_page vantrel-cli_manual_page \
  vantrel_icon_png
prefix="$HOME/Vantrel"
cmake --install build/default --prefix "$prefix"
scripts/install-desktop-entry.sh "$prefix"
exec "$prefix/vantrel"
