#!/usr/bin/env bash
# Puts the desktop entry and the icon of a portable copy in PREFIX where the user's application menu
# looks (XDG_DATA_HOME, by default ~/.local/share), with Exec= naming the installed program.
set -euo pipefail

prefix=$(realpath "$1")
data=${XDG_DATA_HOME:-$HOME/.local/share}
applications=$data/applications
icons=$data/icons/hicolor/scalable/apps
mkdir -p "$applications" "$icons"
# Quoted, so that a folder with blanks in its name still starts the program.
sed "s|^Exec=.*|Exec=\"$prefix/vantrel\"|" "$prefix/share/applications/vantrel.desktop" >"$applications/vantrel.desktop"
cp "$prefix/share/icons/hicolor/scalable/apps/vantrel.svg" "$icons/vantrel.svg"
if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$applications" || true
fi
