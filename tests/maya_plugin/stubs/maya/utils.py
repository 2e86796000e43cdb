"""maya.utils: the main thread is simulated by running the function at once."""

import threading

from . import record

main_thread_calls = []  # the thread each call came from


def reset():
    del main_thread_calls[:]


def executeInMainThreadWithResult(fn, *args, **kwargs):
    record("executeInMainThreadWithResult", fn)
    main_thread_calls.append(threading.current_thread().name)
    return fn(*args, **kwargs)


def executeDeferred(fn, *args, **kwargs):
    record("executeDeferred", fn)
    fn(*args, **kwargs)
