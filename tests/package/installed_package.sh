#!/usr/bin/env bash
# The Debian package: lintian finds no error, warning or hardening flaw in it, it depends on all it
# loads, it holds what a desktop needs, and, unpacked into a scratch root, the program runs and keeps
# its data in the user's data folder, both for a user who may write the program folder (the one
# running this, root in CI) and, when that is root, for one who may not (nobody).
# Usage: installed_package.sh vantrel_<version>_amd64.deb
set -euo pipefail
deb=$(realpath "$1")

lintian_report=$(lintian -I --pedantic --tag-display-limit 0 --fail-on error,warning "$deb") ||
  { printf '%s\n' "$lintian_report"; echo "lintian finds errors or warnings"; exit 1; }
if grep -q hardening <<<"$lintian_report"; then
  printf '%s\n' "$lintian_report"
  echo "lintian finds the programs built without Debian's hardening"
  exit 1
fi
depends=$(dpkg-deb --field "$deb" Depends)
# Qt's SVG plugins draw every picture, and libsecret is loaded when the keyring is first asked for:
# no program links them, so only an explicit Depends brings them.
for package in libqt6widgets6 libqt6svg6 libsodium23 libsecret-1-0; do
  grep -q "\b$package\b" <<<"$depends" || { echo "Depends lacks $package: $depends"; exit 1; }
done

scratch=$(mktemp -d)
display=$((100 + RANDOM % 100))
cleanup() {
  kill "${window:-}" "${xvfb:-}" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
chmod 755 "$scratch"
dpkg -x "$deb" "$scratch/root"
root=$scratch/root
for file in usr/bin/vantrel usr/bin/vantrel-cli usr/share/applications/vantrel.desktop \
  usr/share/metainfo/org.example.vantrel.metainfo.xml usr/share/icons/hicolor/scalable/apps/vantrel.svg \
  usr/share/icons/hicolor/48x48/apps/vantrel.png usr/share/man/man1/vantrel.1.gz \
  usr/share/man/man1/vantrel-cli.1.gz usr/share/doc/vantrel/copyright; do
  [[ -e $root/$file ]] || { echo "the package lacks /$file"; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/vantrel.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.vantrel.metainfo.xml"
# A PNG's signature, then its header chunk: width and height, four bytes each.
[[ $(od -An -tx1 -N24 "$root/usr/share/icons/hicolor/48x48/apps/vantrel.png" | tr -d ' \n') == \
  89504e470d0a1a0a0000000d49484452*0000003000000030 ]] || { echo "the 48 x 48 icon is no PNG of that size"; exit 1; }
# Made from the programs' own help (in roff, a hyphen is written \-).
zgrep -qF -- '\-\-show\-protected' "$root/usr/share/man/man1/vantrel-cli.1.gz" ||
  { echo "vantrel-cli(1) lacks its options"; exit 1; }
zgrep -qF -- '\-\-version' "$root/usr/share/man/man1/vantrel.1.gz" || { echo "vantrel(1) lacks its options"; exit 1; }

Xvfb ":$display" -ac -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1

# Runs the window and the CLI of the unpacked package as USER (empty: the user running this), with
# a home of its own: the data lands there, never beside the programs.
check_as() {
  local user=$1 home=$scratch/home-${1:-self}
  local as_user=()
  mkdir -p "$home"
  if [[ -n $user ]]; then
    chown "$user" "$home"
    as_user=(setpriv --reuid="$user" --regid="$(id -gn "$user")" --clear-groups)
  fi
  local environment=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" DISPLAY=":$display")
  local data=$home/data/vantrel who=${user:-$(id -un)}

  # Started directly, so that $! is the program itself (env and setpriv exec it).
  "${environment[@]}" "${as_user[@]}" "$root/usr/bin/vantrel" &
  window=$!
  for _ in $(seq 100); do
    [[ -s $data/更新日志.txt ]] && break
    sleep 0.2
  done
  [[ -s $data/更新日志.txt && -d $data/Config ]] || { echo "as $who, the window keeps no data in $data"; exit 1; }
  kill -0 "$window" || { echo "as $who, the window did not stay open"; exit 1; }
  kill "$window"
  wait "$window" 2>/dev/null || true

  [[ $("${environment[@]}" "${as_user[@]}" "$root/usr/bin/vantrel-cli" where) == "$data" ]] ||
    { echo "as $who, vantrel-cli finds no data in $data"; exit 1; }
  "${environment[@]}" "${as_user[@]}" "$root/usr/bin/vantrel-cli" add-group 服务器
  grep -q "服务器" <(iconv -f GBK -t UTF-8 "$data/Config.ini") || { echo "as $who, no group in $data/Config.ini"; exit 1; }
  local beside
  beside=$(ls -A "$root/usr/bin")
  [[ $beside == $'vantrel\nvantrel-cli' ]] || { printf 'as %s, data was written beside the programs:\n%s\n' "$who" "$beside"; exit 1; }
}

check_as ""
# Root may write anywhere; nobody may not write the program folder.
if ((EUID == 0)); then
  check_as nobody
fi
