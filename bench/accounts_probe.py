#!/usr/bin/env python3
"""Probes a quorin-server's accounts endpoints the way an attacker would, on loopback.

Starts the given quorin-server on a free port with a fresh data folder and prints, for each
probe, what an attacker learns or achieves:

  codes      what sign-in and a reset request answer for an unknown address and for a wrong
             password of a known one
  timing     sign-in time for an unknown and a known address (min/median/max, repeated)
  lockout    whether ten wrong passwords from one source keep the owner out from another
             (sources are told apart by X-Forwarded-For; the server runs with
             --trusted-proxy 127.0.0.1 when the binary knows the flag)
  flood      worst and median latency of plain GETs while 64 sign-ups run in parallel, and
             how the sign-ups were answered

Usage: bench/accounts_probe.py build/<dir>/backend/server/quorin-server [--repeat N]
           [--server-arg=--hash-queue=4 ...]

QUORIN_BENCH_SMOKE=1: 3 rounds of timing and 8 parallel sign-ups by default; every sign-up
outside the flood must succeed and every request must be answered.
"""

import argparse
import http.client
import json
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SMOKE = os.environ.get("QUORIN_BENCH_SMOKE", "0") not in ("", "0")


def expect(ok, what):
    """In a smoke run, ends the probe when `ok` is false."""
    if SMOKE and not ok:
        raise SystemExit(f"accounts_probe: {what}")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, binary, extra):
        self.dir = tempfile.TemporaryDirectory()
        self.port = free_port()
        args = [binary, "--data", self.dir.name, "--listen", f"127.0.0.1:{self.port}",
                "--access-log", "off", "--account-rate", "100000"] + extra
        self.proc = subprocess.Popen(args, stderr=subprocess.PIPE, text=True)
        for _ in range(200):
            try:
                if self.get("/health")[0] == 200:
                    return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("the server did not start")

    def request(self, method, path, body=None, headers=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        h = {"Content-Type": "application/json"}
        h.update(headers or {})
        c.request(method, path, body=json.dumps(body) if body is not None else None, headers=h)
        r = c.getresponse()
        data = r.read()
        c.close()
        return r.status, data, dict(r.getheaders())

    def get(self, path):
        return self.request("GET", path)

    def accounts(self, endpoint, body, source=None):
        headers = {"X-Forwarded-For": source} if source else {}
        status, data, _ = self.request("POST", "/v1/accounts:" + endpoint, body, headers)
        try:
            message = json.loads(data)["error"]["message"]
        except (ValueError, KeyError, TypeError):
            message = "ok"
        return status, message

    def peak_memory(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return line.split(":", 1)[1].strip()
        return "?"

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)
        self.dir.cleanup()


def creds(email, password):
    return {"email": email, "password": password, "returnSecureToken": True}


def spread(values):
    ms = sorted(v * 1000 for v in values)
    p99 = ms[min(len(ms) - 1, int(len(ms) * 0.99))]
    return (f"min {ms[0]:.1f} ms, median {statistics.median(ms):.1f} ms, p99 {p99:.1f} ms, "
            f"max {ms[-1]:.1f} ms")


def knows_flag(binary, flag):
    out = subprocess.run([binary, "--help"], capture_output=True, text=True).stdout
    return flag in out


def probe_codes(s):
    expect(s.accounts("signUp", creds("known@probe.test", "secret1"))[0] == 200, "sign-up failed")
    print("codes:")
    print("  sign-in, unknown address:", s.accounts("signInWithPassword",
                                                   creds("nobody@probe.test", "secret1")))
    print("  sign-in, wrong password: ", s.accounts("signInWithPassword",
                                                   creds("known@probe.test", "wrong12")))
    reset = {"requestType": "PASSWORD_RESET"}
    print("  reset, unknown address:  ",
          s.accounts("sendOobCode", dict(reset, email="nobody@probe.test")))
    print("  reset, known address:    ",
          s.accounts("sendOobCode", dict(reset, email="known@probe.test")))


def probe_timing(s, repeat):
    unknown, known = [], []
    for i in range(repeat):
        expect(s.accounts("signUp", creds(f"known{i}@probe.test", "secret1"))[0] == 200,
               "sign-up failed")
    for i in range(repeat):
        # Each round with addresses and a source of its own, so that no throttling enters the
        # figure.
        src = f"10.1.{i // 250}.{i % 250 + 1}"
        for email, out in ((f"nobody{i}@probe.test", unknown), (f"known{i}@probe.test", known)):
            t = time.perf_counter()
            s.accounts("signInWithPassword", creds(email, "wrong12"), src)
            out.append(time.perf_counter() - t)
    print(f"timing ({repeat} rounds):")
    print("  unknown address:", spread(unknown))
    print("  known address:  ", spread(known))


def probe_lockout(s):
    expect(s.accounts("signUp", creds("owner@probe.test", "secret1"))[0] == 200, "sign-up failed")
    answers = [s.accounts("signInWithPassword", creds("owner@probe.test", "guess%02d" % i),
                          "10.66.0.1")[1] for i in range(10)]
    print("lockout:")
    print("  attacker's ten guesses:", ", ".join(sorted(set(answers))))
    print("  attacker, right password:",
          s.accounts("signInWithPassword", creds("owner@probe.test", "secret1"), "10.66.0.1"))
    print("  owner from elsewhere:   ",
          s.accounts("signInWithPassword", creds("owner@probe.test", "secret1"), "10.77.0.1"))


def probe_flood(s, count):
    s.request("PUT", "/probe.json", {"x": 1})
    answers = {}
    lock = threading.Lock()

    def sign_up(i):
        try:
            status, message = s.accounts("signUp", creds(f"flood{i}@probe.test", "secret1"),
                                         f"10.2.{i // 250}.{i % 250 + 1}")
        except OSError as e:
            status, message = 0, str(e)
        with lock:
            answers[(status, message)] = answers.get((status, message), 0) + 1

    reads = []
    done = threading.Event()

    def reader():
        while not done.is_set():
            t = time.perf_counter()
            s.get("/health")
            reads.append(time.perf_counter() - t)

    r = threading.Thread(target=reader)
    r.start()
    threads = [threading.Thread(target=sign_up, args=(i,)) for i in range(count)]
    t0 = time.perf_counter()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    took = time.perf_counter() - t0
    done.set()
    r.join()
    print(f"flood ({count} parallel sign-ups, {took:.2f} s):")
    print("  GET /health meanwhile:", spread(reads), f"({len(reads)} reads)")
    print("  sign-up answers:", ", ".join(f"{k[0]} {k[1]}: {v}" for k, v in sorted(answers.items())))
    expect(reads and all(status for status, _ in answers), "a request of the flood was not answered")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("--repeat", type=int, default=3 if SMOKE else 30)
    p.add_argument("--flood", type=int, default=8 if SMOKE else 64, help="parallel sign-ups")
    p.add_argument("--server-arg", action="append", default=[],
                   help="an extra argument for the server (repeat), e.g. --server-arg=--hash-queue=4")
    a = p.parse_args()
    extra = ["--trusted-proxy", "127.0.0.1"] if knows_flag(a.binary, "--trusted-proxy") else []
    extra += a.server_arg
    if not extra:
        print("(the server has no --trusted-proxy: every source is 127.0.0.1)")
    s = Server(a.binary, extra)
    try:
        probe_codes(s)
        probe_timing(s, a.repeat)
        probe_lockout(s)
        probe_flood(s, a.flood)
        print("server's peak memory (VmHWM):", s.peak_memory())
    finally:
        s.stop()


if __name__ == "__main__":
    sys.exit(main())
