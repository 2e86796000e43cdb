"""maya.utils: the main thread is simulated by running the function at once."""

import threading

from . import record

main_thread_calls = []  # the thread each call came from
_inside = threading.local()


def inside_main():
    """Whether the caller runs inside executeInMainThreadWithResult."""
    return getattr(_inside, "depth", 0) > 0


def reset():
    del main_thread_calls[:]


def executeInMainThreadWithResult(fn, *args, **kwargs):
    record("executeInMainThreadWithResult", fn)
    main_thread_calls.append(threading.current_thread().name)
    _inside.depth = getattr(_inside, "depth", 0) + 1
    try:
        return fn(*args, **kwargs)
    finally:
        _inside.depth -= 1


def executeDeferred(fn, *args, **kwargs):
    record("executeDeferred", fn)
    fn(*args, **kwargs)
