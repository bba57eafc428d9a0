#!/usr/bin/env bash
# Puts the desktop entry, the icons and the manual pages of a portable copy in PREFIX where the
# user's application menu and man look (XDG_DATA_HOME, by default ~/.local/share), with Exec= naming
# the installed program.
set -euo pipefail

# The program's path as one argument of Exec=, as menus parse it: quoted, with ",
# `, $ and \ escaped inside the quotes and % doubled, then written as a string value, whose own
# escapes turn \ into \\ and control characters into \n, \t and \r.
exec_argument() {
  local value=$1
  value=${value//\\/\\\\}
  value=${value//\"/\\\"}
  value=${value//\`/\\\`}
  value=${value//\$/\\\$}
  value=${value//%/%%}
  value="\"$value\""
  value=${value//\\/\\\\}
  value=${value//$'\n'/\\n}
  value=${value//$'\t'/\\t}
  value=${value//$'\r'/\\r}
  printf '%s' "$value"
}

prefix=$(realpath "$1")
# A desktop entry is UTF-8 text: a folder name in another encoding cannot be written in one.
if ! printf '%s' "$prefix" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
  echo "install-desktop-entry: the folder name $prefix is not UTF-8; no menu entry can name it" >&2
  exit 1
fi
data=${XDG_DATA_HOME:-$HOME/.local/share}
applications=$data/applications
mkdir -p "$applications"

# The entry as built, with its Exec line replaced; every other line is kept as it is.
exec_line="Exec=$(exec_argument "$prefix/vantrel")"
entry=$(mktemp "$applications/.vantrel.desktop.XXXXXX")
trap 'rm -f "$entry"' EXIT
while IFS= read -r line || [[ -n $line ]]; do
  if [[ $line == Exec=* ]]; then
    printf '%s\n' "$exec_line"
  else
    printf '%s\n' "$line"
  fi
done <"$prefix/share/applications/vantrel.desktop" >"$entry"
chmod 644 "$entry"
mv "$entry" "$applications/vantrel.desktop"

for icon in scalable/apps/vantrel.svg 48x48/apps/vantrel.png; do
  mkdir -p "$data/icons/hicolor/$(dirname "$icon")"
  cp "$prefix/share/icons/hicolor/$icon" "$data/icons/hicolor/$icon"
done
mkdir -p "$data/man/man1"
cp "$prefix/share/man/man1/vantrel.1.gz" "$prefix/share/man/man1/vantrel-cli.1.gz" "$data/man/man1/"

if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$applications" || true
fi
