"""Which devices may run scripts in this Maya.

A device is trusted when it proves that it holds the pairing secret this Maya side gave
it, never because of its address: addresses are shared (every program of this computer is
127.0.0.1) and easily copied. The artist answers once per new device: "Allow once" lets
that connection run scripts until it closes, "Always" pairs the device (a random secret,
kept here and by the app), "Deny" refuses the device and its address until Maya (or the
standalone server) exits. The paired devices are kept in a small JSON file, readable by
the artist only (0600 in a 0700 folder). Thread-safe: connection threads and Maya's main
thread share one store.
"""

import binascii
import hashlib
import hmac
import json
import os
import re
import stat
import threading
import time

ALLOW_ONCE = "once"
ALWAYS = "always"
DENY = "deny"

TRUST_FILE_NAME = "trusted_devices.json"
FORMAT_VERSION = 2

# A device names itself with 1 to 64 letters, digits or "-".
DEVICE_ID = re.compile(r"\A[A-Za-z0-9-]{1,64}\Z")


def random_hex(n_bytes):
    return binascii.hexlify(os.urandom(n_bytes)).decode("ascii")


def proof_of(secret, maya_id, device, nonce):
    """The proof that a device holds `secret`: HMAC-SHA256 over this Maya side's id, the
    device's id and the nonce of this connection, in lower-case hex. The secret itself
    never travels again after pairing, and a recorded proof is worth nothing on another
    connection."""
    message = ("quorin-proof\n%s\n%s\n%s" % (maya_id, device, nonce)).encode("utf-8")
    return hmac.new(secret.encode("utf-8"), message, hashlib.sha256).hexdigest()


def default_trust_file():
    """Where the paired devices are kept.

    $QUORIN_MAYA_HOME if set; inside Maya a quorin_maya folder in the user's Maya app dir;
    otherwise ~/.quorin_maya.
    """
    folder = os.environ.get("QUORIN_MAYA_HOME")
    if not folder:
        try:
            import maya.cmds as cmds
            folder = os.path.join(cmds.internalVar(userAppDir=True), "quorin_maya")
        except Exception:  # not inside Maya, or Maya not initialised yet
            folder = os.path.join(os.path.expanduser("~"), ".quorin_maya")
    return os.path.join(folder, TRUST_FILE_NAME)


def _owner_only(path, mode):
    """Takes group and other rights off an existing file or folder of ours."""
    try:
        current = stat.S_IMODE(os.stat(path).st_mode)
        if current & 0o077:
            os.chmod(path, mode)
    except OSError:
        pass


class TrustStore(object):
    def __init__(self, path=None, report=None):
        self.path = path or default_trust_file()
        self._report = report or (lambda line: None)
        self._lock = threading.Lock()
        self.maya_id = random_hex(16)
        self._devices = {}  # device id -> {"secret", "address", "paired"}
        self._denied_addresses = set()
        self._denied_devices = set()
        self._preapproved = {}  # address -> time.monotonic() until which one device may pair
        self._load()

    def _load(self):
        folder = os.path.dirname(self.path)
        if folder and os.path.isdir(folder):
            _owner_only(folder, 0o700)
        try:
            with open(self.path, "r") as f:
                data = json.load(f)
        except (IOError, OSError):
            return  # no file yet: no device is paired
        except ValueError as e:
            self._keep_aside(e)
            return
        _owner_only(self.path, 0o600)
        if isinstance(data, dict) and "always" in data and "devices" not in data:
            # An older version trusted addresses. An address proves nothing, so those
            # entries are not honoured: each device pairs on its next connection.
            self._report("%s lists devices by address (%s); devices are now trusted by a "
                         "pairing secret, so each of them is asked once more and then paired"
                         % (self.path, ", ".join(str(a) for a in data.get("always") or [])
                            or "none"))
            return
        devices = data.get("devices") if isinstance(data, dict) else None
        maya_id = data.get("maya") if isinstance(data, dict) else None
        if not isinstance(devices, dict) or not isinstance(maya_id, str) or not maya_id:
            self._keep_aside(ValueError("no \"maya\" id and \"devices\" table"))
            return
        self.maya_id = maya_id
        for device, entry in devices.items():
            if (DEVICE_ID.match(device) and isinstance(entry, dict)
                    and isinstance(entry.get("secret"), str) and entry["secret"]):
                self._devices[device] = dict(entry)

    def _keep_aside(self, error):
        # Keep the unreadable file for the artist to look at; start with nobody paired.
        bad = self.path + ".unreadable"
        try:
            os.replace(self.path, bad)
        except OSError:
            bad = self.path
        self._report("the list of trusted devices %s could not be read (%s); it was kept "
                     "as %s and every device will be asked again" % (self.path, error, bad))

    # --- questions -----------------------------------------------------------------------

    def verify(self, device, nonce, proof):
        """Whether `proof` shows that `device` holds the secret it was given here."""
        with self._lock:
            entry = self._devices.get(device)
            secret = entry["secret"] if entry else None
        if secret is None or not isinstance(proof, str):
            return False
        expected = proof_of(secret, self.maya_id, device, nonce).encode("ascii")
        # As bytes: compare_digest takes text of ASCII only, and a proof may hold any character.
        return hmac.compare_digest(expected, proof.lower().encode("utf-8", "replace"))

    def is_paired(self, device):
        with self._lock:
            return device in self._devices

    def denied(self, address=None, device=None):
        with self._lock:
            return address in self._denied_addresses or device in self._denied_devices

    def take_preapproval(self, address):
        """True once for `address` while a trust_device() for it holds."""
        with self._lock:
            until = self._preapproved.pop(address, None)
        return until is not None and time.monotonic() < until

    def paired(self):
        """[(device id, last address)] of the paired devices."""
        with self._lock:
            return sorted((d, e.get("address", "")) for d, e in self._devices.items())

    # --- changes -------------------------------------------------------------------------

    def pair(self, device, address):
        """Gives `device` a new secret, saved before this returns; returns the secret."""
        secret = random_hex(32)
        with self._lock:
            self._denied_devices.discard(device)
            self._denied_addresses.discard(address)
            previous = self._devices.get(device)
            self._devices[device] = {"secret": secret, "address": address,
                                     "paired": time.strftime("%Y-%m-%dT%H:%M:%SZ",
                                                             time.gmtime())}
            try:
                self._save()
            except (IOError, OSError):
                if previous is None:
                    del self._devices[device]
                else:
                    self._devices[device] = previous
                raise
        return secret

    def deny(self, address, device=None):
        """Refuses the address (and the device) until this store is dropped."""
        with self._lock:
            self._denied_addresses.add(address)
            if device:
                self._denied_devices.add(device)

    def preapprove(self, address, seconds):
        """The next unpaired device from `address` within `seconds` pairs without asking."""
        with self._lock:
            self._denied_addresses.discard(address)
            self._preapproved[address] = time.monotonic() + seconds

    def forget(self, name):
        """Unpairs the device with id `name`, or every device last seen at address `name`,
        and lifts a denial of it; returns how many paired devices were forgotten."""
        with self._lock:
            self._denied_addresses.discard(name)
            self._denied_devices.discard(name)
            self._preapproved.pop(name, None)
            gone = [d for d, e in self._devices.items() if name in (d, e.get("address"))]
            for device in gone:
                del self._devices[device]
            if gone:
                self._save()
            return len(gone)

    def _save(self):
        folder = os.path.dirname(self.path)
        if folder and not os.path.isdir(folder):
            os.makedirs(folder, 0o700)
        if folder:
            _owner_only(folder, 0o700)
        temp = self.path + ".tmp"
        try:
            os.unlink(temp)  # a leftover, perhaps with wider rights
        except OSError:
            pass
        flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | getattr(os, "O_NOFOLLOW", 0)
        fd = os.open(temp, flags, 0o600)
        try:
            with os.fdopen(fd, "w") as f:
                json.dump({"version": FORMAT_VERSION, "maya": self.maya_id,
                           "devices": self._devices}, f, indent=2, sort_keys=True)
        except BaseException:
            try:
                os.unlink(temp)
            except OSError:
                pass
            raise
        os.replace(temp, self.path)
