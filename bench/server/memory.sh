#!/usr/bin/env bash
# What large requests cost quorin-server in memory, on loopback: the resident size after the
# start, then the peak and what stays after each of
#   one PUT       a 13 MB object of 700,000 keys
#   eight PUTs    eight of them at once (with --large-requests, some are answered 503)
#   ten GETs      ten reads of a ~105 MB node at once, each dropped by its client before the
#                 answer is read
# The peak of each step is the process's VmHWM after resetting it (clear_refs 5); "after" is
# its VmRSS once the server has been idle for a second, two seconds later. Open rules, so that only the server's own handling counts.
#
# usage: bench/server/memory.sh [BUILD_DIR] [OTHER_BUILD_DIR]   (default build/default); with
#        a second folder, the same steps run against that quorin-server too, for a before/after
# QUORIN_BENCH_SMOKE=1: objects of 20,000 keys, a node of two of them and short waits; every
# write must be answered as expected and every figure must be above zero.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/../smoke.sh"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorin-memory-bench.XXXXXX")
pid=""
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

echo '{"rules": {".read": true, ".write": true}}' >"$tmp/open.json"

run() {
  local bin=$1/backend/server/quorin-server
  [[ -x $bin ]] || { echo "memory.sh: $bin is missing" >&2; exit 2; }
  rm -rf "$tmp/data" && mkdir -p "$tmp/data"
  "$bin" --data "$tmp/data" --listen 127.0.0.1:0 --access-log off --rules "$tmp/open.json" \
    2>"$tmp/server.err" &
  pid=$!
  local url=""
  for _ in $(seq 500); do
    url=$(grep -o 'listening on http://[0-9.:]*' "$tmp/server.err" | head -1 | cut -d' ' -f3 || true)
    [[ -n $url ]] && break
    sleep 0.02
  done
  [[ -n $url ]] || { cat "$tmp/server.err" >&2; exit 1; }
  python3 - "$url" "$pid" "$1" "${smoke:-0}" <<'PY'
import json, socket, sys, threading, time, urllib.parse
url, pid, build, smoke = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4] != "0"
host, port = urllib.parse.urlsplit(url).hostname, urllib.parse.urlsplit(url).port
body = ("{" + ",".join('"k%d":1' % i for i in range(20000 if smoke else 700000)) + "}").encode()

def status(field):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(field):
            return int(line.split()[1]) // 1024
def reset_peak():
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")
def request(method, path, data=b"", read=True):
    s = socket.create_connection((host, port))
    s.sendall(f"{method} {path} HTTP/1.1\r\nHost: x\r\nContent-Length: {len(data)}\r\n"
              f"Connection: close\r\n\r\n".encode() + data)
    if not read:
        s.close()
        return 0
    head = b""
    while b"\r\n" not in head:
        chunk = s.recv(65536)
        if not chunk:
            break
        head += chunk
    s.close()
    return int(head.split()[1]) if head else 0
def together(n, fn):
    out = [None] * n
    ts = [threading.Thread(target=lambda i=i: out.__setitem__(i, fn(i))) for i in range(n)]
    for t in ts: t.start()
    for t in ts: t.join()
    return out
def cpu():
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])
def settle():  # until the server has been idle for a second (at most a minute), then 2 s more
    if smoke:
        return time.sleep(0.2)
    last, since = cpu(), time.time()
    for _ in range(120):
        time.sleep(0.5)
        now = cpu()
        if now - last > 5:
            last, since = now, time.time()
        elif time.time() - since >= 1:
            break
    time.sleep(2)
def step(name, fn, answers=None):
    reset_peak()
    r = fn()
    settle()
    print(f"  {name:<12} peak {status('VmHWM'):>6} MB   after {status('VmRSS'):>6} MB   {r}")
    if smoke and (not status("VmHWM") or not status("VmRSS") or
                  answers and not set(r if isinstance(r, list) else [r]) <= answers):
        raise SystemExit(f"memory.sh: {name}: unexpected answers {r} or a figure not above zero")

print(f"{build}: started at {status('VmRSS')} MB")
step("one PUT", lambda: request("PUT", "/one.json?print=silent", body), {204})
step("eight PUTs", lambda: sorted(together(8, lambda i: request("PUT", f"/eight/{i}.json?print=silent", body))),
     {204, 503})
for i in range(2 if smoke else 8):  # the large node: eight of the objects under one parent, written in turn
    if request("PUT", f"/big/{i}.json?print=silent", body) != 204 and smoke:
        raise SystemExit("memory.sh: a part of the large node was refused")
step("ten GETs", lambda: together(10, lambda i: request("GET", "/big.json", read=False)) and "dropped")
PY
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
}

for build in "${1:-$root/build/default}" ${2:+"$2"}; do run "$(cd "$build" && pwd)"; done
