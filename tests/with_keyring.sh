#!/bin/sh
# Runs a test program with a Secret Service of its own: a session bus of its own and
# gnome-keyring-daemon on it, whose login keyring is made (or opened) and unlocked with the
# passphrase "pass", in the home folder the caller gives. Needs no desktop and works as root.
# Usage: with_keyring.sh PROGRAM [ARGUMENTS...]
set -u
# The daemon's control socket: one folder for each session, never the real user's.
XDG_RUNTIME_DIR=$(mktemp -d) || exit 1
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
unset DISPLAY WAYLAND_DISPLAY
# The program's default, which the isolated test home sets to files.
export VANTREL_KEY_STORE=auto
# The daemon goes with the bus when the program ends.
dbus-run-session -- sh -c 'printf pass | gnome-keyring-daemon --unlock --components=secrets >/dev/null &&
  exec "$@"' with_keyring "$@"
