"""Helpers shared by the plugin's tests: captured output, waiting, a loopback app."""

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

    def send(self, *chunks, **kwargs):
        """Sends each chunk with its own write and a pause, so they arrive apart."""
        pause = kwargs.get("pause", 0.01)
        for chunk in chunks:
            self.sock.sendall(chunk)
            if pause:
                time.sleep(pause)

    def receive_message(self):
        data = b""
        while not data.endswith(END):
            piece = self.sock.recv(65536)
            if not piece:
                raise AssertionError("connection closed after %r" % data[-80:])
            data += piece
        return data

    def closed_by_server(self):
        try:
            return self.sock.recv(1) == b""
        except (ConnectionResetError, socket.timeout):
            return True

    def close(self):
        self.sock.close()
