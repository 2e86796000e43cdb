# Smoke mode of the benchmark scripts (QUORIN_BENCH_SMOKE=1, which the test suite sets; see
# smoke.h). Sourced. Sets `smoke` to 1 in a smoke run and empty otherwise, so that
# ${VAR:-${smoke:+tiny}} picks a smoke run's default, and defines `sane`, which ends the run
# unless every argument is a number above zero.
smoke=${QUORIN_BENCH_SMOKE:-0}
if [[ $smoke == 0 ]]; then smoke=""; else smoke=1; fi

sane() {
  python3 -c 'import sys; sys.exit(0 if all(float(x) > 0 for x in sys.argv[1:]) else 1)' "$@" \
    2>/dev/null || { echo "${0##*/}: a figure is missing or not above zero: $*" >&2; exit 1; }
}
