#!/bin/sh
# Runs one test program with a home and XDG folders of its own, made afresh and removed after, so
# that no test reads or writes the real user's keys, settings or data.
set -u
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"
HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" QT_QPA_PLATFORM=offscreen "$@"
