"""The command server: accepts the app's TCP connections and runs what they send.

One thread accepts connections; each connection has its own thread that reads messages
up to the end marker and hands them to the runner, which runs them on Maya's main thread.
A connection stays open for any number of messages, and the app may connect again at any
time. Scripts go back to the app over the connection it opened. start(), stop() and
send_script() may be called from any thread, Maya's main thread included.
"""

import socket
import sys
import threading
import traceback

from . import protocol
from . import trust

DEFAULT_HOST = "127.0.0.1"
DEFAULT_PORT = 8888
MAX_CONNECTIONS = 16  # each may buffer up to the message limit
RECEIVE_CHUNK = 1 << 20
SEND_TIMEOUT = 60.0


class Connection(object):
    def __init__(self, sock, peer, limit):
        self.sock = sock
        self.address = peer[0]
        self.label = "%s:%s" % (peer[0], peer[1])
        self.reader = protocol.MessageReader(limit)
        self.allowed = False  # "Allow once" or a trusted device: this connection may run
        self.refused = False
        self.open = True
        self.send_lock = threading.Lock()
        self.thread = None

    def close(self):
        self.open = False
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        try:
            self.sock.close()
        except OSError:
            pass


class CommandServer(object):
    def __init__(self, runner, host=DEFAULT_HOST, port=DEFAULT_PORT, trust_store=None,
                 message_limit=protocol.DEFAULT_MESSAGE_LIMIT, allow_all=False, record=None,
                 max_connections=MAX_CONNECTIONS):
        self.runner = runner
        self.host = host
        self.port = port
        self.trust = trust_store if trust_store is not None else trust.TrustStore(
            report=lambda line: runner.report(line, error=True))
        self.message_limit = message_limit
        self.allow_all = allow_all
        self.record = record  # a file path: every received message is appended, raw
        self.max_connections = max_connections
        self.on_connect = None  # called with each new Connection, on its thread
        self._listener = None
        self._accept_thread = None
        self._connections = []
        self._lock = threading.Lock()
        self._ask_lock = threading.Lock()
        self._record_lock = threading.Lock()
        self._stopping = threading.Event()
        self.handled = 0  # messages handled so far, for tests and status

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
            listener.listen(8)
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
                continue
            sock.settimeout(None)
            conn = Connection(sock, peer, self.message_limit)
            with self._lock:
                self._connections = [c for c in self._connections if c.open]
                crowded = len(self._connections) >= self.max_connections
                if not crowded:
                    self._connections.append(conn)
            if crowded:
                self.runner.report("refused %s: already %d connections open"
                                   % (conn.label, self.max_connections), error=True)
                conn.close()
                continue
            if not self.allow_all and self.trust.status(conn.address) == trust.DENIED:
                self.runner.report("refused %s: this device was denied" % conn.label, error=True)
                conn.close()
                continue
            conn.thread = threading.Thread(target=self._serve, args=(conn,),
                                           name="quorin_maya " + conn.label, daemon=True)
            conn.thread.start()

    def _serve(self, conn):
        self.runner.report("%s connected" % conn.label)
        if self.on_connect is not None:
            try:
                self.on_connect(conn)
            except Exception:
                self.runner.report("after %s connected:\n%s"
                                   % (conn.label, traceback.format_exc().rstrip()), error=True)
        try:
            while conn.open and not conn.refused:
                try:
                    data = conn.sock.recv(RECEIVE_CHUNK)
                except OSError as e:
                    if conn.open and not self._stopping.is_set():
                        self.runner.report("connection %s failed: %s" % (conn.label, e),
                                           error=True)
                    break
                if not data:
                    break
                for event, value in conn.reader.feed(data):
                    if conn.refused:
                        break
                    if event == "dropped":
                        self.runner.report(
                            "dropped a message from %s: longer than %d bytes; the next "
                            "message is read as usual" % (conn.label, self.message_limit),
                            error=True)
                    else:
                        self._handle(conn, value)
        finally:
            unfinished = conn.reader.buffered
            conn.close()
            if unfinished:
                self.runner.report("%s closed in the middle of a message; its %d bytes were "
                                   "not run" % (conn.label, unfinished), error=True)
            self.runner.report("%s disconnected" % conn.label)

    def _handle(self, conn, raw):
        try:
            self._record(raw)
            if not self.permit(conn):
                conn.refused = True
                self.runner.report("did not run a message from %s: the device was denied; "
                                   "closing the connection" % conn.label, error=True)
                return
            kind, command = protocol.split_kind(protocol.decode(raw))
            if kind is None:
                self.runner.report("a message from %s has no %s, so it has no kind; not run (%s)"
                                   % (conn.label, protocol.SCRIPT_TYPE_SEPARATOR,
                                      _preview(command)), error=True)
                return
            self.runner.execute(kind, command, conn.label)
        except Exception:
            # Whatever went wrong, the connection keeps serving.
            self.runner.report("handling a message from %s failed:\n%s"
                               % (conn.label, traceback.format_exc().rstrip()), error=True)
        finally:
            with self._lock:
                self.handled += 1

    def _record(self, raw):
        if not self.record:
            return
        with self._record_lock:
            with open(self.record, "ab") as f:
                f.write(raw + protocol.END_OF_SCRIPT.encode("ascii"))

    def permit(self, conn):
        """Whether `conn` may run scripts or receive them; asks the artist the first time."""
        if self.allow_all or conn.allowed:
            return True
        with self._ask_lock:  # one dialog at a time; a second connection waits for the answer
            status = self.trust.status(conn.address)
            if status == trust.TRUSTED:
                conn.allowed = True
                return True
            if status == trust.DENIED:
                return False
            answer = self.runner.ask(conn.address)
            try:
                self.trust.remember(conn.address, answer)
            except (IOError, OSError) as e:
                self.runner.report("could not save %s as trusted in %s (%s); it is allowed "
                                   "for this connection only" % (conn.address, self.trust.path, e),
                                   error=True)
            if answer == trust.DENY:
                self.runner.report("denied %s until this session ends" % conn.address,
                                   error=True)
                return False
            self.runner.report("allowed %s %s" % (
                conn.address,
                "from now on" if answer == trust.ALWAYS else "for this connection"))
            conn.allowed = True
            return True

    # --- sending -------------------------------------------------------------------------

    def send_script(self, data, conn=None, timeout=SEND_TIMEOUT):
        """Sends the script record `data` to the app and returns the bytes sent.

        Goes to `conn`, or to the most recently connected app. Waits up to `timeout` seconds
        for the bytes to be handed to the network.
        """
        if conn is None:
            open_connections = self.connections()
            if not open_connections:
                raise protocol.QuorinError(
                    "no app is connected to %s:%s; connect from Quorin first" % self.address)
            conn = open_connections[-1]
        if not self.permit(conn):
            raise protocol.QuorinError("%s was denied; the script was not sent" % conn.label)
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
            raise protocol.QuorinError("sending to %s failed: %s" % (conn.label, failure[0]))
        self.runner.report("sent script %r (%d bytes) to %s"
                           % (data.get("name", ""), len(payload), conn.label))
        return payload


def _preview(text, limit=60):
    text = text.strip().replace("\n", " ")
    return repr(text if len(text) <= limit else text[:limit - 3] + "...")
