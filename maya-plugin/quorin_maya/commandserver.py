"""The command server: accepts the app's TCP connections and runs what they send.

One thread accepts connections; each connection has its own thread. A new connection is
untrusted: its first bytes must begin a message of the protocol (anything else, an HTTP
request included, closes it at once), it is read only as far as its admission needs, it
must get there within a short time, and only a few of them may wait per address (the
oldest one makes room for a newer one, so idle peers never lock a paired app out).
Admission is a pairing proof (docs/maya-plugin.md) or the artist's answer; only then are
its messages read up to the end marker and handed to the runner, which runs them on Maya's
main thread. An app that asked for results in its hello gets a result record after each
message (done, or the error's message and traceback, with the last lines the run printed),
in the order of its messages. A
connection stays open for any number of messages, and the app may connect again at any time.
A pairing app that is refused always gets a `refused` record first, whatever it sent. Wrong
pairing proofs are slowed per address (the holder of the secret never waits), and an address
whose connections keep being refused has their lines summed up in one line now and then
rather than written one by one, each a call on Maya's main thread. Scripts go back to the app over the connection it opened. start(),
stop() and send_script() may be called from any thread, Maya's main thread included.
"""

import collections
import errno
import ipaddress
import json
import socket
import sys
import threading
import time
import traceback

from . import protocol
from . import runners
from . import scene
from . import trust

DEFAULT_HOST = "127.0.0.1"
DEFAULT_PORT = 8888
MAX_CONNECTIONS = 16  # admitted ones; each may buffer up to the message limit
UNTRUSTED_PER_ADDRESS = 4  # connections not admitted yet, per address
UNTRUSTED_TOTAL = 32
HANDSHAKE_TIMEOUT = 10.0  # seconds a new connection has to get as far as its admission
RECEIVE_CHUNK = 1 << 20
HEAD_CHUNK = 64  # what an untrusted connection is read by, before its first kind word
SEND_TIMEOUT = 60.0
# Wrong pairing proofs per address: the first few within the window are answered at once,
# then each waits before its refusal, twice as long as the one before, up to the bound.
WRONG_PROOFS_FREE = 3
WRONG_PROOF_WINDOW = 60.0
WRONG_PROOF_DELAY = 1.0
WRONG_PROOF_DELAY_MAX = 8.0
# An address with this many refused connections within the window goes quiet: the lines of
# its refused connections are counted and told in one line per interval.
QUIET_AFTER = 10
SUMMARY_INTERVAL = 10.0
ADDRESSES_KEPT = 4096  # addresses whose refusals are remembered, beyond which old ones go

# Who may ask to be admitted without a pairing secret.
NEW_DEVICES_LOCAL = "local"  # programs of this computer only (the default)
NEW_DEVICES_ANY = "any"
NEW_DEVICES_NONE = "none"


class Refused(Exception):
    """The connection ends before anything runs; the text says why, for the Script Editor."""

    def __init__(self, line, reason=None):
        Exception.__init__(self, line)
        self.reason = reason  # the reason of the `refused` record a pairing app gets


class Connection(object):
    def __init__(self, sock, peer, limit):
        self.sock = sock
        self.address = _plain_address(peer[0])
        self.label = "%s:%s" % (peer[0], peer[1])
        self.reader = protocol.MessageReader(limit)
        self.allowed = False  # admitted: paired, "Allow once", or allow_all
        self.device = None  # the id a pairing app gave in its hello
        self.pairs = False  # the app speaks the pairing exchange
        self.wants_results = False  # the app's hello asked for a result after each message
        self.watches_selection = False  # it asked for the scene: told when the selection changes
        self.messages = 0  # messages read since the admission, the run number of the next - 1
        self.handshake_seconds = HANDSHAKE_TIMEOUT
        self.open = True
        self.closed = threading.Event()
        self.quiet = False  # its address keeps being refused: its lines go into a summary
        self.refused = False  # counted among its address's refusals
        self.wrong_proof = False
        self.send_lock = threading.Lock()
        self.thread = None
        self._received = bytearray()  # read before admission and not yet used

    def close(self):
        self.open = False
        self.closed.set()
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        try:
            self.sock.close()
        except OSError:
            pass

    def from_this_computer(self):
        try:
            if ipaddress.ip_address(self.address).is_loopback:
                return True
            # A program of this computer that connects to one of its other addresses has
            # that address at both ends.
            return _plain_address(self.sock.getsockname()[0]) == self.address
        except (ValueError, OSError):
            return False

    def gone(self):
        """Whether the peer has closed its end (checked without waiting)."""
        if not self.open:
            return True
        try:
            self.sock.setblocking(False)
            try:
                return self.sock.recv(1, socket.MSG_PEEK) == b""
            finally:
                self.sock.setblocking(True)
        except (BlockingIOError, InterruptedError):
            return False
        except OSError:
            return True

    def send_now(self, payload):
        """Writes bytes during admission; a peer that has gone is said so in plain words."""
        try:
            with self.send_lock:
                self.sock.sendall(payload)
        except OSError as e:
            raise Refused("%s went away before the answer reached it (%s)"
                          % (self.label, _plain_error(e)))

    def read_until(self, predicate, deadline, chunk):
        """Reads until predicate(bytes read so far) is not None and returns its value.

        Raises Refused when the peer closes, or when `deadline` passes first."""
        while True:
            verdict = predicate(self._received)
            if verdict is not None:
                return verdict
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise Refused("closed %s: it did not get as far as its admission within %g s"
                              % (self.label, self.handshake_seconds))
            self.sock.settimeout(remaining)
            try:
                data = self.sock.recv(chunk)
            except socket.timeout:
                continue
            except OSError as e:
                raise Refused("%s closed before it was admitted (%s)" % (self.label,
                                                                        _plain_error(e)))
            finally:
                if self.open:
                    try:
                        self.sock.settimeout(None)
                    except OSError:
                        pass
            if not data:
                raise Refused("%s closed before it was admitted" % self.label)
            self._received += data

    def take_received(self):
        data = bytes(self._received)
        self._received = bytearray()
        return data


def _plain_address(address):
    """127.0.0.1 for ::ffff:127.0.0.1, so that one device has one address."""
    try:
        ip = ipaddress.ip_address(address.split("%", 1)[0])
        if ip.version == 6 and ip.ipv4_mapped is not None:
            return str(ip.ipv4_mapped)
    except ValueError:
        pass
    return address


def _plain_error(error):
    if isinstance(error, socket.timeout):
        return "it stopped reading"
    if getattr(error, "errno", None) in (errno.EBADF, errno.EPIPE, errno.ECONNRESET,
                                         errno.ENOTCONN, errno.ECONNABORTED, errno.ESHUTDOWN):
        return "the connection was already closed"
    return getattr(error, "strerror", None) or str(error)


class CommandServer(object):
    def __init__(self, runner, host=DEFAULT_HOST, port=DEFAULT_PORT, trust_store=None,
                 message_limit=protocol.DEFAULT_MESSAGE_LIMIT, allow_all=False, record=None,
                 max_connections=MAX_CONNECTIONS, new_devices=NEW_DEVICES_LOCAL,
                 handshake_timeout=HANDSHAKE_TIMEOUT,
                 untrusted_per_address=UNTRUSTED_PER_ADDRESS,
                 wrong_proofs_free=WRONG_PROOFS_FREE, wrong_proof_delay=WRONG_PROOF_DELAY,
                 wrong_proof_delay_max=WRONG_PROOF_DELAY_MAX, quiet_after=QUIET_AFTER,
                 summary_interval=SUMMARY_INTERVAL):
        if new_devices not in (NEW_DEVICES_LOCAL, NEW_DEVICES_ANY, NEW_DEVICES_NONE):
            raise protocol.QuorinError("new_devices must be %r, %r or %r, not %r" % (
                NEW_DEVICES_LOCAL, NEW_DEVICES_ANY, NEW_DEVICES_NONE, new_devices))
        self.runner = runner
        self.host = host
        self.port = port
        self.trust = trust_store if trust_store is not None else trust.TrustStore(
            report=lambda line: runner.report(line, error=True))
        self.message_limit = message_limit
        self.allow_all = allow_all
        self.record = record  # a file path: every received message is appended, raw
        self.max_connections = max_connections
        self.new_devices = new_devices
        self.handshake_timeout = handshake_timeout
        self.untrusted_per_address = untrusted_per_address
        self.on_connect = None  # called with each admitted Connection, on its thread
        self._listener = None
        self._accept_thread = None
        self._connections = []
        self._lock = threading.Lock()
        self._ask_lock = threading.Lock()
        self._record_lock = threading.Lock()
        self._stopping = threading.Event()
        self._any_device_until = 0.0
        self.handled = 0  # messages handled so far, for tests and status
        self.wrong_proofs_free = wrong_proofs_free
        self.wrong_proof_delay = wrong_proof_delay
        self.wrong_proof_delay_max = wrong_proof_delay_max
        self.quiet_after = quiet_after
        self.summary_interval = summary_interval
        self._refusals = _AddressLog(WRONG_PROOF_WINDOW)
        self._wrong_proofs = _AddressLog(WRONG_PROOF_WINDOW)
        self._held = {}  # address -> [connections, of which wrong proofs] left out since told
        self._summaries = {}  # address -> the timer that tells them
        self._held_lock = threading.Lock()
        self._selection_job = None  # the runner's watch of Maya's selection, once asked for
        self._selection_changed = threading.Event()
        self._selection_thread = None

    # --- lifecycle -----------------------------------------------------------------------

    @property
    def address(self):
        """(host, port) actually listened on; the port is known after start()."""
        return self.host, self.port

    @property
    def running(self):
        return self._listener is not None and not self._stopping.is_set()

    def start(self):
        family = socket.AF_INET6 if ":" in self.host else socket.AF_INET
        listener = socket.socket(family, socket.SOCK_STREAM)
        try:
            if sys.platform.startswith("win"):
                # Another program must not be able to bind the same port and take our clients.
                listener.setsockopt(socket.SOL_SOCKET, socket.SO_EXCLUSIVEADDRUSE, 1)
            else:
                listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listener.bind((self.host, self.port))
            listener.listen(16)
        except OSError as e:
            listener.close()
            raise protocol.QuorinError("cannot listen on %s:%s: %s" % (self.host, self.port, e))
        listener.settimeout(0.25)  # lets the accept loop notice stop()
        self.port = listener.getsockname()[1]
        if self.record:
            open(self.record, "ab").close()
        self._listener = listener
        self._stopping.clear()
        self._accept_thread = threading.Thread(target=self._accept_loop,
                                               name="quorin_maya accept", daemon=True)
        self._accept_thread.start()
        self.runner.report("listening on %s:%s" % (self.host, self.port))
        return self

    def stop(self):
        """Closes the listener and every connection; threads end on their own."""
        if self._listener is None:
            return
        self._stopping.set()
        try:
            self._listener.close()
        except OSError:
            pass
        for conn in self.connections():
            conn.close()
        with self._held_lock:
            pending = list(self._summaries.items())
        for address, timer in pending:
            timer.cancel()
            self._summarise(address)
        if self._selection_job is not None:
            job, self._selection_job = self._selection_job, None
            try:
                self.runner.unwatch_selection(job)
            except Exception:
                self.runner.report("could not stop following the selection:\n%s"
                                   % traceback.format_exc().rstrip(), error=True)
        self._selection_changed.set()  # wakes the thread that tells it, which then ends
        # Threads may be waiting for Maya's main thread, which may be the caller: wait briefly.
        current = threading.current_thread()
        if self._accept_thread is not None and self._accept_thread is not current:
            self._accept_thread.join(1.0)
        self._listener = None
        self.runner.report("stopped listening on %s:%s" % (self.host, self.port))

    def connections(self):
        """Open connections, oldest first."""
        with self._lock:
            return [c for c in self._connections if c.open]

    def allow_new_devices(self, seconds):
        """For `seconds`, a device without a pairing secret may ask from any address."""
        self._any_device_until = time.monotonic() + seconds

    def buffered_bytes(self):
        """Bytes held for all open connections together (for tests and status)."""
        return sum(c.reader.buffered + len(c._received) for c in self.connections())

    # --- receiving -----------------------------------------------------------------------

    def _accept_loop(self):
        listener = self._listener
        while not self._stopping.is_set():
            try:
                sock, peer = listener.accept()
            except socket.timeout:
                continue
            except OSError:
                if self._stopping.is_set():
                    return
                time.sleep(0.05)  # e.g. out of descriptors: do not spin
                continue
            sock.settimeout(None)
            conn = Connection(sock, peer, self.message_limit)
            with self._lock:
                self._connections = [c for c in self._connections if c.open]
                waiting = [c for c in self._connections if not c.allowed]
                same = [c for c in waiting if c.address == conn.address]
                make_room = []
                if len(same) >= self.untrusted_per_address:
                    make_room.append(same[0])
                elif len(waiting) >= UNTRUSTED_TOTAL:
                    make_room.append(waiting[0])
                self._connections.append(conn)
            for old in make_room:
                self._tell(old, "closed %s: it was the oldest of too many connections "
                                "waiting to be admitted" % old.label, error=True)
                old.close()
            conn.thread = threading.Thread(target=self._serve, args=(conn,),
                                           name="quorin_maya " + conn.label, daemon=True)
            conn.thread.start()

    def _serve(self, conn):
        conn.quiet = self._refusals.count(conn.address) >= self.quiet_after
        self._tell(conn, "%s connected" % conn.label)
        try:
            try:
                self._admit(conn)
            except Refused as e:
                self._note_refusal(conn)
                if conn.open and not self._stopping.is_set():
                    self._tell(conn, str(e), error=True)
                return
            except Exception:
                # A fault of this Maya side; the app is told, and the next connection is served.
                self._note_refusal(conn)
                self._tell(conn, "admitting %s failed:\n%s"
                           % (conn.label, traceback.format_exc().rstrip()), error=True)
                self._answer_refused(conn, "error in Maya")
                return
            if conn.quiet:
                self.runner.report("%s connected" % conn.label)
            self._make_room_for(conn)
            if self.on_connect is not None:
                try:
                    self.on_connect(conn)
                except Exception:
                    self.runner.report("after %s connected:\n%s"
                                       % (conn.label, traceback.format_exc().rstrip()),
                                       error=True)
            self._dispatch(conn, conn.take_received())
            while conn.open:
                try:
                    data = conn.sock.recv(RECEIVE_CHUNK)
                except OSError as e:
                    if conn.open and not self._stopping.is_set():
                        self.runner.report("connection %s failed: %s"
                                           % (conn.label, _plain_error(e)), error=True)
                    break
                if not data:
                    break
                self._dispatch(conn, data)
        finally:
            unfinished = conn.reader.buffered if conn.allowed else 0
            conn.close()
            if unfinished:
                self.runner.report("%s closed in the middle of a message; its %d bytes were "
                                   "not run" % (conn.label, unfinished), error=True)
            self._tell(conn, "%s disconnected" % conn.label)
            if conn.quiet and not conn.allowed:
                self._hold(conn)

    def _dispatch(self, conn, data):
        for event, value in conn.reader.feed(data):
            if not conn.open:
                break
            if event == "dropped":
                self.runner.report(
                    "dropped a message from %s: longer than %d bytes; the next "
                    "message is read as usual" % (conn.label, self.message_limit),
                    error=True)
                outcome = runners.Outcome(runners.Failure(
                    "the script is longer than %d bytes, the most this Maya side takes; "
                    "nothing was run" % self.message_limit, ""), None)
            elif conn.pairs and _kind_of(value) == scene.SCENE_KIND:
                self._answer_scene(conn, value)
                continue
            else:
                outcome = self._handle(conn, value)
            self._answer(conn, outcome)

    # --- the scene -----------------------------------------------------------------------

    def _answer_scene(self, conn, raw):
        """Answers a scene request (a message of the app, numbered as the others) with the
        scene record, or with a failed result when there is no scene to give; from then on
        the connection is told when Maya's selection changes."""
        conn.messages += 1
        self._record(raw)
        try:
            got = self.runner.scene()
            if isinstance(got, runners.Failure):
                payload = protocol.result_record(conn.messages, got)
            else:
                payload = protocol.control_message("scene", run=conn.messages, **got.members())
                conn.watches_selection = True
                self._watch_selection()
        except Exception as e:
            trace = traceback.format_exc().rstrip()
            self.runner.report("reading the scene for %s failed:\n%s" % (conn.label, trace),
                               error=True)
            payload = protocol.result_record(conn.messages,
                                             runners.Failure(runners.error_line(e), trace))
        finally:
            with self._lock:
                self.handled += 1
        try:
            with conn.send_lock:
                conn.sock.sendall(payload)
        except OSError as e:
            if conn.open and not self._stopping.is_set():
                self.runner.report("could not send the scene to %s (%s)"
                                   % (conn.label, _plain_error(e)), error=True)

    def _watch_selection(self):
        with self._lock:
            if self._selection_job is not None or self._stopping.is_set():
                return
            self._selection_job = self.runner.watch_selection(self._selection_changed.set)
            if self._selection_job is None:
                return  # nothing to follow here (outside Maya)
            self._selection_thread = threading.Thread(target=self._tell_selection,
                                                      name="quorin_maya selection",
                                                      daemon=True)
        self._selection_thread.start()

    def _tell_selection(self):
        """Tells each connection that asked for the scene that the selection changed; changes
        that come while it tells are told once more, not once each."""
        record = protocol.control_message("selection-changed")
        while True:
            self._selection_changed.wait()
            if self._stopping.is_set():
                return
            self._selection_changed.clear()
            for conn in self.connections():
                if not (conn.allowed and conn.watches_selection):
                    continue
                try:
                    with conn.send_lock:
                        conn.sock.sendall(record)
                except OSError:
                    pass  # its own thread says so when the connection ends

    def _answer(self, conn, outcome):
        """The result record of the message just handled, for an app that asked for one."""
        conn.messages += 1
        if not conn.wants_results or not conn.open:
            return
        try:
            with conn.send_lock:
                conn.sock.sendall(protocol.result_record(conn.messages, outcome.failure,
                                                         outcome.output))
        except OSError as e:
            if conn.open and not self._stopping.is_set():
                self.runner.report("could not tell %s the result of its message %d (%s)"
                                   % (conn.label, conn.messages, _plain_error(e)), error=True)

    def _make_room_for(self, conn):
        with self._lock:
            admitted = [c for c in self._connections if c.open and c.allowed and c is not conn]
        extra = len(admitted) + 1 - self.max_connections
        for old in admitted[:max(0, extra)]:
            self.runner.report("closed %s: more than %d admitted connections are open"
                               % (old.label, self.max_connections), error=True)
            old.close()

    # --- admission -----------------------------------------------------------------------

    def _admit(self, conn):
        """Reads the connection as far as its admission needs and decides; raises Refused.

        Only what is needed is read: the kind word of the first message (a message of the
        protocol as it stands then waits, unread, for the answer), or the small pairing
        messages. Nothing runs before this returns.
        """
        conn.handshake_seconds = self.handshake_timeout
        deadline = time.monotonic() + self.handshake_timeout
        kind = self._read_head(conn, deadline)
        if kind.lower() != protocol.HELLO_KIND:
            # An app that does not pair: its first message stays unread until the answer.
            self._decide(conn, deadline)
            return
        conn.pairs = True
        hello = self._read_handshake(conn, deadline, protocol.HELLO_KIND, first=True)
        device = hello.get("device")
        if not isinstance(device, str) or not trust.DEVICE_ID.match(device):
            self._refuse(conn, "closed %s: its hello names no valid device" % conn.label,
                         "malformed hello")
        conn.device = device
        results = hello.get("results")
        conn.wants_results = (isinstance(results, int) and not isinstance(results, bool)
                              and results >= protocol.RESULTS_VERSION)
        nonce = trust.random_hex(16)
        conn.send_now(protocol.control_message("challenge", maya=self.trust.maya_id,
                                               nonce=nonce, version=1,
                                               results=protocol.RESULTS_VERSION,
                                               scene=scene.SCENE_VERSION))
        proof = self._read_handshake(conn, deadline, protocol.PROOF_KIND).get("proof")
        if proof is None:
            proof = ""
        if not isinstance(proof, str):
            self._refuse(conn, "refused %s: its proof is a JSON %s, not a text"
                         % (conn.label, type(proof).__name__), "malformed proof")
        if proof and not self.trust.is_paired(device):
            # A secret for a device this Maya forgot (forget_device, a new trust file): it
            # counts as none, so the device can pair again.
            self._tell(conn, "%s presented a secret for device %s, which is not paired "
                             "here (any more)" % (conn.label, device))
            proof = ""
        if proof:
            if not self.trust.verify(device, nonce, proof):
                conn.wrong_proof = True
                self._note_refusal(conn)
                wrong = self._wrong_proofs.count(conn.address)
                self._wrong_proofs.note(conn.address)
                delay = 0.0
                if wrong >= self.wrong_proofs_free:
                    delay = min(self.wrong_proof_delay * 2 ** min(wrong - self.wrong_proofs_free,
                                                                   30),
                                self.wrong_proof_delay_max)
                self._refuse(conn, "refused %s: it presented a pairing secret that this Maya "
                                   "did not give to device %s" % (conn.label, device),
                             "wrong pairing secret", delay)
            # A denial of the address holds for devices without a secret, never for this one.
            if self.trust.denied(device=device) and not self.allow_all:
                self._refuse(conn, "refused %s: this device was denied" % conn.label, "denied")
            conn.allowed = True
            conn.send_now(protocol.control_message("welcome", paired=True))
            self.runner.report("%s is paired device %s" % (conn.label, device))
            return
        self._decide(conn, deadline)

    def _read_head(self, conn, deadline):
        def head(data):
            verdict, value = protocol.check_head(data)
            if verdict == "bad":
                raise Refused("closed %s before running anything: its first bytes are %s"
                              % (conn.label, value))
            return value if verdict == "ok" else None
        return conn.read_until(head, deadline, HEAD_CHUNK)

    def _read_handshake(self, conn, deadline, kind, first=False):
        """The JSON object of the pairing message `kind`, which must come next."""
        end = protocol.END_OF_SCRIPT.encode("ascii")

        malformed = "malformed " + kind[len("quorin-"):]

        def whole(data):
            at = data.find(end)
            if at >= 0:
                return at
            if len(data) > protocol.HANDSHAKE_LIMIT:
                self._refuse(conn, "closed %s: its %s is longer than %d bytes"
                             % (conn.label, kind, protocol.HANDSHAKE_LIMIT), malformed)
            return None
        if not first:
            self._read_head(conn, deadline)
        at = conn.read_until(whole, deadline, protocol.HANDSHAKE_LIMIT)
        raw = conn.take_received()
        conn._received += raw[at + len(end):]  # what the app sent after it waits its turn
        got, text = protocol.split_kind(protocol.decode(raw[:at]))
        if got is None or got.lower() != kind:
            self._refuse(conn, "closed %s: a %s was expected, not %r" % (conn.label, kind, got),
                         malformed)
        try:
            value = json.loads(text)
        except ValueError:
            value = None
        if not isinstance(value, dict):
            self._refuse(conn, "closed %s: its %s is not a JSON object" % (conn.label, kind),
                         malformed)
        return value

    def _refuse(self, conn, line, reason, delay=0.0):
        """Tells a pairing app `reason` (after `delay` seconds, unless it leaves first) and
        raises Refused with the Script Editor's line."""
        if delay > 0:
            conn.closed.wait(delay)
        self._answer_refused(conn, reason)
        raise Refused(line, reason)

    def _answer_refused(self, conn, reason):
        if conn.pairs and conn.open:
            try:
                conn.send_now(protocol.control_message("refused", reason=reason))
            except Refused:
                pass

    # --- what the Script Editor is told about refused connections --------------------------

    def _tell(self, conn, line, error=False):
        """Reports a line about `conn`, unless its address is quiet and it is not admitted."""
        if conn.quiet and not conn.allowed:
            return
        self.runner.report(line, error=error)

    def _note_refusal(self, conn):
        if not conn.refused:
            conn.refused = True
            self._refusals.note(conn.address)

    def _hold(self, conn):
        """Counts a refused connection of a quiet address for its next summary line."""
        with self._held_lock:
            held = self._held.setdefault(conn.address, [0, 0])
            held[0] += 1
            held[1] += 1 if conn.wrong_proof else 0
            if conn.address in self._summaries or self._stopping.is_set():
                return
            timer = threading.Timer(self.summary_interval, self._summarise, (conn.address,))
            timer.daemon = True
            self._summaries[conn.address] = timer
        timer.start()

    def _summarise(self, address):
        with self._held_lock:
            self._summaries.pop(address, None)
            connections, wrong = self._held.pop(address, (0, 0))
        if connections:
            self.runner.report("left out the lines of %d connections from %s in the last %g s: "
                               "%d refused with a wrong pairing secret, %d refused otherwise"
                               % (connections, address, self.summary_interval, wrong,
                                  connections - wrong), error=True)

    def _may_ask(self, conn):
        if self.new_devices == NEW_DEVICES_ANY or time.monotonic() < self._any_device_until:
            return True
        return self.new_devices == NEW_DEVICES_LOCAL and conn.from_this_computer()

    def _wait_for_the_question(self, conn, deadline):
        """Takes the question lock (one question at a time), waiting no longer than the
        connection's admission may take and not at all once it is closed."""
        while not self._ask_lock.acquire(timeout=0.1):
            if not conn.open:
                raise Refused("%s closed while another device's question was open" % conn.label)
            if time.monotonic() > deadline:
                raise Refused("closed %s: another device's question was still open after %g s; "
                              "it may connect again" % (conn.label, self.handshake_timeout))

    def _decide(self, conn, deadline):
        """Admits a connection that presented no pairing secret, or raises Refused."""
        who = ("device %s at %s" % (conn.device, conn.label)) if conn.device else conn.label
        if self.allow_all:
            conn.allowed = True
            if conn.pairs:
                conn.send_now(protocol.control_message("welcome", paired=False))
            return
        if self.trust.take_preapproval(conn.address):
            # quorin_maya.trust_device(): the artist's answer given ahead of time
            answer = trust.ALWAYS
            self.runner.report("%s was trusted ahead of time" % who)
        elif self.trust.denied(address=conn.address, device=conn.device):
            self._refuse(conn, "refused %s: this device was denied" % who, "denied")
        elif not self._may_ask(conn):
            self._refuse(conn, "refused %s: it has no pairing secret, and only programs of "
                               "this computer may ask without one; to pair a device on the network, "
                               "run quorin_maya.allow_new_devices() and connect it again" % who,
                         "not paired")
        else:
            self._wait_for_the_question(conn, deadline)
            try:
                if self.trust.denied(address=conn.address, device=conn.device):
                    self._refuse(conn, "refused %s: this device was denied" % who, "denied")
                answer = self.runner.ask(conn.address)
            finally:
                self._ask_lock.release()
        if conn.gone():
            raise Refused("the device at %s left before the answer; nothing was run%s"
                          % (conn.label, " and it was not paired" if conn.pairs else ""))
        if answer == trust.DENY:
            self.trust.deny(conn.address, conn.device)
            self.runner.report("denied %s until this session ends" % conn.address, error=True)
            self._refuse(conn, "did not run anything from %s: the device was denied; closing "
                               "the connection" % who, "denied")
        if answer == trust.ALWAYS and conn.pairs:
            try:
                secret = self.trust.pair(conn.device, conn.address)
            except (IOError, OSError) as e:
                self.runner.report("could not save the pairing of %s in %s (%s); it is allowed "
                                   "for this connection only" % (who, self.trust.path,
                                                                 _plain_error(e)), error=True)
            else:
                conn.send_now(protocol.control_message("paired", maya=self.trust.maya_id,
                                                       device=conn.device, secret=secret))
                conn.allowed = True
                self.runner.report("paired %s; it connects without asking from now on" % who)
                return
        elif answer == trust.ALWAYS:
            self.runner.report("%s uses a Quorin app that cannot pair; it is allowed for this "
                               "connection only" % who, error=True)
        if conn.pairs:
            conn.send_now(protocol.control_message("welcome", paired=False))
        conn.allowed = True
        self.runner.report("allowed %s for this connection" % who)

    def _handle(self, conn, raw):
        """Runs one message and answers its Outcome."""
        try:
            self._record(raw)
            kind, command = protocol.split_kind(protocol.decode(raw))
            if kind is None:
                self.runner.report("a message from %s has no %s, so it has no kind; not run (%s)"
                                   % (conn.label, protocol.SCRIPT_TYPE_SEPARATOR,
                                      _preview(command)), error=True)
                return runners.Outcome(
                    runners.Failure("the message has no kind; nothing was run", ""), None)
            return self.runner.execute(kind, command, conn.label)
        except Exception as e:
            # Whatever went wrong, the connection keeps serving.
            trace = traceback.format_exc().rstrip()
            self.runner.report("handling a message from %s failed:\n%s"
                               % (conn.label, trace), error=True)
            return runners.Outcome(runners.Failure(runners.error_line(e), trace), None)
        finally:
            with self._lock:
                self.handled += 1

    def _record(self, raw):
        if not self.record:
            return
        with self._record_lock:
            with open(self.record, "ab") as f:
                f.write(raw + protocol.END_OF_SCRIPT.encode("ascii"))

    # --- sending -------------------------------------------------------------------------

    def send_script(self, data, conn=None, timeout=SEND_TIMEOUT):
        """Sends the script record `data` to the app and returns the bytes sent.

        Goes to `conn`, or to the most recently connected app. Waits up to `timeout` seconds
        for the bytes to be handed to the network.
        """
        if conn is None:
            admitted = [c for c in self.connections() if c.allowed]
            if not admitted:
                raise protocol.QuorinError(
                    "no app is connected to %s:%s; connect from Quorin first" % self.address)
            conn = admitted[-1]
        if not conn.allowed:
            raise protocol.QuorinError("%s is not admitted (not paired nor allowed); the script "
                                       "was not sent" % conn.label)
        payload = protocol.script_message(data)
        done = threading.Event()
        failure = []

        def work():
            try:
                with conn.send_lock:
                    conn.sock.sendall(payload)
            except OSError as e:
                failure.append(e)
            finally:
                done.set()
        # A separate thread, so that an app that stops reading cannot freeze Maya.
        threading.Thread(target=work, name="quorin_maya send", daemon=True).start()
        if not done.wait(timeout):
            raise protocol.QuorinError("sending to %s is still not done after %d s; the app is "
                                       "not reading" % (conn.label, timeout))
        if failure:
            raise protocol.QuorinError("sending to %s failed: %s"
                                       % (conn.label, _plain_error(failure[0])))
        self.runner.report("sent script %r (%d bytes) to %s"
                           % (data.get("name", ""), len(payload), conn.label))
        return payload


class _AddressLog(object):
    """When something happened per address, within a window; thread-safe and bounded."""

    PER_ADDRESS = 64  # the most times kept for one address

    def __init__(self, window):
        self.window = window
        self._times = {}
        self._lock = threading.Lock()

    def note(self, address):
        now = time.monotonic()
        with self._lock:
            if address not in self._times and len(self._times) >= ADDRESSES_KEPT:
                self._forget_before(now - self.window)
                if len(self._times) >= ADDRESSES_KEPT:
                    self._times.pop(next(iter(self._times)))
            self._times.setdefault(address, collections.deque(maxlen=self.PER_ADDRESS)).append(now)

    def count(self, address):
        """How many times `address` was noted within the window."""
        since = time.monotonic() - self.window
        with self._lock:
            times = self._times.get(address)
            if not times:
                return 0
            while times and times[0] < since:
                times.popleft()
            return len(times)

    def _forget_before(self, since):
        for address in [a for a, t in self._times.items() if not t or t[-1] < since]:
            del self._times[address]


def _kind_of(raw):
    """The kind word of a message, in lower case ("" when it has none)."""
    kind, _ = protocol.split_kind(protocol.decode(raw[:protocol.KIND_LIMIT + 64]))
    return (kind or "").strip().lower()


def _preview(text, limit=60):
    text = text.strip().replace("\n", " ")
    return repr(text if len(text) <= limit else text[:limit - 3] + "...")
