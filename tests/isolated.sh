#!/bin/sh
# Runs one test program with a home and XDG folders of its own, made afresh and removed after, so
# that no test reads or writes the real user's keys, settings or data; in the C locale, so that
# vantrel-cli speaks English unless a test gives it another language. Keys in files and no session
# bus: no test reaches the real user's keyring (a test that wants a Secret Service starts its own).
set -u
unset LC_ALL LC_MESSAGES LANGUAGE
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"
VANTREL_KEY_STORE=file DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" LANG=C.UTF-8 HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" QT_QPA_PLATFORM=offscreen "$@"
