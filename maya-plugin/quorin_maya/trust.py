"""Which devices may run scripts in this Maya.

A device is known by its IP address. The artist answers once per unknown device:
"Allow once" lets that connection run scripts until it closes, "Always" is written to a
small JSON file and holds in later sessions, "Deny" refuses the device until Maya (or the
standalone server) exits. Thread-safe: connection threads and Maya's main thread share one
store.
"""

import json
import os
import threading

ALLOW_ONCE = "once"
ALWAYS = "always"
DENY = "deny"

TRUSTED = "trusted"
DENIED = "denied"

TRUST_FILE_NAME = "trusted_devices.json"


def default_trust_file():
    """Where "Always" answers are kept.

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


class TrustStore(object):
    def __init__(self, path=None, report=None):
        self.path = path or default_trust_file()
        self._report = report or (lambda line: None)
        self._lock = threading.Lock()
        self._always = set()
        self._denied = set()
        self._load()

    def _load(self):
        try:
            with open(self.path, "r") as f:
                data = json.load(f)
            devices = data.get("always", []) if isinstance(data, dict) else None
            if not isinstance(devices, list):
                raise ValueError("no list of devices under \"always\"")
            self._always = set(str(d) for d in devices)
        except (IOError, OSError):
            pass  # no file yet: no device is trusted
        except ValueError as e:
            # Keep the unreadable file for the artist to look at; start with nobody trusted.
            bad = self.path + ".unreadable"
            try:
                os.replace(self.path, bad)
            except OSError:
                bad = self.path
            self._report("the list of trusted devices %s could not be read (%s); it was kept "
                         "as %s and every device will be asked again" % (self.path, e, bad))

    def status(self, address):
        """TRUSTED, DENIED or None for a device not asked about yet."""
        with self._lock:
            if address in self._always:
                return TRUSTED
            if address in self._denied:
                return DENIED
            return None

    def remember(self, address, answer):
        """Records the artist's answer; ALWAYS is saved before this returns."""
        with self._lock:
            if answer == ALWAYS:
                self._denied.discard(address)
                self._always.add(address)
                self._save()
            elif answer == DENY:
                self._denied.add(address)

    def forget(self, address):
        """The device is asked about again on its next message."""
        with self._lock:
            self._denied.discard(address)
            if address in self._always:
                self._always.discard(address)
                self._save()

    def trusted(self):
        with self._lock:
            return sorted(self._always)

    def _save(self):
        folder = os.path.dirname(self.path)
        if folder and not os.path.isdir(folder):
            os.makedirs(folder)
        temp = self.path + ".tmp"
        with open(temp, "w") as f:
            json.dump({"always": sorted(self._always)}, f, indent=2)
        os.replace(temp, self.path)
