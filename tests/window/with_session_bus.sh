#!/bin/sh
# Runs a test program on a session bus of its own, on which it sends what a desktop would.
# Usage: with_session_bus.sh PROGRAM [ARGUMENTS...]
set -u
exec dbus-run-session -- "$@"
