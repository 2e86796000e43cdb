#!/usr/bin/env bash
# Writes per second with 1, 8 and 32 writers, every write synced, with and without shared
# commits, in one run:
#   store alone    the tree store in-process, each write committing and syncing on its own
#   store shared   the same writes, writes that arrive together sharing a commit and its sync
#   sqlite group   its peer: plain SQLite with the same settings upserting the same leaves,
#                  sharing commits the same way (server_bench sqlite-group); the ratio of
#                  the medians, store shared over it, has the goal of at least 0.8
#   server         quorin-server over HTTP (wrk, one connection per writer, PUTs of small
#                  script records as run.sh's write.lua sends them)
#   server before  the same against another quorin-server binary (QUORIN_BENCH_BEFORE), such as
#                  one built from a commit before shared commits
# Each figure is taken QUORIN_BENCH_ROUNDS (3) times, the sides taking turns, and printed as
# min/median/max.
#
# usage: bench/server/writers.sh [BUILD_DIR]   (needs quorin-server, server_bench, wrk, curl)
# QUORIN_BENCH_WRITERS ("1 8 32"), QUORIN_BENCH_SECONDS (4) per round, QUORIN_BENCH_BEFORE.
# QUORIN_BENCH_SMOKE=1: by default 2 writers, 1 s and one round; every rate must be above zero.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
server_bin=$build/backend/server/quorin-server
bench_bin=$build/bench/server/server_bench
before_bin=${QUORIN_BENCH_BEFORE:-}
source "$here/../smoke.sh"
writers=${QUORIN_BENCH_WRITERS:-${smoke:+2}}
seconds=${QUORIN_BENCH_SECONDS:-${smoke:+1}}
rounds=${QUORIN_BENCH_ROUNDS:-${smoke:+1}}
writers=${writers:-1 8 32} seconds=${seconds:-4} rounds=${rounds:-3}
for tool in "$server_bin" "$bench_bin" ${before_bin:+"$before_bin"}; do
  [[ -x $tool ]] || { echo "writers.sh: $tool is missing" >&2; exit 2; }
done
for tool in wrk curl python3; do
  command -v "$tool" >/dev/null || { echo "writers.sh: $tool is missing (scripts/install-deps)" >&2; exit 2; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorin-writers.XXXXXX")
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

json_field() { python3 -c 'import json,sys; print(json.load(sys.stdin)[sys.argv[1]])' "$1"; }
stats() { python3 -c 'import statistics,sys; v=sorted(float(x) for x in sys.argv[1:]); print(f"{v[0]:8.0f} {statistics.median(v):8.0f} {v[-1]:8.0f}")' "$@"; }

# Starts a server binary on a fresh data folder; sets url, token and uid.
start() {
  local bin=$1 name=$2
  mkdir -p "$tmp/$name"
  "$bin" --data "$tmp/$name" --listen 127.0.0.1:0 --access-log off 2>"$tmp/$name.err" >/dev/null &
  pids+=($!)
  url=""
  for _ in $(seq 500); do
    url=$(grep -o 'listening on http://[0-9.:]*' "$tmp/$name.err" | head -1 | cut -d' ' -f3 || true)
    [[ -n $url ]] && break
    sleep 0.02
  done
  [[ -n $url ]] || { cat "$tmp/$name.err" >&2; exit 1; }
  local signup
  signup=$(curl -sS -X POST -H 'Content-Type: application/json' \
    -d '{"email":"bench@example.com","password":"bench-password"}' "$url/v1/accounts:signUp")
  token=$(json_field idToken <<<"$signup")
  uid=$(json_field localId <<<"$signup")
}

http_rate() {
  local target=$1 tok=$2 id=$3 n=$4 out
  out=$(wrk -t"$((n < 4 ? n : 4))" -c"$n" -d"${seconds}s" -s "$here/write.lua" "$target/" -- "$tok" "$id" put)
  if grep -q "Non-2xx or 3xx responses\|Socket errors" <<<"$out"; then
    echo "writers.sh: errors under load:" >&2
    echo "$out" >&2
    exit 1
  fi
  awk '/^Requests\/sec:/ {print $2}' <<<"$out"
}

start "$server_bin" now
now_url=$url now_token=$token now_uid=$uid
if [[ -n $before_bin ]]; then
  start "$before_bin" before
  before_url=$url before_token=$token before_uid=$uid
fi

echo "writes/s, every write synced, $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) processors," \
  "${seconds} s rounds x $rounds; min median max"
printf "%-8s %-28s %-28s %-28s %-7s %-28s %s\n" writers "store alone" "store shared" \
  "sqlite group" "ratio" "server" "${before_bin:+server before}"
for n in $writers; do
  alone=() shared=() peer=() http=() before=()
  for round in $(seq "$rounds"); do
    alone+=("$("$bench_bin" store-writes "$tmp/alone-$n-$round" "$n" "$seconds" put alone | awk '/writes\/s/ {print $2}')")
    shared+=("$("$bench_bin" store-writes "$tmp/shared-$n-$round" "$n" "$seconds" put | awk '/writes\/s/ {print $2}')")
    peer+=("$("$bench_bin" sqlite-group "$tmp/peer-$n-$round" "$n" "$seconds" | awk '/writes\/s/ {print $2}')")
    http+=("$(http_rate "$now_url" "$now_token" "$now_uid" "$n")")
    [[ -n $before_bin ]] && before+=("$(http_rate "$before_url" "$before_token" "$before_uid" "$n")")
    rm -rf "$tmp/alone-$n-$round" "$tmp/shared-$n-$round" "$tmp/peer-$n-$round"
  done
  sane "${alone[@]}" "${shared[@]}" "${peer[@]}" "${http[@]}" ${before_bin:+"${before[@]}"}
  ratio=$(python3 -c 'import statistics,sys; a,b=sys.argv[1].split(),sys.argv[2].split(); print(f"{statistics.median(map(float,a))/statistics.median(map(float,b)):.2f}")' "${shared[*]}" "${peer[*]}")
  printf "%-8s %-28s %-28s %-28s %-7s %-28s %s\n" "$n" "$(stats "${alone[@]}")" "$(stats "${shared[@]}")" \
    "$(stats "${peer[@]}")" "$ratio" "$(stats "${http[@]}")" "${before_bin:+$(stats "${before[@]}")}"
done
