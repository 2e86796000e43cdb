#!/usr/bin/env bash
# Instructions per small GET, counted by callgrind: a quorin-server (the project's rules, one
# event loop, the access log in a file) answers QUORIN_BENCH_GETS (2,000) keep-alive GETs of a
# signed-in account's own user record, 49 bytes, as bench/server/run.sh reads it; nginx
# (master process off, one worker) serves the same bytes as the peer. Only the requests are
# counted (callgrind starts counting after 200 warm-up GETs and is dumped after the last), in
# user space, every thread of the process. With a second build folder, its quorin-server takes
# the same steps with the same inputs, for a before/after.
#
# usage: bench/server/instructions.sh [BUILD_DIR] [OTHER_BUILD_DIR]   (needs valgrind, nginx)
# Prints instructions per GET of each and the ratios to nginx's. QUORIN_BENCH_SMOKE=1: 50 GETs
# and the figures must be above zero.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/../smoke.sh"
gets=${QUORIN_BENCH_GETS:-${smoke:+50}}
gets=${gets:-2000}
for tool in valgrind callgrind_control nginx curl python3; do
  command -v "$tool" >/dev/null || { echo "instructions.sh: $tool is missing (scripts/install-deps)" >&2; exit 2; }
done
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorin-instructions.XXXXXX")
pid=""
cleanup() {
  [[ -n $pid ]] && stop
  rm -rf "$tmp"
  return 0
}
trap cleanup EXIT
trap 'exit 130' INT TERM

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
# GETs of $1 with the header $2, N=$3 of them on one keep-alive connection; each must be 200.
gets() {
  python3 - "$@" <<'PY'
import http.client, sys, urllib.parse
u = urllib.parse.urlsplit(sys.argv[1])
name, _, value = sys.argv[2].partition(": ")
c = http.client.HTTPConnection(u.hostname, u.port, timeout=600)
for _ in range(int(sys.argv[3])):
    c.request("GET", u.path, headers={name: value} if name else {})
    r = c.getresponse()
    r.read()
    if r.status != 200:
        sys.exit(f"instructions.sh: GET {u.path} answered {r.status}")
PY
}
wait_for() {  # url header
  for _ in $(seq 600); do
    curl -sf -o /dev/null ${2:+-H "$2"} "$1" && return 0
    kill -0 "$pid" 2>/dev/null || { echo "instructions.sh: the server ended" >&2; exit 1; }
    sleep 0.1
  done
  echo "instructions.sh: no answer from $1" >&2
  exit 1
}
# Ends the process $pid, by force when it has not ended 5 s after being asked.
stop() {
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}
# Counts the instructions of $gets GETs by the process $pid (warm-up uncounted, then counted),
# ends it and writes the count per GET to $tmp/NAME.count.
count() {  # url header name
  wait_for "$1" "$2"
  gets "$1" "$2" 200
  callgrind_control --instr=on "$pid" >/dev/null 2>&1
  gets "$1" "$2" "$gets"
  callgrind_control --dump "$pid" >/dev/null 2>&1
  stop
  python3 - "$tmp/$3".cg.*.1 "$gets" >"$tmp/$3.count" <<'PY'
import sys
total = 0
for name in sys.argv[1:-1]:
    for line in open(name):
        if line.startswith("summary:") or line.startswith("totals:"):
            total += int(line.split()[1])
            break
print(total / int(sys.argv[-1]))
PY
}
callgrind() {  # name, then the command
  local name=$1
  shift
  valgrind --tool=callgrind --instr-atstart=no \
    --callgrind-out-file="$tmp/$name.cg.%p" "$@" 2>"$tmp/$name.valgrind" >/dev/null &
  pid=$!
}

# The data folder: one account with its record, made by a plain run of the first server (a
# sign-up under valgrind would take minutes of password hashing).
first=$(cd "${1:-$root/build/default}" && pwd)/backend/server/quorin-server
[[ -x $first ]] || { echo "instructions.sh: $first is missing" >&2; exit 2; }
port=$(free_port)
url="http://127.0.0.1:$port"
"$first" --data "$tmp/data" --listen "127.0.0.1:$port" --access-log off 2>"$tmp/setup.err" &
pid=$!
wait_for "$url/health" ""
signup=$(curl -sS -X POST -H 'Content-Type: application/json' \
  -d '{"email":"bench@example.com","password":"bench-password"}' "$url/v1/accounts:signUp")
token=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["idToken"])' <<<"$signup")
uid=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["localId"])' <<<"$signup")
auth="Authorization: Bearer $token"
node="/users/$uid.json"
curl -sS -f -o /dev/null -X PUT -H "$auth" -d '{"username":"Bench","score":7,"wins":0,"loses":0}' "$url$node"
mkdir -p "$tmp/www/users" "$tmp/nginx/logs"
curl -sS -f -H "$auth" -o "$tmp/www$node" "$url$node"
stop

echo "instructions per GET of $(wc -c <"$tmp/www$node") bytes, $gets GETs after 200 uncounted," \
  "one connection, $(date -u +%Y-%m-%dT%H:%MZ)"
# nginx: one process serving the same bytes.
port=$(free_port)
source "$here/nginx.sh"
nginx_config "$tmp/nginx" "$tmp/www" "$port" one
callgrind nginx nginx -p "$tmp/nginx" -c "$tmp/nginx/nginx.conf" -e "$tmp/nginx/logs/error.log"
count "http://127.0.0.1:$port$node" "$auth" nginx
peer=$(cat "$tmp/nginx.count")
printf "  %-40s %10.0f\n" nginx "$peer"

n=0
for build in "${1:-$root/build/default}" ${2:+"$2"}; do
  bin=$(cd "$build" && pwd)/backend/server/quorin-server
  [[ -x $bin ]] || { echo "instructions.sh: $bin is missing" >&2; exit 2; }
  n=$((n + 1))
  rm -rf "$tmp/data$n" && cp -r "$tmp/data" "$tmp/data$n"
  port=$(free_port)
  callgrind "server$n" "$bin" --data "$tmp/data$n" --listen "127.0.0.1:$port" --threads 1 \
    --access-log "$tmp/access$n.log"
  count "http://127.0.0.1:$port$node" "$auth" "server$n"
  ours=$(cat "$tmp/server$n.count")
  printf "  %-40s %10.0f  %5.2f times nginx's\n" "$build" "$ours" \
    "$(python3 -c 'import sys; print(float(sys.argv[1]) / float(sys.argv[2]))' "$ours" "$peer")"
  sane "$ours" "$peer"
done
