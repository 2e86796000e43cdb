#!/usr/bin/env bash
# quorin-server on loopback against its references, with the same load tool and concurrency:
#   reads       wrk GETs of one small node from quorin-server (project rules, a signed-in
#               account's token) and of a file with the very same bytes from nginx; budget:
#               the server reaches at least half of nginx's request rate (exit 1 below it)
#   writes      wrk PUTs and PATCHes of small script records against the tree store's own
#               write rate in-process (server_bench store-writes: same paths, values, indexes, sync)
#   increments  many connections raising one counter with the server increment against the
#               same increments in-process; the counter must end at exactly the acknowledged
#               steps on both sides (exit 1 otherwise)
#
# usage: bench/server/run.sh [BUILD_DIR]     (default build/default; needs the targets
#        quorin-server and server_bench, and nginx and wrk: scripts/install-deps)
# QUORIN_BENCH_SERVER_CPUS (e.g. 2,3) runs quorin-server and nginx on those processors only
# (nginx with a worker per processor there) and QUORIN_BENCH_LOAD_CPUS (e.g. 4,5) runs wrk
# and server_bench on those, so that both sides of a comparison have the same processors on a
# busy machine; QUORIN_BENCH_ONLY=reads stops after the read comparison.
# QUORIN_BENCH_THREADS (4), QUORIN_BENCH_CONNECTIONS (32), QUORIN_BENCH_DURATION (10s) set
# wrk's threads, connections and duration; QUORIN_BENCH_ROUNDS (3) how many turns each side of
# the read comparison takes (the best of each counts); QUORIN_BENCH_INCREMENTS (500) the
# increments per connection. QUORIN_BENCH_SMOKE=1 makes it a smoke run: by default 1 thread,
# 2 connections, 1 s, 1 round and 20 increments; every figure must be above zero, and the
# budget is printed but not applied.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
server_bin=$build/backend/server/quorin-server
bench_bin=$build/bench/server/server_bench
source "$here/../smoke.sh"
threads=${QUORIN_BENCH_THREADS:-${smoke:+1}}
connections=${QUORIN_BENCH_CONNECTIONS:-${smoke:+2}}
duration=${QUORIN_BENCH_DURATION:-${smoke:+1s}}
increments=${QUORIN_BENCH_INCREMENTS:-${smoke:+20}}
rounds=${QUORIN_BENCH_ROUNDS:-${smoke:+1}}
threads=${threads:-4} connections=${connections:-32} duration=${duration:-10s}
increments=${increments:-500} rounds=${rounds:-3}
seconds=${duration%s}
server_cpus=${QUORIN_BENCH_SERVER_CPUS:-}
load_cpus=${QUORIN_BENCH_LOAD_CPUS:-}
# Prefixes that run a command on those processors (empty: anywhere).
pin_server=() pin_load=()
[[ -n $server_cpus ]] && pin_server=(taskset -c "$server_cpus")
[[ -n $load_cpus ]] && pin_load=(taskset -c "$load_cpus")
cpu_count() {  # the processors of a taskset list such as 2,3 or 4-7
  python3 -c 'import sys; print(sum(int(b) - int(a) + 1 for a, _, b in (p.partition("-") if "-" in p else (p, "", p) for p in sys.argv[1].split(","))))' "$1"
}

for tool in "$server_bin" "$bench_bin"; do
  [[ -x $tool ]] || { echo "run.sh: $tool is missing; build quorin-server and server_bench" >&2; exit 2; }
done
for tool in nginx wrk curl python3; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (scripts/install-deps)" >&2; exit 2; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorin-server-bench.XXXXXX")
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
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
ratio() { python3 -c 'import sys; print(f"{float(sys.argv[1])/float(sys.argv[2]):.2f}")' "$1" "$2"; }
below() { python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)' "$1" "$2"; }

# wrk's "Requests/sec", failing when any answer was an error or a socket failed.
wrk_rate() {
  local name=$1 out
  shift
  out=$("${pin_load[@]}" wrk --latency -t"$threads" -c"$connections" -d"$duration" "$@")
  echo "$out" >"$tmp/wrk-$name.txt"
  if grep -q "Non-2xx or 3xx responses" <<<"$out" || grep -q "Socket errors" <<<"$out"; then
    echo "run.sh: $name: errors under load:" >&2
    echo "$out" >&2
    exit 1
  fi
  awk '/^Requests\/sec:/ {print $2}' <<<"$out"
}
latency() { awk '/^ +(50|99)%/ {printf "%s=%s ", $1, $2}' "$tmp/wrk-$1.txt"; }

# quorin-server with the project's own rules, every write synced, the access log in a file.
mkdir -p "$tmp/data"
"${pin_server[@]}" "$server_bin" --data "$tmp/data" --listen 127.0.0.1:0 --access-log "$tmp/access.log" \
  2>"$tmp/server.err" >/dev/null &
pids+=($!)
url=""
for _ in $(seq 500); do
  url=$(grep -o 'listening on http://[0-9.:]*' "$tmp/server.err" | head -1 | cut -d' ' -f3 || true)
  [[ -n $url ]] && break
  kill -0 "${pids[0]}" 2>/dev/null || { cat "$tmp/server.err" >&2; exit 1; }
  sleep 0.02
done
[[ -n $url ]] || { echo "run.sh: quorin-server did not start" >&2; exit 1; }

signup=$(curl -sS -X POST -H 'Content-Type: application/json' \
  -d '{"email":"bench@example.com","password":"bench-password"}' "$url/v1/accounts:signUp")
token=$(json_field idToken <<<"$signup")
uid=$(json_field localId <<<"$signup")
auth="Authorization: Bearer $token"
node="/users/$uid.json"
# A new player's record as the rules take it: a starting score of at most 10, no wins or loses.
curl -sS -f -o /dev/null -X PUT -H "$auth" -d '{"username":"Bench","score":7,"wins":0,"loses":0}' "$url$node"

# nginx as the current user, everything under its own prefix, serving the read's exact bytes.
www="$tmp/www"
mkdir -p "$www/users" "$tmp/nginx/logs"
curl -sS -f -H "$auth" -o "$www$node" "$url$node"
nginx_port=$(free_port)
source "$here/nginx.sh"
nginx_config "$tmp/nginx" "$www" "$nginx_port" "${server_cpus:+$(cpu_count "$server_cpus")}"
"${pin_server[@]}" nginx -p "$tmp/nginx" -c "$tmp/nginx/nginx.conf" -e "$tmp/nginx/logs/error.log" &
pids+=($!)
for _ in $(seq 250); do
  curl -sf -o /dev/null "http://127.0.0.1:$nginx_port$node" && break
  kill -0 "${pids[1]}" 2>/dev/null || { cat "$tmp/nginx/logs/error.log" >&2; exit 1; }
  sleep 0.02
done
cmp -s <(curl -sS -H "$auth" "$url$node") <(curl -sS "http://127.0.0.1:$nginx_port$node") ||
  { echo "run.sh: nginx does not serve the server's bytes" >&2; exit 1; }

bytes=$(wc -c <"$www$node")
echo "quorin-server benchmark, $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) processors;" \
  "wrk -t$threads -c$connections -d$duration, keep-alive"
echo "read: GET $bytes bytes ($(cat "$www$node"))"

# The two sides take turns, and each keeps its best round: other load on the machine then
# costs both sides alike instead of whichever ran during it.
server_reads=0
nginx_reads=0
for round in $(seq "$rounds"); do
  rate=$(wrk_rate "server-read-$round" -H "$auth" "$url$node")
  echo "  round $round: quorin-server $rate"
  below "$server_reads" "$rate" && { server_reads=$rate; cp "$tmp/wrk-server-read-$round.txt" "$tmp/wrk-server-read.txt"; }
  rate=$(wrk_rate "nginx-read-$round" -H "$auth" "http://127.0.0.1:$nginx_port$node")
  echo "  round $round: nginx $rate"
  below "$nginx_reads" "$rate" && { nginx_reads=$rate; cp "$tmp/wrk-nginx-read-$round.txt" "$tmp/wrk-nginx-read.txt"; }
done
sane "$server_reads" "$nginx_reads"
read_ratio=$(ratio "$server_reads" "$nginx_reads")
printf "reads/s      quorin-server %10.0f  nginx %10.0f  ratio %s (budget >= 0.5)\n" \
  "$server_reads" "$nginx_reads" "$read_ratio"
echo "  latency of the best rounds: quorin-server $(latency server-read)  nginx $(latency nginx-read)"
[[ ${QUORIN_BENCH_ONLY:-} == reads ]] && exit 0

for kind in put patch; do
  http=$(wrk_rate "server-$kind" -s "$here/write.lua" "$url/" -- "$token" "$uid" "$kind")
  store=$("${pin_load[@]}" "$bench_bin" store-writes "$tmp/store-$kind" "$connections" "$seconds" "$kind" | awk '/writes\/s/ {print $2}')
  sane "$http" "$store"
  printf "%-12s quorin-server %10.0f  store  %10.0f  ratio %s\n" "${kind}s/s" "$http" "$store" \
    "$(ratio "$http" "$store")"
done

echo "increments: $connections connections x $increments on /general/jobsClicked"
curl -sS -f -o /dev/null -X PUT -H "$auth" -d '{".sv":{"increment":1}}' "$url/general/jobsClicked.json"
http_out=$("$bench_bin" http-increments "$url" "$token" /general/jobsClicked.json "$connections" "$increments") ||
  { echo "$http_out"; exit 1; }
store_out=$("$bench_bin" store-increments "$tmp/store-increments" "$connections" "$increments") ||
  { echo "$store_out"; exit 1; }
http_rate=$(awk '/^increments/ {print $2}' <<<"$http_out")
store_rate=$(awk '/^increments/ {print $2}' <<<"$store_out")
sane "$http_rate" "$store_rate"
printf "%-12s quorin-server %10.0f  store  %10.0f  ratio %s\n" "incr/s" "$http_rate" "$store_rate" \
  "$(ratio "$http_rate" "$store_rate")"
echo "  quorin-server: $(grep ^acknowledged <<<"$http_out"); store: $(grep ^acknowledged <<<"$store_out")"

if below "$read_ratio" 0.5; then
  if [[ -n $smoke ]]; then
    echo "run.sh: reads at $read_ratio of nginx's rate (no budget in a smoke run)"
  else
    echo "run.sh: reads at $read_ratio of nginx's rate, under the budget of 0.5" >&2
    exit 1
  fi
fi
