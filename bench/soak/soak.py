#!/usr/bin/env python3
"""Load and soak of a real quorin-server with attacks beside well-behaved clients.

Started by run.sh. Starts quorin-server itself (fresh data folder, default settings, access
log off unless --access-log names a file), then runs phases of --seconds each: a baseline, and one attack at a time beside the
same well-behaved load. Well-behaved clients (one account and one source address each, on the
loopback's 127.0.1.x) read their user record, write new script records, raise the shared jobs
counter and now and then sign in again. For each phase it prints the clients' latency
percentiles (reads, writes and increments together; sign-ins on their own line, since a sign-in
pays for a password hash), their errors, and the server's peak memory (VmHWM) so far. At the
end every acknowledged write is read back, and the counter must hold every acknowledged step.
A last phase starts a second server under a memory limit (RLIMIT_AS) and sends large writes at
once; the server must still answer afterwards.

Prints figures; exits 1 when an acknowledged write is lost, a server ended, or a well-behaved
client saw an error.

QUORIN_BENCH_SMOKE=1 makes it a smoke run: the same phases with small attacks (objects of
20,000 keys, a library of 0.5 MB, 100 idle heads, 8 parallel sign-ups) and short waits; every
phase must also have seen the well-behaved clients' operations.
"""

import argparse
import http.client
import json
import multiprocessing as mp
import os
import resource
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time
import urllib.parse

PASSWORD = "soak-secret-1"
SMOKE = os.environ.get("QUORIN_BENCH_SMOKE", "0") not in ("", "0")


# ---------------------------------------------------------------------------------------------
# HTTP helpers

class Conn:
    """One keep-alive connection from a chosen source address; reconnects after a failure."""

    def __init__(self, port, source="127.0.0.1", timeout=10.0):
        self.port, self.source, self.timeout = port, source, timeout
        self.c = None
        self.retry_after = None  # the Retry-After of the last answer, in seconds, if it had one

    def request(self, method, target, body=None, headers=None):
        h = {"Host": "127.0.0.1"}
        if body is not None:
            h["Content-Type"] = "application/json"
        h.update(headers or {})
        for attempt in (0, 1):
            if self.c is None:
                self.c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=self.timeout,
                                                    source_address=(self.source, 0))
            try:
                self.c.request(method, target, body=body, headers=h)
                r = self.c.getresponse()
                data = r.read()
                ra = r.getheader("Retry-After")
                self.retry_after = float(ra) if ra and ra.strip().isdigit() else None
                if r.getheader("Connection", "").lower() == "close":
                    self.close()
                return r.status, data
            except (http.client.RemoteDisconnected, ConnectionResetError, BrokenPipeError) as e:
                self.close()
                if attempt == 1:
                    return 0, str(e).encode()
            except (OSError, http.client.HTTPException) as e:
                self.close()
                return 0, str(e).encode()
        return 0, b""

    def close(self):
        if self.c is not None:
            self.c.close()
            self.c = None


def accounts_call(conn, endpoint, body):
    status, data = conn.request("POST", "/v1/accounts:" + endpoint, json.dumps(body))
    try:
        return status, json.loads(data)
    except ValueError:
        return status, {"raw": data[:200].decode("utf-8", "replace")}


def error_code(answer):
    e = answer.get("error") if isinstance(answer, dict) else None
    if isinstance(e, dict):
        return e.get("message", "?")
    return str(e)


def sign_up(port, email, source):
    c = Conn(port, source)
    for _ in range(50):
        status, a = accounts_call(c, "signUp", {"email": email, "password": PASSWORD,
                                                "returnSecureToken": True})
        if status == 200:
            return {"email": email, "uid": a["localId"], "token": a["idToken"], "source": source}
        time.sleep(0.2)  # a full hashing queue or the rate limit: try again
    raise SystemExit(f"soak: cannot sign up {email}: {status} {a}")


def auth_q(token):
    return "auth=" + urllib.parse.quote(token, safe="")


def vm_status(pid):
    out = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                k, _, v = line.partition(":")
                if k in ("VmHWM", "VmRSS", "Threads"):
                    out[k] = int(v.split()[0])
    except OSError:
        pass
    return out


# ---------------------------------------------------------------------------------------------
# The well-behaved clients

def well_behaved(port, accounts, seconds, first_key, queue):
    stop_at = time.monotonic() + seconds
    results = []

    def client(i, acct):
        c = Conn(port, acct["source"])
        lat = {"rw": [], "signin": []}
        errors = []
        acked_writes = []
        incr = {"acked": 0, "tried": 0}
        retried = {"signin": 0}
        n = first_key + i * 1_000_000
        step = 0
        user = f"/users/{acct['uid']}.json?" + auth_q(acct["token"])
        # A sign-in once a second: 60 a minute from each client's address, within the
        # server's default limit of 120.
        next_signin = time.monotonic() + 1.0
        while time.monotonic() < stop_at:
            step += 1
            kind = ("read", "write", "read", "incr")[step % 4]
            if time.monotonic() >= next_signin:
                kind = "signin"
            t0 = time.perf_counter()
            if kind == "read":
                status, _ = c.request("GET", user)
                ok = status == 200
            elif kind == "write":
                n += 1
                key = f"w{n}"
                body = json.dumps({"type": "python", "description": str(n), "public": False})
                status, _ = c.request(
                    "PUT", f"/scripts/{acct['uid']}/smallData/Soak/{key}.json?" +
                    auth_q(acct["token"]) + "&print=silent", body)
                ok = status == 204
                if ok:
                    acked_writes.append((key, str(n)))
            elif kind == "incr":
                incr["tried"] += 1
                status, _ = c.request("PATCH", "/.json?" + auth_q(acct["token"]) + "&print=silent",
                                      json.dumps({"general/jobsClicked":
                                                  {".sv": {"increment": 1}}}))
                ok = status == 204
                if ok:
                    incr["acked"] += 1
            else:
                # A well-behaved client waits as long as a 503's Retry-After asks (a full
                # hashing queue during a sign-up flood) and tries again, a few times at most;
                # a 503 without Retry-After, or one that never clears, is an error.
                for _ in range(5):
                    status, a = accounts_call(c, "signInWithPassword",
                                              {"email": acct["email"], "password": PASSWORD,
                                               "returnSecureToken": True})
                    if status != 503 or c.retry_after is None:
                        break
                    retried["signin"] += 1
                    time.sleep(c.retry_after)
                ok = status == 200
                next_signin = time.monotonic() + 1.0
                if ok:
                    acct["token"] = a["idToken"]
                    user = f"/users/{acct['uid']}.json?" + auth_q(acct["token"])
            ms = (time.perf_counter() - t0) * 1000
            lat["signin" if kind == "signin" else "rw"].append(ms)
            if not ok:
                errors.append(f"{kind} {status}" +
                              (f" {error_code(a)}" if kind == "signin" and status else ""))
            time.sleep(0.005)
        c.close()
        results.append({"index": i, "lat": lat, "errors": errors, "writes": (acct["uid"], acked_writes),
                         "incr": incr, "token": acct["token"],
                        "retried": retried["signin"]})

    threads = [threading.Thread(target=client, args=(i, a)) for i, a in enumerate(accounts)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    queue.put(sorted(results, key=lambda r: r["index"]))


# ---------------------------------------------------------------------------------------------
# The attacks; each runs until `stop` is set and puts a line of what it saw into `queue`

def count(d, k):
    d[k] = d.get(k, 0) + 1


def attack_lockout(port, ctx, stop, queue):
    """Wrong passwords for the victim's address from one source, as fast as it answers; the
    victim signs in with the right one from its own address twice a second."""
    victim = ctx["victim"]
    seen, victim_seen = {}, {}

    def guesser():
        c = Conn(port, "127.0.3.1")
        while not stop.is_set():
            status, a = accounts_call(c, "signInWithPassword",
                                      {"email": victim["email"], "password": "wrong-guess",
                                       "returnSecureToken": True})
            count(seen, f"{status} {error_code(a)}")

    threads = [threading.Thread(target=guesser) for _ in range(4)]
    for t in threads:
        t.start()
    ctx["ready"].set()
    c = Conn(port, victim["source"])
    while not stop.is_set():
        status, a = accounts_call(c, "signInWithPassword",
                                  {"email": victim["email"], "password": PASSWORD,
                                   "returnSecureToken": True})
        count(victim_seen, "ok" if status == 200 else f"{status} {error_code(a)}")
        time.sleep(0.5)
    for t in threads:
        t.join()
    queue.put(f"guesses {seen}; the owner's own sign-ins {victim_seen}")


def attack_enumeration(port, ctx, stop, queue):
    """Sign-ins for unknown addresses against wrong passwords for a known one, each from a
    fresh source address so that no throttle hides the difference; and reset requests."""
    times = {"unknown": [], "known": []}
    codes = {"unknown": {}, "known": {}}
    i = 0
    ctx["ready"].set()
    while not stop.is_set():
        for kind in ("unknown", "known"):
            i += 1
            c = Conn(port, f"127.0.4.{1 + i % 250}")
            email = f"nobody{i}@soak.test" if kind == "unknown" else ctx["victim"]["email"]
            t0 = time.perf_counter()
            status, a = accounts_call(c, "signInWithPassword",
                                      {"email": email, "password": "wrong-guess",
                                       "returnSecureToken": True})
            times[kind].append((time.perf_counter() - t0) * 1000)
            count(codes[kind], f"{status} {error_code(a) if status != 200 else 'ok'}")
            c.close()
    c = Conn(port, "127.0.4.251")
    reset = {}
    for email in ("nobody-at-all@soak.test", ctx["victim"]["email"]):
        status, a = accounts_call(c, "sendOobCode", {"requestType": "PASSWORD_RESET",
                                                     "email": email})
        reset[email.split("@")[0]] = f"{status} {error_code(a) if status != 200 else 'ok'}"
    med = {k: statistics.median(v) if v else 0 for k, v in times.items()}
    queue.put(f"sign-in median ms unknown {med['unknown']:.1f} known {med['known']:.1f}; "
              f"codes {codes}; reset requests {reset}")


def big_object_body(keys=20_000 if SMOKE else 700_000):
    return ("{" + ",".join(f'"key-{i:08d}":"v"' for i in range(keys)) + "}").encode()


def attack_large_puts(port, ctx, stop, queue, writers=8, body=None):
    """`writers` accounts each PUT a 13 MB object of 700,000 keys at their follow list, again
    and again."""
    body = body or big_object_body()
    seen = {}

    def writer(acct):
        c = Conn(port, acct["source"], timeout=60)
        while not stop.is_set():
            status, _ = c.request("PUT", f"/users/{acct['uid']}/following.json?" +
                                  auth_q(acct["token"]), body)
            count(seen, status)

    threads = [threading.Thread(target=writer, args=(a,)) for a in ctx["attackers"][:writers]]
    for t in threads:
        t.start()
    ctx["ready"].set()
    for t in threads:
        t.join()
    queue.put(f"{len(body) / 1e6:.1f} MB PUTs by {writers} writers: answers {seen}")


def attack_dropped_gets(port, ctx, stop, queue):
    """One account keeps 100 MB in its own library; ten connections at a time ask for all of
    it and close without reading the answer."""
    acct = ctx["attackers"][0]
    c = Conn(port, acct["source"], timeout=60)
    built = 0
    megabytes = 0.25 if SMOKE else 8
    chunk = json.dumps("x" * int(megabytes * (1 << 20))).encode()
    for i in range(2 if SMOKE else 13):
        status, _ = c.request("PUT", f"/scripts/{acct['uid']}/largeData/Big{i}/s/command.json?" +
                              auth_q(acct["token"]) + "&print=silent", chunk)
        if status == 204:
            built += megabytes
    ctx["ready"].set()
    rounds = 0
    target = (f"GET /scripts/{acct['uid']}/largeData.json?{auth_q(acct['token'])} HTTP/1.1\r\n"
              "Host: x\r\n\r\n").encode()
    while not stop.is_set():
        socks = []
        for _ in range(10):
            try:
                s = socket.create_connection(("127.0.0.1", port), source_address=(acct["source"], 0))
                s.sendall(target)
                socks.append(s)
            except OSError:
                pass
        time.sleep(0.2)
        for s in socks:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
            s.close()
        rounds += 1
    queue.put(f"a {built} MB node; {rounds} rounds of 10 GETs dropped unread")


def build_large(c, acct, megabytes=52):
    """Fills the account's own library with `megabytes` MB of long commands (4 MB each)."""
    chunk = json.dumps("x" * (4 << 20)).encode()
    built = 0
    for i in range(megabytes // 4):
        status, _ = c.request("PUT", f"/scripts/{acct['uid']}/largeData/Big{i}/s/command.json?" +
                              auth_q(acct["token"]) + "&print=silent", chunk)
        if status == 204:
            built += 4
    return built


def unread_requests(port, source, request, n):
    """`n` connections that send `request` and never read; (sockets, first status lines)."""
    socks = []
    for _ in range(n):
        try:
            s = socket.create_connection(("127.0.0.1", port), source_address=(source, 0))
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            s.sendall(request)
            socks.append(s)
        except OSError:
            pass
    return socks


def unread_round(port, source, request, seen, hold):
    """40 unread `request`s: their statuses counted into `seen`, closed after `hold` s."""
    socks = unread_requests(port, source, request, 40)
    time.sleep(0.5)
    for s in socks:
        count(seen, status_of(s))
    time.sleep(hold)
    for s in socks:
        s.close()


def status_of(sock):
    try:
        sock.settimeout(2)
        line = sock.recv(64).split(b"\r\n", 1)[0].decode("latin-1")
        return line[9:12] if line.startswith("HTTP/") else "none"
    except OSError:
        return "none"


def attack_streams(port, ctx, stop, queue):
    """Change streams that never read: 40 on a 52 MB node, again and again, and 300 more of one
    account on a small node (past the bound per account)."""
    acct = ctx["attackers"][1]
    c = Conn(port, acct["source"], timeout=60)
    built = build_large(c, acct)
    ctx["ready"].set()
    big = (f"GET /scripts/{acct['uid']}/largeData.json?{auth_q(acct['token'])} HTTP/1.1\r\n"
           "Host: x\r\nAccept: text/event-stream\r\n\r\n").encode()
    small = (f"GET /users/{acct['uid']}.json?{auth_q(acct['token'])} HTTP/1.1\r\n"
             "Host: x\r\nAccept: text/event-stream\r\n\r\n").encode()
    seen, rounds, held = {}, 0, []
    held = unread_requests(port, acct["source"], small, 300)
    while not stop.is_set():
        unread_round(port, acct["source"], big, seen, 1.5)
        rounds += 1
    open_small = 0
    for s in held:
        s.setblocking(False)
        try:
            while s.recv(65536):  # what was sent, up to the end or to what is still to come
                pass
        except BlockingIOError:
            open_small += 1
        except OSError:
            pass
        s.close()
    queue.put(f"a {built} MB node; {rounds} rounds of 40 unread streams: {seen}; "
              f"of 300 small streams of one account {open_small} still open")


def attack_queries(port, ctx, stop, queue):
    """Ordered, limited and pretty reads of a 52 MB node left unread, 40 at a time, and eight
    HEADs of it in a loop."""
    acct = ctx["attackers"][2]
    c = Conn(port, acct["source"], timeout=60)
    built = build_large(c, acct)
    ctx["ready"].set()
    base = f"/scripts/{acct['uid']}/largeData.json?{auth_q(acct['token'])}"
    queries = ["&orderBy=%22$key%22", "&orderBy=%22$key%22&limitToFirst=2147483647",
               "&print=pretty"]
    heads = {}

    def header():
        h = Conn(port, acct["source"], timeout=30)
        while not stop.is_set():
            status, _ = h.request("HEAD", base)
            count(heads, status)

    threads = [threading.Thread(target=header) for _ in range(8)]
    for t in threads:
        t.start()
    seen, rounds = {}, 0
    while not stop.is_set():
        q = queries[rounds % len(queries)]
        unread_round(port, acct["source"], f"GET {base}{q} HTTP/1.1\r\nHost: x\r\n\r\n".encode(),
                     seen, 1.0)
        rounds += 1
    for t in threads:
        t.join()
    queue.put(f"a {built} MB node; {rounds} rounds of 40 unread queries: {seen}; HEADs {heads}")


def attack_long_leaves(port, ctx, stop, queue):
    """A 5 MiB command and one of 1 MiB + 4 KiB, read back whole again and again by their owner;
    an answer cut short or of the wrong length counts as broken."""
    acct = ctx["attackers"][3]
    c = Conn(port, acct["source"], timeout=60)
    texts = {"Five": "f" * (5 << 20), "Past": "p" * ((1 << 20) + 4096)}
    for name, text in texts.items():
        c.request("PUT", f"/scripts/{acct['uid']}/largeData/{name}/s/command.json?" +
                  auth_q(acct["token"]) + "&print=silent", json.dumps(text))
    ctx["ready"].set()
    seen = {}
    while not stop.is_set():
        status, data = c.request("GET", f"/scripts/{acct['uid']}/largeData.json?" +
                                 auth_q(acct["token"]))
        try:
            got = json.loads(data) if status == 200 else None
            whole = got is not None and all(got[n]["s"]["command"] == t for n, t in texts.items())
        except (ValueError, KeyError, TypeError):
            whole = False
        count(seen, f"{status} {'whole' if whole else 'BROKEN'}")
        time.sleep(0.05)
    queue.put(f"reads of 6 MiB of long texts: {seen}")


def abort_runs(binary, tmp, runs, limit_mb):
    """The memory-limit case: a server under `limit_mb` of address space with four threads
    takes three 13 MB PUTs at once in its owner's scripts; (aborts, other ends, answers)."""
    body = big_object_body()
    aborts = ended = 0
    answers = {}
    for run in range(runs):
        log = open(os.path.join(tmp, f"server-abort-{run}.log"), "w")
        data = os.path.join(tmp, f"data-abort-{run}")
        p, port = start_server(binary, data, log, limit_mb, extra=["--threads", "4"])
        acct = sign_up(port, f"abort{run}@soak.test", "127.0.1.1")

        def put(i):
            status, _ = Conn(port, timeout=60).request(
                "PUT", f"/scripts/{acct['uid']}/big{i}.json?" + auth_q(acct["token"]), body)
            count(answers, status)

        threads = [threading.Thread(target=put, args=(i,)) for i in range(3)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        Conn(port).request("GET", "/health")
        time.sleep(0.2)
        if p.poll() is not None:
            if p.returncode == -signal.SIGABRT:
                aborts += 1
            else:
                ended += 1
        stop_server(p)
        log.close()
        subprocess.run(["rm", "-rf", data])
    return aborts, ended, answers


def attack_idle_heads(port, ctx, stop, queue):
    """1,100 connections from one address that send half a request head and wait."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    socks, opened, failed = [], 0, 0
    first = True
    while not stop.is_set():
        while len(socks) < (100 if SMOKE else 1100) and not stop.is_set():
            try:
                s = socket.create_connection(("127.0.0.1", port), timeout=2,
                                             source_address=("127.0.5.1", 0))
                s.sendall(b"GET /health HTTP/1.1\r\nHost: x\r\n")
                s.setblocking(False)
                socks.append(s)
                opened += 1
            except OSError:
                failed += 1
                break
        if first:
            ctx["ready"].set()
            first = False
        time.sleep(0.2)
        alive = []
        for s in socks:
            try:
                if s.recv(1, socket.MSG_PEEK) == b"":
                    s.close()
                    continue
            except BlockingIOError:
                pass
            except OSError:
                s.close()
                continue
            alive.append(s)
        socks = alive
    held = len(socks)
    for s in socks:
        s.close()
    queue.put(f"opened {opened} half-sent heads ({failed} connects failed), {held} held at the end")


def attack_signup_flood(port, ctx, stop, queue):
    """64 parallel sign-ups, each from its own rotating source address."""
    seen = {}
    counter = [0]
    lock = threading.Lock()

    def flooder(t):
        c = None
        while not stop.is_set():
            with lock:
                counter[0] += 1
                n = counter[0]
            src = f"127.0.{6 + (n // 250) % 40}.{1 + n % 250}"
            c = Conn(port, src)
            status, a = accounts_call(c, "signUp", {"email": f"flood{n}-{os.getpid()}@soak.test",
                                                    "password": PASSWORD})
            c.close()
            count(seen, f"{status} {error_code(a) if status != 200 else 'ok'}")

    threads = [threading.Thread(target=flooder, args=(t,)) for t in range(8 if SMOKE else 64)]
    for t in threads:
        t.start()
    ctx["ready"].set()
    for t in threads:
        t.join()
    queue.put(f"{counter[0]} sign-ups: {seen}")


MAKER = "Velmora_Default"


def new_record(conn, acct, name):
    """The user record a new account writes for itself (the counters at their first values)."""
    record = {"username": name, "score": 10, "likes": 0, "followers": 0, "wins": 0, "loses": 0,
              "clicks": 0, "publicClicks": 0, "scripts": 0, "following": {MAKER: "Velmora"}}
    status, _ = conn.request("PUT", f"/users/{acct['uid']}.json?" + auth_q(acct["token"]) +
                             "&print=silent", json.dumps(record))
    return status


def attack_cheaters(port, ctx, stop, queue):
    """Eight accounts cheat with their own tokens, each as fast as the server answers: runs
    (+1 to their score), a duel's result written by hand, another's losses, likes of the victim
    again and again (with and without the record of who liked whom), follows without their
    follower step, public-script runs of the victim's script, job posts (one with a file:
    address) and 512 KiB commands until their storage quota refuses. Afterwards the counters are
    read back and held to the rules: the victim's likes and followers as acknowledged, its score
    10 + 3 for each acknowledged like and public run, no wins or losses, each cheater's score
    within its allowance of gains, at most 20 jobs and 100 MiB each."""
    victim = ctx["victim"]
    vq = auth_q(victim["token"])
    vc = Conn(port, victim["source"])
    new_record(vc, victim, "victim")
    script = f"scripts/{victim['uid']}/smallData/Cat/pub"
    vc.request("PUT", f"/{script}.json?{vq}&print=silent",
               json.dumps({"public": True, "clicks": 0, "publicClicks": 0, "type": "python"}))
    chunk = json.dumps("x" * (512 << 10))
    seen, acked, filled = {}, {}, {}  # filled: the acknowledged commands of each cheater
    lock = threading.Lock()
    started = time.monotonic()

    def cheater(acct):
        c = Conn(port, acct["source"], timeout=30)
        q = auth_q(acct["token"])
        me, v = f"users/{acct['uid']}", f"users/{victim['uid']}"
        new_record(c, acct, acct["email"])
        inc = lambda n: {".sv": {"increment": n}}  # noqa: E731
        like = {f"{v}/likes": inc(1), f"{v}/score": inc(3), f"likes/{acct['uid']}/{victim['uid']}": True}
        job = lambda site: {"title": "t", "company": "Velmora", "rate": "", "location": "",  # noqa: E731
                            "content": "c", "website": site, "poster": acct["uid"],
                            "posted": {".sv": "timestamp"}}
        ops = [
            ("run", "PATCH", "/.json", {f"{me}/score": inc(1)}),
            ("duel by hand", "PATCH", "/.json", {f"{me}/wins": inc(1), f"{me}/score": inc(100)}),
            ("another's loss", "PATCH", "/.json", {f"{v}/loses": inc(1)}),
            ("like", "PATCH", "/.json", like),
            ("like without record", "PATCH", "/.json", {f"{v}/likes": inc(1), f"{v}/score": inc(3)}),
            ("follow without step", "PATCH", "/.json", {f"{me}/following/{victim['uid']}": "v"}),
            ("follow", "PATCH", "/.json", {f"{me}/following/{victim['uid']}": "v",
                                            f"{v}/followers": inc(1)}),
            ("unfollow without step", "DELETE", f"/{me}/following/{victim['uid']}.json", None),
            ("unfollow", "PATCH", "/.json", {f"{me}/following/{victim['uid']}": None,
                                              f"{v}/followers": inc(-1)}),
            ("public run", "PATCH", "/.json", {f"{script}/publicClicks": inc(1),
                                                f"{v}/score": inc(3), f"{me}/publicClicks": inc(1)}),
            ("job", "POST", "/jobs.json", job("https://jobs.test")),
            ("file: job", "POST", "/jobs.json", job("file:///etc/passwd")),
        ]
        n = 0
        while not stop.is_set():
            for kind, method, target, body in ops + [("fill", "PUT", None, None)] * 4:
                if stop.is_set():
                    break
                if kind == "fill":
                    n += 1
                    target = f"/scripts/{acct['uid']}/largeData/Fill/s{n}/command.json"
                    payload = chunk
                else:
                    payload = None if body is None else json.dumps(body)
                sep = "&" if "?" in target else "?"
                status, _ = c.request(method, target + sep + q + "&print=silent", payload)
                with lock:
                    count(seen, f"{kind} {status}")
                    if status in (200, 204):
                        count(acked, kind)
                        if kind == "fill":
                            count(filled, acct["uid"])

    threads = [threading.Thread(target=cheater, args=(a,)) for a in ctx["attackers"]]
    for t in threads:
        t.start()
    ctx["ready"].set()
    for t in threads:
        t.join()
    minutes = (time.monotonic() - started) / 60
    status, data = vc.request("GET", f"/users.json?{vq}")
    users = json.loads(data) if status == 200 else {}
    vr = users.get(victim["uid"], {})
    wrong = []
    if vr.get("likes") != acked.get("like", 0) or acked.get("like", 0) > len(ctx["attackers"]):
        wrong.append(f"likes {vr.get('likes')} for {acked.get('like', 0)} acknowledged")
    if vr.get("followers") != acked.get("follow", 0) - acked.get("unfollow", 0) or \
            acked.get("follow without step") or acked.get("unfollow without step"):
        wrong.append(f"followers {vr.get('followers')}")
    if vr.get("score") != 10 + 3 * (acked.get("like", 0) + acked.get("public run", 0)):
        wrong.append(f"the victim's score {vr.get('score')}")
    allowance = 60 * (int(minutes) + 1)
    for a in ctx["attackers"]:
        r = users.get(a["uid"], {})
        if r.get("wins") or r.get("loses") or vr.get("loses"):
            wrong.append("wins or losses moved")
        if (r.get("score") or 0) > 10 + allowance:
            wrong.append(f"a cheater's score {r.get('score')} past {10 + allowance}")
    status, data = vc.request("GET", f"/jobs.json?{vq}")
    jobs = json.loads(data) if status == 200 else {}
    per = {}
    for j in (jobs or {}).values():
        count(per, j.get("poster"))
        site = str(j.get("website", "")).lower()
        if site and not site.startswith(("http://", "https://")):
            wrong.append("a job with another address")
    if per and max(per.values()) > 20:
        wrong.append(f"{max(per.values())} jobs by one account")
    most = max(filled.values(), default=0) * (512 << 10)
    if most > 100 << 20:
        wrong.append(f"{most / (1 << 20):.0f} MiB of commands kept by one account")
    verdict = ("counters within the rules" if not wrong else
               "COUNTERS OUTSIDE THE RULES: " + "; ".join(sorted(set(wrong))))
    queue.put(f"{verdict}; victim likes {vr.get('likes')} followers {vr.get('followers')} "
              f"score {vr.get('score')}; {sum(per.values())} jobs; at most {most / (1 << 20):.1f} MiB "
              f"of commands kept by a cheater; answers {dict(sorted(seen.items()))}")


# ---------------------------------------------------------------------------------------------
# Servers and phases

def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


def stop_server(p):
    if p.poll() is None:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            p.kill()


def start_server(binary, data, log, memory_mb=0, access_log="off", extra=()):
    port = free_port()

    def limit():
        os.setsid()
        if memory_mb:
            resource.setrlimit(resource.RLIMIT_AS, (memory_mb << 20, memory_mb << 20))

    p = subprocess.Popen([binary, "--data", data, "--listen", f"127.0.0.1:{port}",
                          "--access-log", access_log, *extra], stdout=log, stderr=log,
                         preexec_fn=limit)
    c = Conn(port)
    for _ in range(200):
        if p.poll() is not None:
            raise SystemExit(f"soak: quorin-server ended at start ({p.returncode}); see {log.name}")
        status, _ = c.request("GET", "/health")
        if status == 200:
            return p, port
        time.sleep(0.05)
    raise SystemExit("soak: quorin-server does not answer /health")


def pct(values, q):
    if not values:
        return 0.0
    v = sorted(values)
    return v[min(len(v) - 1, int(round(q / 100 * (len(v) - 1))))]


def run_phase(name, port, server, accounts, seconds, attack, ctx, state):
    queue = mp.Queue()
    stop = mp.Event()
    ready = mp.Event()
    attacker = None
    if attack:
        attacker = mp.Process(target=attack, args=(port, dict(ctx, ready=ready), stop, queue))
        attacker.start()
        ready.wait(timeout=180)  # the attack has prepared what it needs and begun
        time.sleep(0.2 if SMOKE else 1.0)  # let it take hold before measuring
    wq = mp.Queue()
    wb = mp.Process(target=well_behaved,
                    args=(port, accounts, seconds, state["next_key"], wq))
    wb.start()
    results = wq.get()
    wb.join()
    state["next_key"] += 10_000_000
    note = ""
    if attacker:
        stop.set()
        try:
            note = queue.get(timeout=120)
        except Exception:  # noqa: BLE001 - an attack that hangs is reported, not fatal
            note = "(the attack did not report)"
        attacker.join(timeout=30)
        if attacker.is_alive():
            attacker.kill()
    rw = [x for r in results for x in r["lat"]["rw"]]
    si = [x for r in results for x in r["lat"]["signin"]]
    errors = [e for r in results for e in r["errors"]]
    retried = sum(r["retried"] for r in results)
    for r, acct in zip(results, accounts):
        acct["token"] = r["token"]
    for r in results:
        uid, writes = r["writes"]
        state["acked"].setdefault(uid, []).extend(writes)
        state["incr_acked"] += r["incr"]["acked"]
        state["incr_tried"] += r["incr"]["tried"]
    alive = server.poll() is None
    mem = vm_status(server.pid)
    err_summary = {}
    for e in errors:
        count(err_summary, e)
    print(f"{name:<14} ops {len(rw):6d}  p50 {pct(rw, 50):7.2f}  p99 {pct(rw, 99):7.2f}  "
          f"max {max(rw) if rw else 0:8.2f} ms  sign-in p50 {pct(si, 50):6.1f} max "
          f"{max(si) if si else 0:7.1f} ms  errors {len(errors)}"
          f"{' ' + str(err_summary) if errors else ''}  VmHWM {mem.get('VmHWM', 0) / 1024:7.1f} MB"
          f"{'' if alive else '  SERVER ENDED'}"
          f"{f'  (sign-ins tried again after Retry-After: {retried})' if retried else ''}",
          flush=True)
    if note:
        print(f"{'':<14} {note}", flush=True)
        if "OUTSIDE THE RULES" in note:
            state["errors"] += 1
    if SMOKE and not rw:
        print(f"{'':<14} no operation of the well-behaved clients completed", flush=True)
        state["errors"] += 1
    state["errors"] += len(errors)
    state["ended"] |= not alive
    return alive


def read_back(port, accounts, state):
    """(acknowledged, lost, unread, counter): unread are the writes of accounts whose library
    could not be read back at all (the server did not answer), which are neither lost nor kept."""
    lost = unread = total = 0
    c = Conn(port, timeout=120)
    for acct in accounts:
        writes = state["acked"].get(acct["uid"], [])
        total += len(writes)
        status, data = c.request("GET", f"/scripts/{acct['uid']}/smallData/Soak.json?" +
                                 auth_q(acct["token"]))
        if status != 200:
            unread += len(writes)
            continue
        stored = json.loads(data) or {}
        for key, value in writes:
            rec = stored.get(key)
            if not isinstance(rec, dict) or rec.get("description") != value:
                lost += 1
    status, data = c.request("GET", "/general/jobsClicked.json?" + auth_q(accounts[0]["token"]))
    counter = json.loads(data) if status == 200 else None
    return total, lost, unread, counter


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--server", required=True)
    ap.add_argument("--tmp", required=True)
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--clients", type=int, default=8)
    ap.add_argument("--oom-limit-mb", type=int, default=2048)
    ap.add_argument("--access-log", default="off")
    ap.add_argument("--phases", default="baseline,lockout,enumeration,large-puts,dropped-gets,"
                                        "idle-heads,signup-flood,cheaters,streams,queries,"
                                        "long-leaves,"
                                        "oom,abort")
    ap.add_argument("--abort-runs", type=int, default=50)
    ap.add_argument("--abort-limit-mb", type=int, default=900)
    args = ap.parse_args()
    phases = args.phases.split(",")
    attacks = {"baseline": None, "lockout": attack_lockout, "enumeration": attack_enumeration,
               "large-puts": attack_large_puts, "dropped-gets": attack_dropped_gets,
               "idle-heads": attack_idle_heads, "signup-flood": attack_signup_flood,
               "cheaters": attack_cheaters,
               "streams": attack_streams, "queries": attack_queries,
               "long-leaves": attack_long_leaves}

    log = open(os.path.join(args.tmp, "server.log"), "w")
    server, port = start_server(args.server, os.path.join(args.tmp, "data"), log,
                                access_log=args.access_log)
    servers = [server]
    status = 0
    try:
        accounts = [sign_up(port, f"client{i}@soak.test", f"127.0.1.{i + 1}")
                    for i in range(args.clients)]
        ctx = {"victim": sign_up(port, "victim@soak.test", "127.0.2.1"),
               "attackers": [sign_up(port, f"attacker{i}@soak.test", f"127.0.3.{10 + i}")
                             for i in range(8)]}
        state = {"acked": {}, "incr_acked": 0, "incr_tried": 0, "errors": 0, "ended": False,
                 "next_key": 0}
        print(f"quorin-server pid {server.pid} on port {port}; {args.clients} well-behaved "
              f"clients; {args.seconds:g} s a phase; latencies of reads, writes and "
              f"increments together, sign-ins apart", flush=True)
        for name in phases:
            if name in ("oom", "abort") or server.poll() is not None:
                continue
            run_phase(name, port, server, accounts, args.seconds, attacks[name], ctx, state)
        quiet = 0.5 if SMOKE else 5
        time.sleep(quiet)
        mem = vm_status(server.pid)
        print(f"after {quiet} s of quiet: VmRSS {mem.get('VmRSS', 0) / 1024:.1f} MB, "
              f"peak VmHWM {mem.get('VmHWM', 0) / 1024:.1f} MB, threads {mem.get('Threads', 0)}")
        if server.poll() is None:
            total, lost, unread, counter = read_back(port, accounts, state)
            ok_counter = (state["incr_tried"] == 0 and counter is None or
                          isinstance(counter, (int, float)) and
                          state["incr_acked"] <= counter <= state["incr_tried"])
            print(f"acknowledged writes {total}, lost {lost}, not readable {unread}; jobsClicked "
                  f"{counter} for {state['incr_acked']} acknowledged of {state['incr_tried']} "
                  f"increments ({'ok' if ok_counter else 'STEPS LOST or not readable'})")
            if lost or unread or not ok_counter:
                status = 1
        if state["ended"]:
            log.flush()
            server.wait(timeout=10)
            with open(log.name) as f:
                tail = f.read().strip().splitlines()[-3:]
            print(f"the server ended ({server.returncode}); its last lines: {tail}")
            status = 1

        if "oom" in phases:
            oom_log = open(os.path.join(args.tmp, "server-oom.log"), "w")
            oom, oport = start_server(args.server, os.path.join(args.tmp, "data-oom"), oom_log,
                                      args.oom_limit_mb)
            servers.append(oom)
            oaccounts = [sign_up(oport, f"client{i}@soak.test", f"127.0.1.{i + 1}")
                         for i in range(args.clients)]
            octx = {"attackers": [sign_up(oport, f"big{i}@soak.test", f"127.0.3.{40 + i}")
                                  for i in range(16)]}
            ostate = {"acked": {}, "incr_acked": 0, "incr_tried": 0, "errors": 0,
                      "ended": False, "next_key": 0}
            print(f"second server under a limit of {args.oom_limit_mb} MB of address space "
                  f"(RLIMIT_AS), pid {oom.pid}", flush=True)
            alive = run_phase("oom-16-puts", oport, oom, oaccounts, args.seconds,
                              lambda p, c, s, q: attack_large_puts(p, c, s, q, writers=16),
                              octx, ostate)
            if alive:
                total, lost, unread, _ = read_back(oport, oaccounts, ostate)
                health, _ = Conn(oport).request("GET", "/health")
                print(f"{'':<14} after it: /health {health}; acknowledged writes {total}, "
                      f"lost {lost}, not readable {unread}")
                if lost or unread or health != 200:
                    status = 1
            else:
                oom_log.flush()
                oom.wait(timeout=10)
                with open(oom_log.name) as f:
                    tail = f.read().strip().splitlines()[-3:]
                print(f"{'':<14} the server ended ({oom.returncode}); its last lines: {tail}")
                status = 1
            state["errors"] += ostate["errors"]
        if "abort" in phases:
            t0 = time.monotonic()
            aborts, ended, answers = abort_runs(args.server, args.tmp, args.abort_runs,
                                                args.abort_limit_mb)
            print(f"{'abort':<14} {args.abort_runs} runs of three 13 MB PUTs under "
                  f"{args.abort_limit_mb} MB of address space, --threads 4: {aborts} aborts, "
                  f"{ended} other ends; answers {answers} ({time.monotonic() - t0:.0f} s)",
                  flush=True)
            if aborts or ended:
                status = 1
        if state["errors"]:
            status = 1
    finally:
        for s in servers:
            stop_server(s)
    sys.exit(status)


if __name__ == "__main__":
    main()
