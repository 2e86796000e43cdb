"""The bytes of the channel between the Quorin app and Maya.

From the app: kind, "_velmoraScriptType_", command text, "_velmora_end_of_script_", as
UTF-8. To the app: one JSON object with the six script members, then the end marker.
Pairing adds two kinds the app may send first on a connection ("quorin-hello" and
"quorin-proof", JSON text) and control records to the app, JSON objects whose first member
is "quorin": the pairing records, and a result record after each message of an app that
asked for results in its hello; the bytes of the messages that run scripts are unchanged
(see docs/maya-plugin.md). Everything here is pure and may be used from any thread; a
MessageReader belongs to one connection and is fed by that connection's thread only.
"""

import base64
import json
import os
import re

SCRIPT_TYPE_SEPARATOR = "_velmoraScriptType_"
END_OF_SCRIPT = "_velmora_end_of_script_"
SHORT_KIND = "short"
HELLO_KIND = "quorin-hello"
PROOF_KIND = "quorin-proof"

# The version of the result records; a hello with "results" at this value or above asks
# for one after every message, and the challenge says this value back.
RESULTS_VERSION = 1
# The most characters of a traceback a result record carries; a longer one keeps its end,
# where the error is.
TRACEBACK_LIMIT = 16 * 1024

# The longest kind word the first message of a connection may have.
KIND_LIMIT = 32
# The most bytes a pairing message (hello or proof) may take.
HANDSHAKE_LIMIT = 4096

# The most bytes one message may take on a connection; longer ones are dropped.
DEFAULT_MESSAGE_LIMIT = 64 * 1024 * 1024

# The members of a script sent to the app, in the order they are written.
SCRIPT_MEMBERS = ("name", "icon", "language", "command", "software", "description")

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"

_END = END_OF_SCRIPT.encode("ascii")
# Each "_" that begins an end marker, overlapping ones included.
_MARKER_START = re.compile("_(?=" + re.escape(END_OF_SCRIPT[1:]) + ")")


class QuorinError(Exception):
    """A failure the artist can act on; its text says what went wrong."""


def frame_message(kind, text):
    """The bytes the app sends for a script of `kind` (e.g. "python") with `text`."""
    return (kind + SCRIPT_TYPE_SEPARATOR + text + END_OF_SCRIPT).encode("utf-8")


def split_kind(text):
    """Splits a received message at the FIRST separator: (kind, command text).

    The command text may itself contain the separator. Returns (None, text) when the
    message has no separator at all.
    """
    kind, separator, command = text.partition(SCRIPT_TYPE_SEPARATOR)
    if not separator:
        return None, text
    return kind, command


_HTTP_METHODS = (b"GET", b"POST", b"PUT", b"HEAD", b"DELETE", b"OPTIONS", b"PATCH",
                 b"CONNECT", b"TRACE", b"PRI")
_SEPARATOR = SCRIPT_TYPE_SEPARATOR.encode("ascii")


def _word_byte(b):
    return (48 <= b <= 57) or (65 <= b <= 90) or (97 <= b <= 122) or b == 45  # 0-9 A-Z a-z -


def check_head(data):
    """Whether `data`, the first bytes of a connection, begin a message of the protocol.

    Returns ("more", None) while they may still become one, ("bad", why) as soon as they
    cannot, and ("ok", kind) once a kind word (1 to KIND_LIMIT letters, digits or "-") and
    the separator are complete. An HTTP request line, headers or anything else before the
    kind word fails at its first byte that no kind word has.
    """
    at = 0
    while at < len(data) and _word_byte(data[at]):
        at += 1
    if at > KIND_LIMIT:
        return "bad", _looks_like(data)
    if at == len(data):
        return "more", None
    if at == 0 or data[at] != 0x5F:  # "_" begins the separator
        return "bad", _looks_like(data)
    tail = bytes(data[at:at + len(_SEPARATOR)])
    if not _SEPARATOR.startswith(tail):
        return "bad", _looks_like(data)
    if len(tail) < len(_SEPARATOR):
        return "more", None
    return "ok", bytes(data[:at]).decode("ascii")


def _looks_like(data):
    first = bytes(data[:16])
    if first.split(b" ", 1)[0] in _HTTP_METHODS and b" " in first:
        return "an HTTP request"
    return "bytes that are not a Quorin message"


def control_message(kind, **members):
    """The bytes of a control record to the app (pairing, results): a JSON object whose
    first member is "quorin" (a script record never has it), then the end marker."""
    text = '{"quorin":' + json.dumps(kind) + "".join(
        "," + json.dumps(k) + ":" + json.dumps(v) for k, v in sorted(members.items())) + "}"
    # A text member (an error's message) may hold the end marker; see script_message.
    return _MARKER_START.sub(r"\\u005f", text).encode("ascii") + _END


def result_record(run, failure=None, output=None):
    """The bytes of the result record of message number `run` (1 for the first message after
    the admission): {"quorin":"result","ok":true,"run":N}, or with "ok":false, the error's
    one-line "error" and its "traceback" ("" when there is none). A run that printed adds
    "output", the last lines of its standard output and error (an OutputTail's text), and
    "output_dropped", how many lines before them were not kept, when there were any."""
    members = {}
    text = output.text() if output is not None else ""
    if text:
        members["output"] = text
        if output.dropped:
            members["output_dropped"] = output.dropped
    if failure is None:
        return control_message("result", run=run, ok=True, **members)
    trace = failure.traceback or ""
    if len(trace) > TRACEBACK_LIMIT:
        trace = "...\n" + trace[-TRACEBACK_LIMIT:]
    # ASCII JSON escapes keep the record's bytes ASCII whatever the script printed.
    return control_message("result", run=run, ok=False, error=failure.message or "failed",
                           traceback=trace, **members)


def decode(raw):
    """Text of a received message: UTF-8, each invalid byte sequence as U+FFFD."""
    return raw.decode("utf-8", errors="replace")


class MessageReader(object):
    """Splits the byte stream of one connection into messages.

    feed() takes each received chunk and returns a list of events, in order:
    ("message", raw_bytes) for each complete message (end marker removed), and
    ("dropped", size_so_far) once for each message longer than the limit, which is then
    skipped up to its end marker. The end marker is ASCII and no byte of a multi-byte UTF-8
    character is, so markers are found in the raw bytes and a character split across chunks
    is decoded whole later. Each chunk is searched once, with a marker's length of overlap.
    """

    def __init__(self, limit=DEFAULT_MESSAGE_LIMIT):
        self.limit = limit
        self._buffer = bytearray()
        self._scan_from = 0
        self._discarding = False

    @property
    def buffered(self):
        """Bytes held for the message in progress."""
        return 0 if self._discarding else len(self._buffer)

    def feed(self, data):
        events = []
        if not data:
            return events
        buffer = self._buffer
        buffer += data
        start = 0
        while True:
            at = buffer.find(_END, self._scan_from)
            if at < 0:
                break
            if self._discarding:
                self._discarding = False
            elif at - start > self.limit:
                events.append(("dropped", at - start))
            else:
                events.append(("message", bytes(buffer[start:at])))
            start = at + len(_END)
            self._scan_from = start
        if start:
            del buffer[:start]
        if not self._discarding and len(buffer) > self.limit:
            events.append(("dropped", len(buffer)))
            self._discarding = True
        keep = len(_END) - 1
        if self._discarding and len(buffer) > keep:
            # Only what may be the start of the dropped message's end marker is kept.
            del buffer[:len(buffer) - keep]
        self._scan_from = max(0, len(buffer) - keep)
        return events


def script_data(name, command, language="python", icon="", software="Autodesk Maya",
                description=""):
    """The script record the app reads: the six members, each a string."""
    values = {
        "name": name,
        "icon": icon,
        "language": language,
        "command": command,
        "software": software,
        "description": description,
    }
    for member in SCRIPT_MEMBERS:
        value = values[member]
        if value is None:
            values[member] = ""
        elif not isinstance(value, str):
            raise QuorinError("the script's %s must be text, not %s" % (member, type(value).__name__))
    return values


def script_message(data):
    """The bytes that send the script record `data` to the app: JSON, then the end marker.

    A script that contains the end marker itself (this package's own source does) would end
    its message early, so the marker's first "_" is written as the JSON escape \\u005f
    there; the app's JSON reader gets the text back unchanged. In JSON text a "_" is never
    part of an escape, so the replacement cannot change anything else.
    """
    ordered = "{" + ",".join(
        json.dumps(member) + ":" + json.dumps(data.get(member, "") or "", ensure_ascii=False)
        for member in SCRIPT_MEMBERS) + "}"
    ordered = _MARKER_START.sub(r"\\u005f", ordered)
    # A lone surrogate (possible in text pasted into Maya) cannot be UTF-8; it becomes "?".
    return ordered.encode("utf-8", errors="replace") + _END


def icon_base64(path):
    """The Base64 text of the PNG file at `path`; anything else is refused."""
    if not path:
        return ""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except (IOError, OSError) as e:
        raise QuorinError("cannot read the icon %s: %s" % (path, e))
    if not data.startswith(PNG_SIGNATURE):
        raise QuorinError("the icon %s is not a PNG image; save it as .png and try again"
                          % os.path.basename(path))
    return base64.b64encode(data).decode("ascii")
