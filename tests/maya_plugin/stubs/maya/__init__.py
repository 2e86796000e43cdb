"""A stand-in for Maya's Python package, for the plugin's tests (Maya cannot run here).

Only what quorin_maya calls exists. Every call is recorded in `calls` as (name, args,
kwargs); tests set the answers (dialog buttons, existing MEL commands, the Script Editor's
state) and call reset() between cases.
"""

import threading

calls = []
_lock = threading.Lock()


def record(name, *args, **kwargs):
    with _lock:
        calls.append((name, args, kwargs))


def calls_named(name):
    with _lock:
        return [c for c in calls if c[0] == name]


def reset():
    from . import cmds, mel, utils
    from .api import OpenMaya
    with _lock:
        del calls[:]
    OpenMaya.reset()
    cmds.reset()
    mel.reset()
    utils.reset()
