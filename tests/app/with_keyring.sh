#!/bin/sh
# Runs the test program $1 against a real Secret Service: a private D-Bus session with
# gnome-keyring's secrets component, unlocked, keeping its keyrings in a folder of its own
# (never the user's). Without the programs the test is told why and skips.
test_program="$1"
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    QUORIN_KEYRING_MISSING="$tool is not installed (scripts/install-deps installs it)" \
      exec "$test_program"
  fi
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/runtime"
chmod 700 "$home/runtime"
QUORIN_PRIVATE_KEYRING=1 XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" HOME="$home" \
  dbus-run-session -- sh -c '
    eval "$(printf "test-keyring\n" | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    "$0"' "$test_program"
