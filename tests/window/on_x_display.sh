#!/bin/sh
# Runs a test program on a virtual X display of its own, for what only a real X server has (the
# selection clipboard). Usage: on_x_display.sh PROGRAM [ARGUMENTS...]
set -u
display=$((300 + $$ % 300))
Xvfb ":$display" -ac -nolisten tcp -screen 0 800x600x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
