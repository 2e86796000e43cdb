"""Quorin's command server for Maya.

In Maya (userSetup.py or a shelf button):

    import quorin_maya
    quorin_maya.start(port=8888, host="127.0.0.1")   # "0.0.0.0" for other computers
    quorin_maya.send_script_editor()                  # send the Script Editor's script
    quorin_maya.stop()

Outside Maya: python3 -m quorin_maya --standalone (see --help).

The public functions are meant for Maya's main thread (shelf buttons, the Script Editor)
but are safe from any thread. Errors the artist can act on are raised as QuorinError.
"""

import os
import threading

from . import protocol
from . import trust
from .protocol import END_OF_SCRIPT, SCRIPT_TYPE_SEPARATOR, QuorinError

__all__ = [
    "start", "stop", "toggle", "is_running", "server", "send_script", "send_file",
    "send_script_editor", "trust_device", "forget_device", "paired_devices",
    "allow_new_devices", "QuorinError",
    "END_OF_SCRIPT", "SCRIPT_TYPE_SEPARATOR",
]

_lock = threading.RLock()
_server = None
_trust = None  # kept across stop() and start(), so "Deny" holds for the whole session
_DEFAULT_NEW_DEVICES = "local"

LANGUAGES_BY_EXTENSION = {".py": "python", ".mel": "mel"}


def _runner():
    from .runners import MayaRunner, StandaloneRunner
    try:
        return MayaRunner()
    except ImportError:
        return StandaloneRunner()


def _trust_store(runner, trust_file):
    global _trust
    if _trust is None or (trust_file and _trust.path != trust_file):
        _trust = trust.TrustStore(trust_file, report=lambda line: runner.report(line, error=True))
    return _trust


def start(port=8888, host="127.0.0.1", trust_file=None,
          message_limit=protocol.DEFAULT_MESSAGE_LIMIT, runner=None,
          new_devices=_DEFAULT_NEW_DEVICES):
    """Starts listening for the Quorin app on host:port and returns the server.

    `new_devices` says who may ask to be admitted without a pairing secret: "local"
    (programs of this computer, the default), "any" address, or "none". A device on the
    network pairs after allow_new_devices(). Already running on the same address: nothing
    changes. On another address: the old server stops first.
    """
    global _server
    from .commandserver import CommandServer
    with _lock:
        if _server is not None and _server.running:
            if _server.host == host and port in (0, _server.port):
                _server.runner.report("already listening on %s:%s" % _server.address)
                return _server
            _server.stop()
        runner = runner or _runner()
        server = CommandServer(runner, host=host, port=port,
                               trust_store=_trust_store(runner, trust_file),
                               message_limit=message_limit, new_devices=new_devices)
        server.start()
        _server = server
        return server


def stop():
    """Stops the server and closes every connection."""
    global _server
    with _lock:
        if _server is not None:
            _server.stop()
            _server = None


def is_running():
    with _lock:
        return _server is not None and _server.running


def toggle(port=8888, host="127.0.0.1"):
    """Starts the server when it is stopped, stops it when it runs (for one shelf button)."""
    with _lock:
        if is_running():
            stop()
            return None
        return start(port=port, host=host)


def server():
    """The running server, or None."""
    with _lock:
        return _server if is_running() else None


def _running_server():
    s = server()
    if s is None:
        raise QuorinError("the Quorin server is not running; start it with quorin_maya.start()")
    return s


def send_script(name, command, language="python", icon_path=None, description="",
                software="Autodesk Maya"):
    """Sends a script to the connected Quorin app, which offers to add it to the library.

    `icon_path` names a PNG file (optional). Returns the bytes sent.
    """
    if not name or not name.strip():
        raise QuorinError("the script needs a name")
    data = protocol.script_data(name.strip(), command, language=language,
                                icon=protocol.icon_base64(icon_path), software=software,
                                description=description)
    return _running_server().send_script(data)


def send_file(path, name=None, language=None, icon_path=None, description="",
              software="Autodesk Maya"):
    """Sends the script file at `path`; name and language default from the file name."""
    try:
        with open(path, "rb") as f:
            command = protocol.decode(f.read())
    except (IOError, OSError) as e:
        raise QuorinError("cannot read the script %s: %s" % (path, e))
    base, extension = os.path.splitext(os.path.basename(path))
    language = language or LANGUAGES_BY_EXTENSION.get(extension.lower(), "python")
    return send_script(name or base, command, language=language, icon_path=icon_path,
                       description=description, software=software)


def script_editor_script():
    """(text, language) of the Script Editor's current tab: the selection if there is one.

    Must run on Maya's main thread.
    """
    import maya.cmds as cmds
    import maya.mel as mel
    try:
        tabs = mel.eval("$quorinTabs = $gCommandExecuterTabs;")
        executers = mel.eval("$quorinExecuters = $gCommandExecuter;")
        index = cmds.tabLayout(tabs, query=True, selectTabIndex=True)
        executer = executers[index - 1]
        text = cmds.cmdScrollFieldExecuter(executer, query=True, selectedText=True) or ""
        if not text.strip():
            text = cmds.cmdScrollFieldExecuter(executer, query=True, text=True) or ""
        language = cmds.cmdScrollFieldExecuter(executer, query=True, sourceType=True) or "python"
    except Exception as e:
        raise QuorinError("cannot read the Script Editor (open it and pick a tab first): %s" % e)
    if not text.strip():
        raise QuorinError("the Script Editor's current tab is empty")
    return text, language.lower()


def send_script_editor(name=None, icon_path=None, description=""):
    """Sends the Script Editor's current script (or its selection) to the Quorin app.

    Without a name, a dialog asks for one. Returns the bytes sent, or None when the dialog
    was cancelled.
    """
    import maya.cmds as cmds
    _running_server()  # say so before asking anything
    text, language = script_editor_script()
    if name is None:
        answer = cmds.promptDialog(title="Send to Quorin", message="Script name:",
                                   button=["Send", "Cancel"], defaultButton="Send",
                                   cancelButton="Cancel", dismissString="Cancel")
        if answer != "Send":
            return None
        name = cmds.promptDialog(query=True, text=True)
    return send_script(name, text, language=language, icon_path=icon_path,
                       description=description)


def allow_new_devices(minutes=5):
    """For the next `minutes`, a device without a pairing secret may ask from any address
    (an app on another computer of the network); the artist still answers each one."""
    _running_server().allow_new_devices(minutes * 60.0)
    _running_server().runner.report("for %g minutes, new devices from any address may ask to "
                                    "pair" % minutes)


def trust_device(address, trust_file=None, minutes=10):
    """The next device from `address` that has no pairing secret is paired without asking,
    if it connects within `minutes` (for Maya without a window, which cannot ask)."""
    with _lock:
        runner = _server.runner if _server is not None else _runner()
        _trust_store(runner, trust_file).preapprove(address, minutes * 60.0)


def forget_device(device_or_address, trust_file=None):
    """Unpairs a device (by its id, or every device last seen at an address) and lifts a
    "Deny"; it is asked about again. Returns how many paired devices were forgotten."""
    with _lock:
        runner = _server.runner if _server is not None else _runner()
        return _trust_store(runner, trust_file).forget(device_or_address)


def paired_devices(trust_file=None):
    """[(device id, last address)] of the paired devices."""
    with _lock:
        runner = _server.runner if _server is not None else _runner()
        return _trust_store(runner, trust_file).paired()
