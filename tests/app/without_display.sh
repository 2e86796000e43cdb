#!/bin/sh
# quorin without a display: --help and --version answer and exit 0; a start says in one line
# how to run offscreen and exits 2 (no abort, so no core dump); nothing else is printed.
set -u
app="$1"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fail() { echo "FAIL: $*"; exit 1; }

out=$("$app" --version 2>&1); rc=$?
[ "$rc" -eq 0 ] || fail "--version exited $rc"
[ "$out" = "quorin 0.1.0" ] || fail "--version said: $out"

out=$("$app" --help 2>&1); rc=$?
[ "$rc" -eq 0 ] || fail "--help exited $rc"
echo "$out" | grep -q -- "--server <URL>" || fail "--help said: $out"
echo "$out" | grep -q "run it offscreen" || fail "--help does not say how to run offscreen"

out=$("$app" -platform offscreen --version 2>&1); rc=$?
[ "$rc" -eq 0 ] && [ "$out" = "quorin 0.1.0" ] || fail "-platform offscreen --version: $rc $out"

out=$("$app" 2>&1); rc=$?
[ "$rc" -eq 2 ] || fail "a start without a display exited $rc (134 is an abort): $out"
[ "$out" = "quorin: there is no display to open the window on; to run without one: QT_QPA_PLATFORM=offscreen quorin (or quorin -platform offscreen)" ] \
  || fail "a start without a display said: $out"

out=$(DISPLAY=:97 "$app" 2>&1); rc=$?
[ "$rc" -eq 2 ] || fail "a display that cannot be opened: exited $rc: $out"
[ "$(echo "$out" | wc -l)" -eq 1 ] || fail "more than one line: $out"
echo ok
