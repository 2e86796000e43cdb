"""maya.api.OpenMaya: the command output callbacks. Maya calls them with each text it
writes to the Script Editor; here maya.mel.eval calls them with the text of `mel.prints`."""

from .. import record

_callbacks = {}
_ids = [0]


def reset():
    _callbacks.clear()


def emit(text):
    """What Maya does when a command prints `text`."""
    for fn in list(_callbacks.values()):
        fn(text, MCommandMessage.kInfo)


class MCommandMessage(object):
    kInfo = 1

    @staticmethod
    def addCommandOutputCallback(fn, clientData=None):
        record("addCommandOutputCallback")
        _ids[0] += 1
        _callbacks[_ids[0]] = fn
        return _ids[0]


class MMessage(object):
    @staticmethod
    def removeCallback(callback):
        record("removeCallback", callback)
        del _callbacks[callback]


def callbacks():
    return len(_callbacks)
