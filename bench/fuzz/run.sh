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
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
seconds=${1:-600}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

bin=$root/build/fuzz/tests/fuzz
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
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for t in "${targets[@]}"; do
  work=$bin/work/$t
  mkdir -p "$work/corpus" "$work/artifacts"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/tests/fuzz/corpus/$t" \
    >"$work/last-run.log" 2>&1 &
  pids+=($!)
done
echo "fuzzing ${targets[*]} for ${seconds} s each; logs in $bin/work/<target>/last-run.log"

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  log=$bin/work/$t/last-run.log
  stat() { grep -m1 "stat::$1:" "$log" | awk '{print $2}'; }
  faults=$(find "$bin/work/$t/artifacts" -type f -newer "$log" 2>/dev/null | wc -l)
  [[ $rc -ne 0 && $faults -eq 0 ]] && faults=1
  printf '%-20s executions %10s  per s %7s  corpus %5s  peak MB %5s  faults %s\n' "$t" \
    "$(stat number_of_executed_units)" "$(stat average_exec_per_sec)" \
    "$(find "$bin/work/$t/corpus" -type f | wc -l)" "$(stat peak_rss_mb)" "$faults"
  [[ $faults -ne 0 ]] && failed=1
done
pids=()
exit $failed
