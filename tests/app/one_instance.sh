#!/bin/sh
# One running app per data folder: a second start on the folder of a running app brings the
# first to the front and ends with status 0; a start on another folder runs beside it; a lock
# left by an app that was killed does not keep the next start out.
set -u
app="$1"
export QT_QPA_PLATFORM=offscreen
# The Maya client says "Client Start" once the window is up.
export QT_LOGGING_RULES="quorin.maya.debug=true"
dir=$(mktemp -d)
first_pid=""
other_pid=""
cleanup() {
    [ -n "$first_pid" ] && kill "$first_pid" 2>/dev/null
    [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$dir/first.err" ] && cat "$dir/first.err"; exit 1; }

# Waits up to 30 s for a line in a file.
wait_for() {
    i=0
    while ! grep -q "$2" "$1" 2>/dev/null; do
        i=$((i + 1))
        [ "$i" -gt 300 ] && return 1
        sleep 0.1
    done
}

mkdir -p "$dir/a" "$dir/b"
"$app" --data "$dir/a" >/dev/null 2>"$dir/first.err" &
first_pid=$!
wait_for "$dir/first.err" "Client Start" || fail "the first app did not start"

out=$("$app" --data "$dir/a" 2>&1); rc=$?
[ "$rc" -eq 0 ] || fail "the second start exited $rc: $out"
echo "$out" | grep -q "already runs on .*brought to the front" || fail "the second start said: $out"
wait_for "$dir/first.err" "brought to the front" || fail "the first app was not asked to the front"
kill -0 "$first_pid" 2>/dev/null || fail "the first app ended"

# Another folder is another app.
"$app" --data "$dir/b" >/dev/null 2>"$dir/other.err" &
other_pid=$!
wait_for "$dir/other.err" "Client Start" || fail "an app on another folder did not start: $(cat "$dir/other.err")"

# A killed app leaves its lock behind; the next start takes it over.
kill -9 "$first_pid"
wait "$first_pid" 2>/dev/null
first_pid=""
"$app" --data "$dir/a" >/dev/null 2>"$dir/again.err" &
first_pid=$!
wait_for "$dir/again.err" "Client Start" || fail "a start after a killed app did not run: $(cat "$dir/again.err")"
echo "PASS"
