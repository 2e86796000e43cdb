#!/usr/bin/env python3
"""Broadcast benchmark: quorin-admin send-new-message to every inbox of a real quorin-server.

Starts a quorin-server on loopback with a verified maintainer, creates N user records, and
times the broadcast to all of them, with the peak resident memory of quorin-admin (its VmHWM,
read while it runs) and of the server. The peer is the same
broadcast to a tenth of the users in the same run: a broadcast in bounded memory peaks at
about the same size for both, while its time grows with the number of inboxes. A third run
stops after half the inboxes (--at-most) and resumes, and the script checks that every inbox
then holds exactly one copy.

    bench/messages/broadcast.py build/<name> [--users 100000] [--rounds 3]

Prints min/median/max over the rounds; exits 1 when the peak memory of the large broadcast is
more than 1.5 times that of the small one, or when an inbox misses its copy or has two.
QUORIN_BENCH_SMOKE=1: 200 users and one round by default; the memory budget is not applied,
but every peak must have been read.
"""

import argparse
import http.client
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

MAINTAINER = "maintainer@bench.test"
PASSWORD = "bench-pass-1"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, binary, folder):
        self.port = free_port()
        self.data = os.path.join(folder, "data")
        self.log = open(os.path.join(folder, "server.log"), "w")
        self.proc = subprocess.Popen(
            [binary, "--data", self.data, "--listen", f"127.0.0.1:{self.port}",
             "--access-log", "off", "--maintainer", MAINTAINER, "--max-body", "268435456"],
            stdout=self.log, stderr=self.log)
        for _ in range(200):
            try:
                if self.request("GET", "/health")[0] == 200:
                    return
            except OSError:
                pass
            time.sleep(0.05)
        raise SystemExit("broadcast: quorin-server does not answer /health")

    def request(self, method, path, body=None, timeout=600):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        data = None if body is None else json.dumps(body).encode()
        c.request(method, path, body=data, headers={"Content-Type": "application/json"})
        r = c.getresponse()
        text = r.read()
        c.close()
        return r.status, (json.loads(text) if text else None)

    def account(self, endpoint, body):
        return self.request("POST", "/v1/accounts:" + endpoint, body)

    def peak_kb(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)
        self.log.close()


def maintainer_token(server):
    status, a = server.account("signUp", {"email": MAINTAINER, "password": PASSWORD,
                                          "returnSecureToken": True})
    if status != 200:
        raise SystemExit(f"broadcast: sign-up failed: {status} {a}")
    token = a["idToken"]
    server.account("sendOobCode", {"requestType": "VERIFY_EMAIL", "idToken": token})
    outbox = os.path.join(server.data, "outbox")
    code = None
    for name in sorted(os.listdir(outbox)):
        text = open(os.path.join(outbox, name), encoding="utf-8", errors="replace").read()
        text = text.replace("=\r\n", "").replace("=\n", "").replace("=3D", "=")
        m = re.search(r"oobCode=([A-Za-z0-9_\-%.~]+)", text)
        if "mode=verifyEmail" in text and m:
            code = urllib.parse.unquote(m.group(1))
    if not code:
        raise SystemExit("broadcast: no verification mail in the outbox")
    status, a = server.account("update", {"oobCode": code})
    if status != 200:
        raise SystemExit(f"broadcast: verification failed: {status} {a}")
    # A new token carries the role.
    status, a = server.account("signInWithPassword", {"email": MAINTAINER, "password": PASSWORD,
                                                      "returnSecureToken": True})
    return a["idToken"]


def seed_users(server, token, n):
    q = "?auth=" + urllib.parse.quote(token, safe="") + "&print=silent"
    users = {f"u{i:07d}": {"username": f"artist{i}", "score": 10} for i in range(n)}
    status, _ = server.request("PUT", "/users.json" + q, users)
    if status not in (200, 204):
        raise SystemExit(f"broadcast: seeding {n} users failed: {status}")
    server.request("DELETE", "/messages.json" + q)


def admin(build, server, folder, args):
    """Runs quorin-admin; answers (seconds, peak resident KiB, exit code, output)."""
    pw = os.path.join(folder, "password")
    with open(pw, "w") as f:
        f.write(PASSWORD + "\n")
    os.chmod(pw, 0o600)
    cmd = [os.path.join(build, "admin", "quorin-admin"), "--server",
           f"http://127.0.0.1:{server.port}", "--email", MAINTAINER, "--password-file", pw] + args
    out = open(os.path.join(folder, "admin.out"), "w+")
    start = time.monotonic()
    p = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT)
    # The kernel's high-water mark of the process itself, read until it ends (the rusage of
    # a child also counts the pages of this script that the fork shared before the exec).
    peak = 0
    while p.poll() is None:
        try:
            with open(f"/proc/{p.pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]))
        except OSError:
            pass
        time.sleep(0.02)
    seconds = time.monotonic() - start
    out.seek(0)
    text = out.read()
    out.close()
    return seconds, peak, p.returncode, text


def copies(server, token, n, key):
    """How many inboxes hold `key` once, and how many do not or hold more."""
    q = "?auth=" + urllib.parse.quote(token, safe="")
    _, inboxes = server.request("GET", "/messages.json" + q)
    inboxes = inboxes or {}
    good = sum(1 for i in range(n) if list((inboxes.get(f"u{i:07d}") or {}).keys()) == [key])
    return good, n - good


def summary(values):
    return f"min {min(values):.2f} median {statistics.median(values):.2f} max {max(values):.2f}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build", help="the build folder (build/<name>)")
    smoke = os.environ.get("QUORIN_BENCH_SMOKE", "0") not in ("", "0")
    ap.add_argument("--users", type=int, default=200 if smoke else 100000)
    ap.add_argument("--rounds", type=int, default=1 if smoke else 3)
    a = ap.parse_args()
    binary = os.path.join(a.build, "backend", "server", "quorin-server")
    folder = tempfile.mkdtemp(prefix="quorin-broadcast-")
    server = Server(binary, folder)
    ok = True
    try:
        token = maintainer_token(server)
        results = {}
        for n in (a.users // 10, a.users):
            seed_users(server, token, n)
            times, peaks = [], []
            for r in range(a.rounds):
                server.request("DELETE", "/messages.json?auth=" + urllib.parse.quote(token, safe=""))
                journal = os.path.join(folder, f"j{n}-{r}")
                s, kb, code, text = admin(a.build, server, folder,
                                          ["send-new-message", "--journal", journal])
                if code != 0:
                    raise SystemExit(f"broadcast: quorin-admin failed ({code}):\n{text}")
                times.append(s)
                peaks.append(kb / 1024)
            key = json.load(open(journal))["key"]
            good, bad = copies(server, token, n, key)
            ok = ok and bad == 0
            results[n] = (times, peaks)
            print(f"broadcast to {n} inboxes: time s {summary(times)}; "
                  f"{n / statistics.median(times):.0f} inboxes/s; quorin-admin peak MiB "
                  f"{summary(peaks)}; inboxes with one copy {good}, without or with more {bad}")

        # Stopped half-way, then resumed.
        n = a.users
        server.request("DELETE", "/messages.json?auth=" + urllib.parse.quote(token, safe=""))
        journal = os.path.join(folder, "j-resume")
        s1, kb1, c1, t1 = admin(a.build, server, folder, ["send-new-message", "--journal", journal,
                                                         "--at-most", str(n // 2)])
        s2, kb2, c2, t2 = admin(a.build, server, folder,
                                ["send-new-message", "--journal", journal, "--resume"])
        key = json.load(open(journal))["key"]
        good, bad = copies(server, token, n, key)
        ok = ok and c1 == 0 and c2 == 0 and bad == 0
        print(f"stopped after {n // 2} and resumed: {s1:.2f} s + {s2:.2f} s, peak MiB "
              f"{kb1 / 1024:.1f} / {kb2 / 1024:.1f}; inboxes with one copy {good}, "
              f"without or with more {bad}")
        print(f"quorin-server peak resident {server.peak_kb() / 1024:.1f} MiB")

        small, large = (statistics.median(results[k][1]) for k in (a.users // 10, a.users))
        ratio = large / small if small > 0 else float("inf")
        if smoke:
            verdict = "within budget" if ratio <= 1.5 else "over budget (not applied in a smoke run)"
            sane = small > 0 and large > 0 and kb1 > 0 and kb2 > 0
            if not sane:
                print("broadcast: a peak of quorin-admin was not read", file=sys.stderr)
            ok = ok and sane
        else:
            verdict = "within budget" if ratio <= 1.5 else "OVER BUDGET"
            ok = ok and ratio <= 1.5
        print(f"peak memory: {a.users} inboxes {large:.1f} MiB, {a.users // 10} inboxes "
              f"{small:.1f} MiB, ratio {ratio:.2f} (budget at most 1.5): {verdict}")
    finally:
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
