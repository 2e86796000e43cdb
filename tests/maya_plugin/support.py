"""Helpers shared by the plugin's tests: captured output, waiting, a loopback app."""

import hashlib
import hmac
import json
import socket
import threading
import time

END = b"_velmora_end_of_script_"
SEP = b"_velmoraScriptType_"


def frame(kind, text):
    return kind.encode() + SEP + text.encode("utf-8") + END


class Capture(object):
    """Collects what a runner writes; `out` and `err` are the two streams."""

    def __init__(self):
        self._lock = threading.Lock()
        self.lines = []  # (stream, text)
        self.out = _Stream(self, "out")
        self.err = _Stream(self, "err")

    def add(self, stream, text):
        with self._lock:
            self.lines.append((stream, text))

    def text(self, stream=None):
        with self._lock:
            return "".join(t for s, t in self.lines if stream in (None, s))

    def count(self, fragment, stream=None):
        return self.text(stream).count(fragment)


class _Stream(object):
    def __init__(self, capture, name):
        self._capture = capture
        self._name = name

    def write(self, text):
        self._capture.add(self._name, text)

    def flush(self):
        pass


def wait_for(predicate, timeout=10.0, what="condition"):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return
        time.sleep(0.005)
    raise AssertionError("timed out waiting for " + what)


class App(object):
    """The app's side of the channel: one TCP connection to the server."""

    def __init__(self, port, host="127.0.0.1"):
        self.sock = socket.create_connection((host, port), timeout=10)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self._left = b""

    def send(self, *chunks, **kwargs):
        """Sends each chunk with its own write and a pause, so they arrive apart."""
        pause = kwargs.get("pause", 0.01)
        for chunk in chunks:
            self.sock.sendall(chunk)
            if pause:
                time.sleep(pause)

    def hello(self, device="phone-1", secret=None, results=None):
        """The pairing exchange as docs/maya-plugin.md describes it, with this device's id
        and (if it has one) its secret; `results` asks for result records at that version.
        Returns (challenge, verdict), the two records."""
        body = {"device": device, "version": 1}
        if results is not None:
            body["results"] = results
        self.sock.sendall(frame("quorin-hello", json.dumps(body)))
        challenge = self.receive_record()
        proof = ""
        if secret:
            message = "quorin-proof\n%s\n%s\n%s" % (challenge["maya"], device,
                                                      challenge["nonce"])
            proof = hmac.new(secret.encode(), message.encode(), hashlib.sha256).hexdigest()
        self.sock.sendall(frame("quorin-proof", json.dumps({"proof": proof})))
        return challenge, self.receive_record()

    def receive_record(self):
        """The next message from the server, read as the JSON object it is."""
        return json.loads(self.receive_message()[:-len(END)].decode("utf-8"))

    def receive_message(self):
        data = self._left
        while END not in data:
            piece = self.sock.recv(65536)
            if not piece:
                raise AssertionError("connection closed after %r" % data[-80:])
            data += piece
        at = data.index(END) + len(END)
        self._left = data[at:]
        return data[:at]

    def closed_by_server(self):
        """Whether the server closes the connection (after whatever it still sends)."""
        try:
            while True:
                piece = self.sock.recv(65536)
                if not piece:
                    return True
                self._left += piece
        except ConnectionResetError:
            return True
        except socket.timeout:
            return False

    def close(self):
        self.sock.close()
