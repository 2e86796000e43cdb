#!/usr/bin/env bash
# The app's start against a bare Qt Quick window: each is started ROUNDS times in turn
# (app, bare, app, bare, ...) offscreen, takes its first picture as soon as its event loop runs
# and quits; prints the wall time and peak resident memory of each run and their min/median/max
# and the ratios. The app starts on an embedded data folder made by a first, uncounted start,
# as a returning user's would be.
#   bench/app/start.sh BUILD_DIR [ROUNDS] [OTHER_QUORIN]
# With OTHER_QUORIN (another build's quorin), that binary takes turns too. Every run must
# leave its picture. QUORIN_BENCH_SMOKE=1: one round by default.
set -euo pipefail
build=${1:?usage: start.sh BUILD_DIR [ROUNDS] [OTHER_QUORIN]}
source "$(dirname "$0")/../smoke.sh"
rounds=${2:-${smoke:+1}}
rounds=${rounds:-9}
other=${3:-}
export QT_QPA_PLATFORM=offscreen
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
app=$build/bin/quorin
bare=$build/bench/app/bare_window
"$app" --data "$tmp/data" --screenshot "$tmp/first.png" --screenshot-delay 0 >/dev/null 2>&1
[[ -n "$other" ]] && "$other" --data "$tmp/data2" --screenshot "$tmp/first.png" --screenshot-delay 0 >/dev/null 2>&1

# one run: prints "<wall ms> <peak KiB>"; the picture's path is the first argument
run() {
  local t0 t1 picture=$1
  shift
  rm -f "$picture"
  t0=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$tmp/t" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  t1=$(date +%s%N)
  [[ -s $picture ]] || { echo "no picture from: $*" >&2; exit 1; }
  echo "$(( (t1 - t0) / 100000 ))" "$(cat "$tmp/t")" | awk '{printf "%.1f %d\n", $1 / 10, $2}'
}
: >"$tmp/app"; : >"$tmp/bare"; : >"$tmp/other"
for ((i = 0; i < rounds; i++)); do
  run "$tmp/a.png" "$app" --data "$tmp/data" --screenshot "$tmp/a.png" --screenshot-delay 0 >>"$tmp/app"
  run "$tmp/b.png" "$bare" "$tmp/b.png" >>"$tmp/bare"
  [[ -n "$other" ]] && run "$tmp/o.png" "$other" --data "$tmp/data2" --screenshot "$tmp/o.png" --screenshot-delay 0 >>"$tmp/other"
done
stats() {  # file column label
  sort -n -k"$2" "$1" | awk -v c="$2" -v l="$3" '{v[NR]=$c} END {printf "%-28s min %8.1f  median %8.1f  max %8.1f\n", l, v[1], v[int((NR+1)/2)], v[NR]}'
}
stats "$tmp/app" 1 "app start to picture, ms"
stats "$tmp/bare" 1 "bare window, ms"
[[ -n "$other" ]] && stats "$tmp/other" 1 "other app build, ms"
stats "$tmp/app" 2 "app peak memory, KiB"
stats "$tmp/bare" 2 "bare window peak, KiB"
[[ -n "$other" ]] && stats "$tmp/other" 2 "other app build peak, KiB"
paste "$tmp/app" "$tmp/bare" | awk '{print $1/$3, $2/$4}' >"$tmp/ratio"
stats "$tmp/ratio" 1 "ratio app/bare, time"
stats "$tmp/ratio" 2 "ratio app/bare, memory"
# Every figure must be a positive number (a run that printed nothing sane is a failure).
awk '!($1 > 0 && $2 > 0) {bad = 1} END {exit bad}' "$tmp/app" "$tmp/bare" "$tmp/ratio" ||
  { echo "start.sh: a figure is missing or not above zero" >&2; exit 1; }
