#!/usr/bin/env bash
# A longer fuzzing run of every libFuzzer target (tests/fuzz/), all at once, each on its own
# process: they start from the seed corpus and from what earlier runs kept in
# build/fuzz/tests/fuzz/work/<target>/corpus, and keep their new inputs there. A crash, leak or
# sanitizer report lands in build/fuzz/tests/fuzz/work/<target>/artifacts/; copy the input into
# tests/fuzz/corpus/<target>/ once the fault is mended, so the CI run replays it.
#
# usage: bench/fuzz/run.sh [SECONDS] [TARGET...]   (600 s each and every target by default)
# Builds the fuzz preset first. Prints per target: executions, executions per second, corpus
# size, peak memory and the number of faults; exits 1 when any target found one.
# QUORIN_BENCH_SMOKE=1 (the fuzz preset's tests): 1 s each by default, no build (the suite has
# built the targets; QUORIN_FUZZ_BIN names their folder), new inputs kept in a temporary folder
# only, and every target must have run inputs.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source "$root/bench/smoke.sh"
seconds=${1:-${smoke:+1}}
seconds=${seconds:-600}
shift || true
if [[ -z $smoke ]]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$(nproc)" >/dev/null
fi

bin=${QUORIN_FUZZ_BIN:-$root/build/fuzz/tests/fuzz}
works=$bin/work
[[ -n $smoke ]] && works=$(mktemp -d "${TMPDIR:-/tmp}/quorin-fuzz-smoke.XXXXXX")
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for d in "$root"/tests/fuzz/corpus/*/; do
    t=$(basename "$d")
    [[ -x $bin/$t ]] && targets+=("$t")
  done
fi

pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [[ -n $smoke ]] && rm -rf "$works"
  return 0
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for t in "${targets[@]}"; do
  work=$works/$t
  mkdir -p "$work/corpus" "$work/artifacts"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/tests/fuzz/corpus/$t" \
    >"$work/last-run.log" 2>&1 &
  pids+=($!)
done
echo "fuzzing ${targets[*]} for ${seconds} s each; logs in $works/<target>/last-run.log"

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  log=$works/$t/last-run.log
  stat() { grep -m1 "stat::$1:" "$log" | awk '{print $2}'; }
  faults=$(find "$works/$t/artifacts" -type f -newer "$log" 2>/dev/null | wc -l)
  [[ $rc -ne 0 && $faults -eq 0 ]] && faults=1
  printf '%-20s executions %10s  per s %7s  corpus %5s  peak MB %5s  faults %s\n' "$t" \
    "$(stat number_of_executed_units)" "$(stat average_exec_per_sec)" \
    "$(find "$works/$t/corpus" -type f | wc -l)" "$(stat peak_rss_mb)" "$faults"
  [[ $faults -ne 0 ]] && failed=1
  [[ -n $smoke ]] && sane "$(stat number_of_executed_units)"
done
pids=()
exit $failed
