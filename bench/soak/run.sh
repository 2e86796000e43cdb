#!/usr/bin/env bash
# Load and soak: a real quorin-server under a mixed load of well-behaved clients (reads, writes,
# increments, sign-ins) with the attacks beside it one at a time (sign-in guesses against one
# account, enumeration timing, 13 MB PUTs, 100 MB GETs dropped unread, 1,100 idle half-sent
# requests, a sign-up flood, cheating players: counters written by hand, likes again and again,
# follows without their step, job and storage floods; change streams and ordered, limited,
# pretty and HEAD reads of a 52 MB node left unread, reads of multi-megabyte texts) and last
# phases of sixteen large writes at once against a second server under a memory limit, and of
# many short runs of a server under a tighter one. Prints, per phase, the well-behaved clients' latency percentiles
# (p50/p99/max) and errors and the server's peak memory (VmHWM), then whether every
# acknowledged write reads back.
#
# usage: bench/soak/run.sh [BUILD_DIR]   (default build/default; needs quorin-server)
# QUORIN_SOAK_SECONDS (10) is the length of each phase; QUORIN_SOAK_CLIENTS (8) the number of
# well-behaved clients; QUORIN_SOAK_OOM_MB (2048) the address-space limit of the last phase;
# QUORIN_SOAK_PHASES picks phases (comma-separated: baseline, lockout, enumeration, large-puts,
# dropped-gets, idle-heads, signup-flood, cheaters, streams, queries, long-leaves, oom, abort);
# QUORIN_SOAK_ABORT_RUNS (50) the runs of the memory-limit case (900 MB of address space, three
# 13 MB PUTs at once, --threads 4) in the abort phase; QUORIN_SOAK_ACCESS_LOG a file for the first
# server's access log (off by default), whose lines give each request's time in the server.
# Exits 1 when an acknowledged write is lost, a server ends or a well-behaved client gets an
# error. QUORIN_BENCH_SMOKE=1: phases of 0.5 s and 2 clients by default, and small attacks.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/../smoke.sh"
build=$(cd "${1:-$root/build/default}" && pwd)
server_bin=$build/backend/server/quorin-server
[[ -x $server_bin ]] || { echo "run.sh: $server_bin is missing; build quorin-server" >&2; exit 2; }
command -v python3 >/dev/null || { echo "run.sh: python3 is missing" >&2; exit 2; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorin-soak.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

seconds=${QUORIN_SOAK_SECONDS:-${smoke:+0.5}}
clients=${QUORIN_SOAK_CLIENTS:-${smoke:+2}}
python3 "$here/soak.py" --server "$server_bin" --tmp "$tmp" \
  --seconds "${seconds:-10}" --clients "${clients:-8}" \
  --oom-limit-mb "${QUORIN_SOAK_OOM_MB:-2048}" --access-log "${QUORIN_SOAK_ACCESS_LOG:-off}" \
  --abort-runs "${QUORIN_SOAK_ABORT_RUNS:-50}" \
  ${QUORIN_SOAK_PHASES:+--phases "$QUORIN_SOAK_PHASES"}
