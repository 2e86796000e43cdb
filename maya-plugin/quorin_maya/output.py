"""What a run prints, kept for its result record: the last lines of its standard output and
error together, in the order they were written, bounded in lines and in characters.

While a python script runs, sys.stdout and sys.stderr are wrapped so that every write still
goes where it always went (the Script Editor, the terminal) and is also kept here. Inside
Maya, a MEL script's output reaches the Script Editor without passing through Python's
streams; Maya's command output callback hands it over while the script runs.
"""

import collections
import contextlib
import sys

# The most lines, and characters, a run's output keeps: its last ones.
OUTPUT_LINES = 100
OUTPUT_LIMIT = 16 * 1024


class OutputTail(object):
    """The last lines written to it. A line longer than the character bound keeps its end."""

    def __init__(self, lines=OUTPUT_LINES, limit=OUTPUT_LIMIT):
        self.max_lines = lines
        self.limit = limit
        self._lines = collections.deque()  # complete lines, each with its "\n"
        self._chars = 0  # characters in _lines
        self._partial = ""  # the line in progress
        self.dropped = 0  # lines left out at the start

    def write(self, text):
        if not text:
            return
        if not isinstance(text, str):
            text = str(text)
        pieces = (self._partial + text).split("\n")
        self._partial = pieces.pop()
        for line in pieces:
            self._add(line + "\n")
        if len(self._partial) > self.limit:
            self._partial = self._partial[-self.limit:]
        self._bound()

    def _add(self, line):
        if len(line) > self.limit:
            line = line[-self.limit:]
        self._lines.append(line)
        self._chars += len(line)

    def _bound(self):
        while self._lines and (len(self._lines) + (1 if self._partial else 0) > self.max_lines
                               or self._chars + len(self._partial) > self.limit):
            self._chars -= len(self._lines.popleft())
            self.dropped += 1

    def text(self):
        """The kept output, as it was written."""
        return "".join(self._lines) + self._partial

    def __len__(self):
        return self._chars + len(self._partial)


class _Tee(object):
    """A stream that writes to `stream` and keeps a copy in `tail`."""

    def __init__(self, stream, tail):
        self._stream = stream
        self._tail = tail

    def write(self, text):
        self._tail.write(text)
        if self._stream is not None:
            return self._stream.write(text)
        return len(text)

    def writelines(self, lines):
        for line in lines:
            self.write(line)

    def flush(self):
        if self._stream is not None:
            self._stream.flush()

    def __getattr__(self, name):
        return getattr(self._stream, name)


@contextlib.contextmanager
def python_streams(tail):
    """Keeps what is written to sys.stdout and sys.stderr in `tail` while the block runs;
    the streams are put back afterwards, whatever the block did to them."""
    if tail is None:
        yield
        return
    out, err = sys.stdout, sys.stderr
    sys.stdout, sys.stderr = _Tee(out, tail), _Tee(err, tail)
    try:
        yield
    finally:
        sys.stdout, sys.stderr = out, err


@contextlib.contextmanager
def maya_command_output(tail):
    """Keeps in `tail` what Maya writes to the Script Editor while the block runs (a MEL
    script's print and its warnings). Does nothing where Maya's API is not there."""
    if tail is None:
        yield
        return
    try:
        from maya.api import OpenMaya as om
    except ImportError:
        yield
        return

    def heard(message, kind, data=None):
        tail.write(message if message.endswith("\n") else message + "\n")
    callback = om.MCommandMessage.addCommandOutputCallback(heard)
    try:
        yield
    finally:
        om.MMessage.removeCallback(callback)
