#!/usr/bin/env bash
# Large reads of quorin-server on loopback: a full and a shallow GET of QUORIN_BENCH_RECORDS
# (1,000,000) user records under /users, each read QUORIN_BENCH_ROUNDS (3) times, printing the
# time to the last byte and the server's peak memory during the read (VmHWM after resetting
# it, less the resident size before) against the answer's size, then what the server keeps
# once idle. With a second build folder the same runs against that quorin-server too, the two
# taking turns, so that a build that reads whole (before streaming) is its peer in the run.
# Open rules, so that only the server's own handling counts. The full read's peer is the
# sqlite3 shell printing the same records as JSON from a plain table of them (`sqlite3
# -json`, one row a record), taking turns with the servers: time to its last and first byte,
# and the ratios (goal: the full read at most 1.5 times the shell's, its first byte under
# 5 ms).
#
# usage: bench/server/reads.sh [BUILD_DIR] [OTHER_BUILD_DIR]   (default build/default)
# QUORIN_BENCH_SMOKE=1: 2,000 records and one round by default; the full answer must hold
# every record and every figure must be above zero.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/../smoke.sh"
records=${QUORIN_BENCH_RECORDS:-${smoke:+2000}}
rounds=${QUORIN_BENCH_ROUNDS:-${smoke:+1}}
records=${records:-1000000} rounds=${rounds:-3}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorin-reads-bench.XXXXXX")
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

echo '{"rules": {".read": true, ".write": true}}' >"$tmp/open.json"

servers=()
for build in "${1:-$root/build/default}" ${2:+"$2"}; do
  bin=$(cd "$build" && pwd)/backend/server/quorin-server
  [[ -x $bin ]] || { echo "reads.sh: $bin is missing" >&2; exit 2; }
  n=${#servers[@]}
  mkdir -p "$tmp/data$n"
  "$bin" --data "$tmp/data$n" --listen 127.0.0.1:0 --access-log off --rules "$tmp/open.json" \
    2>"$tmp/server$n.err" &
  pids+=($!)
  url=""
  for _ in $(seq 500); do
    url=$(grep -o 'listening on http://[0-9.:]*' "$tmp/server$n.err" | head -1 | cut -d' ' -f3 || true)
    [[ -n $url ]] && break
    sleep 0.02
  done
  [[ -n $url ]] || { cat "$tmp/server$n.err" >&2; exit 1; }
  servers+=("$build|$url|$!|$tmp/data$n/tree.db")
done

python3 - "$records" "$rounds" "${smoke:-0}" "${servers[@]}" <<'PY'
import http.client, json, shutil, statistics, subprocess, sys, time, urllib.parse

records, rounds, smoke = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3] != "0"
servers = [s.split("|") for s in sys.argv[4:]]

def status(pid, field):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(field):
            return int(line.split()[1]) / 1024

def conn(url):
    u = urllib.parse.urlsplit(url)
    return http.client.HTTPConnection(u.hostname, u.port, timeout=600)

def fill(url):
    batch = 50_000
    for start in range(0, records, batch):
        body = {f"u{i:07d}": {"username": f"player {i}", "score": i % 9973, "wins": i % 31,
                              "loses": i % 17, "email": f"player{i}@example.org"}
                for i in range(start, min(records, start + batch))}
        c = conn(url)
        c.request("PATCH", "/users.json?print=silent", json.dumps(body))
        r = c.getresponse()
        r.read()
        if r.status != 204:
            raise SystemExit(f"reads.sh: filling answered {r.status}")

def read(url, pid, query):
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")
    base = status(pid, "VmRSS")
    t0 = time.perf_counter()
    c = conn(url)
    c.request("GET", "/users.json" + query)
    r = c.getresponse()
    size = 0
    first = None
    kept = []
    while True:
        chunk = r.read1(1 << 20)
        if first is None:
            first = time.perf_counter() - t0
        if not chunk:
            break
        size += len(chunk)
        if smoke:
            kept.append(chunk)
    took = time.perf_counter() - t0
    if r.status != 200:
        raise SystemExit(f"reads.sh: GET answered {r.status}")
    if smoke and len(json.loads(b"".join(kept))) != records:
        raise SystemExit(f"reads.sh: GET /users.json{query} does not hold {records} records")
    return took, first, status(pid, "VmHWM") - base, size

# The same records printed by the sqlite3 shell: a plain table of them, one row each, in a
# file of its own (`sqlite3 -json`, every column of every row).
def peer_file():
    import sqlite3
    path = servers[0][3] + ".peer"
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE users(uid TEXT PRIMARY KEY, email TEXT, loses INTEGER, "
               "score INTEGER, username TEXT, wins INTEGER) WITHOUT ROWID")
    db.executemany("INSERT INTO users VALUES(?, ?, ?, ?, ?, ?)",
                   ((f"u{i:07d}", f"player{i}@example.org", i % 17, i % 9973, f"player {i}",
                     i % 31) for i in range(records)))
    db.commit()
    db.close()
    return path

PEER_SQL = "SELECT * FROM users"

def peer(db):
    t0 = time.perf_counter()
    p = subprocess.Popen(["sqlite3", "-readonly", "-json", db, PEER_SQL], stdout=subprocess.PIPE)
    first = None
    size = 0
    while True:
        chunk = p.stdout.read1(1 << 20)
        if first is None:
            first = time.perf_counter() - t0
        if not chunk:
            break
        size += len(chunk)
    if p.wait() != 0:
        raise SystemExit("reads.sh: sqlite3 failed")
    return time.perf_counter() - t0, first, 0, size

have_peer = shutil.which("sqlite3") is not None
for build, url, pid, db in servers:
    fill(url)
peer_db = peer_file() if have_peer else None
print(f"{records} user records; {rounds} rounds, the servers taking turns; min/median/max")
results = {}
for _ in range(rounds):
    for build, url, pid, db in servers:
        for name, query in (("full", ""), ("shallow", "?shallow=true")):
            results.setdefault((build, name), []).append(read(url, pid, query))
    if have_peer:
        results.setdefault(("sqlite3 -json", "rows"), []).append(peer(peer_db))
fmt = lambda v: f"{min(v):7.2f} {statistics.median(v):7.2f} {max(v):7.2f}"
for (build, name), rs in results.items():
    size = rs[0][3] / 1e6
    peaks = [r[2] for r in rs]
    print(f"{build:<28} {name:<8} answer {size:7.1f} MB  time s {fmt([r[0] for r in rs])}  "
          f"first byte ms {fmt([r[1] * 1000 for r in rs])}  peak over start MB {fmt(peaks)}  "
          f"peak/answer {statistics.median(peaks) / size:5.2f}")
if have_peer:
    cli = results[("sqlite3 -json", "rows")]
    for build, url, pid, db in servers:
        full = results[(build, "full")]
        ratios = [a[0] / b[0] for a, b in zip(full, cli)]
        print(f"{build:<28} full read against sqlite3 -json: ratio {fmt(ratios)} (goal at most "
              f"1.5); first byte {statistics.median(r[1] for r in full) * 1000:.1f} ms against "
              f"{statistics.median(r[1] for r in cli) * 1000:.1f} ms (goal under 5 ms)")
else:
    print("reads.sh: no sqlite3 shell; the full read has no peer (scripts/install-deps)")
if smoke and not all(r[0] > 0 and r[1] > 0 and r[3] > 0 for rs in results.values() for r in rs):
    raise SystemExit("reads.sh: a figure is missing or not above zero")
time.sleep(0 if smoke else 3)
for build, url, pid, db in servers:
    print(f"{build:<28} idle afterwards: VmRSS {status(pid, 'VmRSS'):.0f} MB")
PY
