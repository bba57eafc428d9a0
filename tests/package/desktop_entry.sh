#!/usr/bin/env bash
# The run command's menu entry, for folder names that hold any character a shell, sed or the entry's
# own escapes treat specially: installed where menus look, valid, its Exec line escaped so that
# menus read back the path as it is, and starting the installed program.
# Usage: desktop_entry.sh SOURCE_DIR ICON_PNG
set -euo pipefail
source=$1
icon_png=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A portable copy in PREFIX whose program only writes down the path it was started by.
make_copy() {
  local prefix=$1
  mkdir -p "$prefix/share/applications" "$prefix/share/icons/hicolor/scalable/apps" \
    "$prefix/share/icons/hicolor/48x48/apps" "$prefix/share/man/man1"
  cp "$source/resources/vantrel.desktop" "$prefix/share/applications/"
  cp "$source/resources/images/vantrel.svg" "$prefix/share/icons/hicolor/scalable/apps/"
  cp "$icon_png" "$prefix/share/icons/hicolor/48x48/apps/vantrel.png"
  echo manual | gzip -9n >"$prefix/share/man/man1/vantrel.1.gz"
  cp "$prefix/share/man/man1/vantrel.1.gz" "$prefix/share/man/man1/vantrel-cli.1.gz"
  printf '#!/bin/sh\nprintf %%s "$0" >"$STARTED"\n' >"$prefix/vantrel"
  chmod 755 "$prefix/vantrel"
}

failures=0
fail() {
  printf 'folder %q: %s\n' "$prefix" "$1"
  failures=$((failures + 1))
}

# Each case: the folder's name below the scratch folder, and the Exec line expected for it. GLib
# takes %% for a literal % only when it starts the program, not when it looks for it, so it does
# not load an entry whose program path holds a %: those are checked by desktop-file-validate alone.
cases=(
  'my programs'        'Exec="SCRATCH/my programs/vantrel"'
  'a&b'                'Exec="SCRATCH/a&b/vantrel"'
  'a|b'                'Exec="SCRATCH/a|b/vantrel"'
  '100%'               'Exec="SCRATCH/100%%/vantrel"'
  '$HOME'              'Exec="SCRATCH/\\$HOME/vantrel"'
  '"quoted"'           'Exec="SCRATCH/\\"quoted\\"/vantrel"'
  '`id`'               'Exec="SCRATCH/\\`id\\`/vantrel"'
  'back\slash'         'Exec="SCRATCH/back\\\\slash/vantrel"'
  "it's;(x)~*?#<>"     "Exec=\"SCRATCH/it's;(x)~*?#<>/vantrel\""
  $'line\nbreak\ttab'  'Exec="SCRATCH/line\nbreak\ttab/vantrel"'
  '中文 目录'          'Exec="SCRATCH/中文 目录/vantrel"'
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  prefix="$scratch/${cases[i]}"
  expected=${cases[i + 1]//SCRATCH/$scratch}
  data="$scratch/data"
  rm -rf "$data"
  make_copy "$prefix"
  XDG_DATA_HOME=$data "$source/scripts/install-desktop-entry.sh" "$prefix" || { fail "not installed"; continue; }
  entry=$data/applications/vantrel.desktop
  desktop-file-validate "$entry" || fail "invalid entry"
  exec_line=$(grep '^Exec=' "$entry")
  [[ $exec_line == "$expected" ]] || fail "wrong Exec line: $exec_line"
  [[ $(grep -vc '^Exec=' "$entry") == $(grep -vc '^Exec=' "$source/resources/vantrel.desktop") ]] ||
    fail "lines other than Exec= changed"
  for file in icons/hicolor/scalable/apps/vantrel.svg icons/hicolor/48x48/apps/vantrel.png \
    man/man1/vantrel.1.gz man/man1/vantrel-cli.1.gz; do
    [[ -s $data/$file ]] || fail "no $file"
  done
  if [[ $prefix != *%* ]]; then
    rm -f "$scratch/started"
    STARTED="$scratch/started" gio launch "$entry" || fail "gio cannot start it"
    for _ in $(seq 50); do
      [[ -e $scratch/started ]] && break
      sleep 0.1
    done
    [[ $(cat "$scratch/started" 2>/dev/null) == "$prefix/vantrel" ]] || fail "the menu did not start its program"
  fi
done

# A folder name that is not UTF-8 cannot be written into an entry: refused, nothing installed.
prefix="$scratch/latin"$'\xe9'
make_copy "$prefix"
rm -rf "$scratch/data"
if XDG_DATA_HOME="$scratch/data" "$source/scripts/install-desktop-entry.sh" "$prefix" 2>/dev/null; then
  fail "installed for a folder name that is not UTF-8"
fi
[[ ! -e $scratch/data/applications/vantrel.desktop ]] || fail "an entry was left for a folder name that is not UTF-8"

((failures == 0))
