#!/bin/sh
# The run command's menu entry: installed where menus look, valid, and starting the installed program.
# Usage: desktop_entry.sh SOURCE_DIR
set -eu
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/my programs/Vantrel"
mkdir -p "$prefix/share/applications" "$prefix/share/icons/hicolor/scalable/apps"
cp "$source/resources/vantrel.desktop" "$prefix/share/applications/"
cp "$source/resources/images/vantrel.svg" "$prefix/share/icons/hicolor/scalable/apps/"

XDG_DATA_HOME="$scratch/data" "$source/scripts/install-desktop-entry.sh" "$prefix"
entry="$scratch/data/applications/vantrel.desktop"
desktop-file-validate "$entry"
grep -qx "Exec=\"$prefix/vantrel\"" "$entry" || { echo "wrong Exec line:"; grep '^Exec=' "$entry"; exit 1; }
test -s "$scratch/data/icons/hicolor/scalable/apps/vantrel.svg"
