#!/usr/bin/env bash
# What the README says of clipboard managers, tried with Debian 12's CopyQ: a password copied by the
# window stays in its history, and once the README's rule is added, a password is left out while
# an account name is still kept. Usage: clipboard_managers.sh SOURCE_DIR CLIPBOARD_COPIER
set -euo pipefail
source=$1
copier=$2
scratch=$(mktemp -d)
display=$((200 + RANDOM % 100))
cleanup() {
  [[ -n ${copyq:-} ]] && copyq exit >/dev/null 2>&1
  kill "${xvfb:-}" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb HOME=$scratch XDG_CONFIG_HOME=$scratch/config \
  XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

Xvfb "$DISPLAY" -ac -nolisten tcp -screen 0 640x480x24 >/dev/null 2>&1 &
xvfb=$!
copyq >"$scratch/copyq.log" 2>&1 &
copyq=$!

# CopyQ's history, newest first, one item a line.
history() { copyq eval -- 'for (var i = 0; i < count(); ++i) print(str(read(i)) + "\n")' 2>/dev/null; }
# Copies as the window does; the copier holds the clipboard until CopyQ has had time to read it.
# Under the sanitizers, the X libraries' allocations left at exit are not this program's leaks.
copy() { ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$copier" "$1" "$2"; }

# CopyQ watches the clipboard from a process it starts a moment after its own start.
for _ in $(seq 20); do
  copy text ready
  [[ $(history) == ready ]] && break
done
[[ $(history) == ready ]] || { echo "CopyQ did not start watching the clipboard"; cat "$scratch/copyq.log"; exit 1; }

copy secret before-the-rule
copy text account-1
[[ $(history) == $'account-1\nbefore-the-rule\nready' ]] ||
  { printf 'CopyQ 6.4 does not keep a marked password, as the README says:\n%s\n' "$(history)"; exit 1; }

# The README's command, as it stands there: from its first line to the end of its here-document.
rule=$(sed -n "/^copyq eval 'setCommands/,/^EOF\$/p" "$source/README.md")
[[ -n $rule ]] || { echo "the README gives no rule for CopyQ"; exit 1; }
bash -c "$rule"

copy secret after-the-rule
copy text account-2
[[ $(history) == $'account-2\naccount-1\nbefore-the-rule\nready' ]] ||
  { printf 'with the README rule, CopyQ still keeps a password or drops an account:\n%s\n' "$(history)"; exit 1; }
