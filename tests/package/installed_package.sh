#!/usr/bin/env bash
# The Debian package: lintian finds no error in it, it holds what a desktop needs, and, unpacked into
# a scratch root, the program runs from a folder it may not write and keeps its data in the user's
# data folder. Usage: installed_package.sh vantrel_<version>_amd64.deb
set -euo pipefail
deb=$(realpath "$1")

lintian --fail-on error --tag-display-limit 0 "$deb"
dpkg-deb --field "$deb" Depends | grep -q libqt6widgets6 || { echo "no Qt in Depends"; exit 1; }

scratch=$(mktemp -d)
display=$((100 + RANDOM % 100))
cleanup() {
  kill "${window:-}" "${xvfb:-}" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
chmod 755 "$scratch"
dpkg -x "$deb" "$scratch/root"
for file in usr/bin/vantrel usr/bin/vantrel-cli usr/share/applications/vantrel.desktop \
  usr/share/icons/hicolor/scalable/apps/vantrel.svg usr/share/doc/vantrel/copyright; do
  [[ -e $scratch/root/$file ]] || { echo "the package lacks /$file"; exit 1; }
done
desktop-file-validate "$scratch/root/usr/share/applications/vantrel.desktop"

# Someone who may not write the program folder: root may write anywhere, so it runs as nobody.
home=$scratch/home
mkdir -p "$home"
as_user=()
if ((EUID == 0)); then
  chown nobody "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
environment=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" DISPLAY=":$display")
run() { "${environment[@]}" "${as_user[@]}" "$@"; }

Xvfb ":$display" -ac -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
# Started directly, so that $! is the program itself (env and setpriv exec it).
"${environment[@]}" "${as_user[@]}" "$scratch/root/usr/bin/vantrel" &
window=$!
data=$home/data/vantrel
for _ in $(seq 100); do
  [[ -s $data/更新日志.txt ]] && break
  sleep 0.2
done
[[ -s $data/更新日志.txt && -d $data/Config ]] || { echo "the window keeps no data in $data"; exit 1; }
kill -0 "$window" || { echo "the window did not stay open"; exit 1; }
kill "$window"
wait "$window" 2>/dev/null || true

[[ $(run "$scratch/root/usr/bin/vantrel-cli" where) == "$data" ]] || { echo "vantrel-cli finds no data in $data"; exit 1; }
run "$scratch/root/usr/bin/vantrel-cli" add-group 服务器
grep -q "服务器" <(iconv -f GBK -t UTF-8 "$data/Config.ini") || { echo "no group in $data/Config.ini"; exit 1; }
[[ ! -e $scratch/root/usr/bin/Config.ini ]]
