"""What a received message does: the runner inside Maya and the one outside it.

A runner executes one message of a known kind (python, mel, short), asks the artist about
unknown devices and writes every outcome. MayaRunner does all of that on Maya's main
thread, so output lands in the Script Editor and scripts may touch the scene; connection
threads call it and wait for the result. Each python or MEL script is one undo chunk in
Maya, so one undo takes back the whole run, closed whether the script ran through or not.
StandaloneRunner runs python in this interpreter (one script at a time) and prints what mel
and short commands would do. Every run answers its outcome: the Failure (the error's
message and traceback) when it did not go through, and the last lines it printed; the
command server tells both to an app that asked for results.
"""

import collections
import contextlib
import itertools
import linecache
import sys
import threading
import traceback

from . import trust
from .output import OutputTail, maya_command_output, python_streams

PREFIX = "quorin_maya: "

# The window each short command opens, as MEL commands to try in order: the first one that
# exists in this Maya version is run.
WINDOWS = {
    "Outliner": ("OutlinerWindow",),
    "GraphEditor": ("GraphEditor",),
    "Hypershade": ("HypershadeWindow",),
    "NodeEditor": ("NodeEditorWindow",),
    "DopeSheet": ("DopeSheetEditor",),
    "TraxEditor": ("CharacterAnimationEditor",),
    "ModelingToolkit": ("showModelingToolkit", "ModelingToolkit", "ToggleModelingToolkit"),
    "ScriptEditor": ("ScriptEditor",),
    "RenderSettings": ("unifiedRenderGlobalsWindow",),
}

PROMPT_BUTTONS = ("Allow once", "Always", "Deny")


def window_word(word):
    """The WINDOWS key a short command names (case and blanks do not matter), or None."""
    word = word.strip()
    if word in WINDOWS:
        return word
    for key in WINDOWS:
        if key.lower() == word.lower():
            return key
    return None


# Why a run did not go through: `message` is one line ("NameError: name 'x' is not
# defined"), `traceback` the whole text ("" when there is none, as for an unknown kind).
Failure = collections.namedtuple("Failure", "message traceback")

# What one message did: `failure` is None when it went through, else its Failure; `output`
# the OutputTail of what it printed.
Outcome = collections.namedtuple("Outcome", "failure output")


def error_line(error):
    """The one-line message of an exception, as the last line of its traceback says it."""
    return "".join(traceback.format_exception_only(type(error), error)).strip().splitlines()[-1]


def script_traceback(error):
    """The traceback of an error raised by a script, without this package's own frames."""
    tb = error.__traceback__
    # The innermost frames of this module (the exec call) come first; skip them.
    while tb is not None and tb.tb_frame.f_globals.get("__name__") == __name__:
        tb = tb.tb_next
    return "".join(traceback.format_exception(type(error), error, tb)).rstrip()


_script_numbers = itertools.count(1)


def run_python_source(command, origin, namespace, output=None):
    """Runs a python script: None when it ran through, else its Failure, whose traceback
    shows the lines of the script. What it prints is also kept in `output` (an OutputTail)."""
    filename = "<quorin script %d from %s>" % (next(_script_numbers), origin)
    linecache.cache[filename] = (len(command), None, command.splitlines(True), filename)
    try:
        with python_streams(output):
            exec(compile(command, filename, "exec"), namespace)
    except BaseException as e:  # the script's own failure, SystemExit included
        return Failure(error_line(e), script_traceback(e))
    finally:
        linecache.cache.pop(filename, None)
    return None


def describe(command, limit=60):
    first = command.strip().splitlines()[0] if command.strip() else ""
    if len(first) > limit:
        first = first[:limit - 3] + "..."
    return "%d characters: %s" % (len(command), first)


class Runner(object):
    """Shared routing of a message by its kind. Every method that runs something answers
    None when it went through, or its Failure; execute() answers the Outcome."""

    def execute(self, kind, command, origin):
        output = OutputTail()
        return Outcome(self._route(kind, command, origin, output), output)

    def _route(self, kind, command, origin, output):
        name = kind.strip().lower()
        if name == "python":
            return self.run_python(command, origin, output)
        if name == "mel":
            return self.run_mel(command, origin, output)
        if name == "short":
            return self.open_window(command, origin)
        self.report("a message of unknown kind %r from %s was not run (%s)"
                    % (kind, origin, describe(command)), error=True)
        return Failure("this Maya side does not know scripts of kind %r; nothing was run"
                       % kind, "")

    def watch_selection(self, changed):
        """Calls `changed` (from any thread) whenever the selection changes; answers what
        unwatch_selection() takes, or None where there is no selection to follow."""
        return None

    def unwatch_selection(self, job):
        pass

    def unknown_window(self, word, origin):
        self.report("unknown short command %r from %s; known: %s"
                    % (word, origin, ", ".join(sorted(WINDOWS))), error=True)
        return Failure("there is no Maya window called %r; known: %s"
                       % (word, ", ".join(sorted(WINDOWS))), "")


class MayaRunner(Runner):
    """Runs messages inside Maya, always on its main thread."""

    def __init__(self, namespace=None, out=None, err=None):
        import maya.cmds
        import maya.mel
        import maya.utils
        self._cmds = maya.cmds
        self._mel = maya.mel
        self._utils = maya.utils
        if namespace is None:
            # Scripts share the Script Editor's namespace, as if typed there.
            import __main__
            namespace = __main__.__dict__
        self.namespace = namespace
        self._out = out
        self._err = err

    def on_main(self, fn):
        return self._utils.executeInMainThreadWithResult(fn)

    def _print(self, text, error):
        stream = (self._err or sys.stderr) if error else (self._out or sys.stdout)
        stream.write(text + "\n")

    def report(self, line, error=False):
        text = PREFIX + line
        self.on_main(lambda: self._print(text, error))

    @contextlib.contextmanager
    def undo_chunk(self, origin):
        """One undo chunk around a run: a single undo takes back everything it did. It is
        closed whether the script ran through or failed."""
        self._cmds.undoInfo(openChunk=True, chunkName="Quorin script from %s" % origin)
        try:
            yield
        finally:
            self._cmds.undoInfo(closeChunk=True)

    def run_python(self, command, origin, output=None):
        def job():
            with self.undo_chunk(origin):
                failure = run_python_source(command, origin, self.namespace, output)
            if failure is not None:
                self._print(PREFIX + "python script from %s failed:\n%s"
                            % (origin, failure.traceback), True)
                return failure
            self._print(PREFIX + "ran python script from %s (%s)" % (origin, describe(command)),
                        False)
            return None
        return self.on_main(job)

    def run_mel(self, command, origin, output=None):
        def job():
            try:
                with self.undo_chunk(origin), maya_command_output(output):
                    result = self._mel.eval(command)
            except BaseException as e:
                self._print(PREFIX + "mel script from %s failed:\n%s"
                            % (origin, script_traceback(e)), True)
                return Failure(error_line(e), script_traceback(e))
            shown = "" if result in (None, "") else ", result: %r" % (result,)
            self._print(PREFIX + "ran mel script from %s (%s)%s"
                        % (origin, describe(command), shown), False)
            return None
        return self.on_main(job)

    def open_window(self, word, origin):
        key = window_word(word)
        if key is None:
            return self.unknown_window(word, origin)

        def job():
            try:
                for candidate in WINDOWS[key]:
                    if self._mel.eval('exists "%s"' % candidate):
                        self._mel.eval(candidate)
                        self._print(PREFIX + "opened %s (%s) for %s" % (key, candidate, origin),
                                    False)
                        return None
                self._print(PREFIX + "cannot open %s for %s: this Maya has none of %s"
                            % (key, origin, ", ".join(WINDOWS[key])), True)
                return Failure("this Maya cannot open %s (it has none of %s)"
                               % (key, ", ".join(WINDOWS[key])), "")
            except BaseException as e:
                self._print(PREFIX + "opening %s for %s failed:\n%s"
                            % (key, origin, script_traceback(e)), True)
                return Failure(error_line(e), script_traceback(e))
        return self.on_main(job)

    def scene(self):
        """The scene's objects and selection, read on the main thread."""
        from . import scene
        return self.on_main(lambda: scene.collect(self._cmds))

    def watch_selection(self, changed):
        """A script job on Maya's SelectionChanged event for the life of the server."""
        return self.on_main(lambda: self._cmds.scriptJob(event=["SelectionChanged", changed],
                                                         protected=True))

    def unwatch_selection(self, job):
        def job_kill():
            if self._cmds.scriptJob(exists=job):
                self._cmds.scriptJob(kill=job, force=True)
        self.on_main(job_kill)

    def ask(self, address):
        """Asks the artist in a dialog whether `address` may run scripts."""
        def job():
            if self._cmds.about(batch=True):
                self._print(PREFIX + "the device at %s asks to run scripts, but Maya runs "
                            "without a window and cannot ask you, so it was refused. To pair "
                            "it without asking, run quorin_maya.trust_device(%r) and connect "
                            "it again." % (address, address), True)
                return PROMPT_BUTTONS[2]
            return self._cmds.confirmDialog(
                title="Quorin",
                message=("The device at %s wants to run scripts in this Maya.\n\n"
                         "Allow it only if it is your own device running Quorin.\n"
                         "Always pairs it: it connects without asking from now on."
                         % address),
                button=list(PROMPT_BUTTONS),
                defaultButton=PROMPT_BUTTONS[2],
                cancelButton=PROMPT_BUTTONS[2],
                dismissString=PROMPT_BUTTONS[2])
        return answer_of(self.on_main(job))


def answer_of(button):
    return {PROMPT_BUTTONS[0]: trust.ALLOW_ONCE, PROMPT_BUTTONS[1]: trust.ALWAYS}.get(
        button, trust.DENY)


class StandaloneRunner(Runner):
    """Runs python messages in this interpreter and prints the rest."""

    def __init__(self, out=None, err=None, stdin=None, allow_all=False, answer=None,
                 fixed_scene=None):
        self.namespace = {"__name__": "__quorin__"}
        self.fixed_scene = fixed_scene  # the scene.Scene the app is shown (--scene FILE)
        self._out = out
        self._err = err
        self._stdin = stdin
        self.allow_all = allow_all
        self.answer = answer  # ALLOW_ONCE, ALWAYS or DENY: answers every question unasked
        self._lock = threading.RLock()  # one script or prompt at a time, as on a main thread

    def _print(self, text, error):
        stream = (self._err or sys.stderr) if error else (self._out or sys.stdout)
        with self._lock:
            stream.write(text + "\n")
            stream.flush()

    def report(self, line, error=False):
        self._print(PREFIX + line, error)

    def run_python(self, command, origin, output=None):
        with self._lock:
            failure = run_python_source(command, origin, self.namespace, output)
            (self._out or sys.stdout).flush()
            if failure is not None:
                self.report("python script from %s failed:\n%s" % (origin, failure.traceback),
                            error=True)
                return failure
            self.report("ran python script from %s (%s)" % (origin, describe(command)))
            return None

    def run_mel(self, command, origin, output=None):
        self.report("mel script from %s, not run outside Maya:\n%s" % (origin, command))
        return Failure("MEL runs only inside Maya; this stand-in printed the script instead", "")

    def open_window(self, word, origin):
        key = window_word(word)
        if key is None:
            return self.unknown_window(word, origin)
        self.report("short command from %s: would open %s (%s)" % (origin, key, WINDOWS[key][0]))
        return None

    def scene(self):
        if self.fixed_scene is None:
            return Failure("there is no scene outside Maya; start the stand-in with --scene "
                           "FILE to show one", "")
        return self.fixed_scene

    def can_ask(self):
        stdin = self._stdin or sys.stdin
        return self.answer is not None or (stdin is not None and stdin.isatty())

    def ask(self, address):
        """Asks on the terminal (or answers as told); without a terminal the device is
        refused, and said so."""
        stdin = self._stdin or sys.stdin
        with self._lock:
            if self.answer is not None:
                self.report("the device at %s asks to run scripts; answered %r as told by "
                            "--approve" % (address, self.answer))
                return self.answer
            if stdin is None or not stdin.isatty():
                self.report("the device at %s asks to run scripts, but there is no terminal "
                            "to ask you, so it was refused. Start with --approve always to "
                            "pair the devices of this computer without asking, or run in a "
                            "terminal to answer yourself." % address, error=True)
                return trust.DENY
            out = self._out or sys.stdout
            while True:
                out.write(PREFIX + "the device at %s wants to run scripts here. "
                          "Allow [o]nce, [a]lways or [d]eny? " % address)
                out.flush()
                line = stdin.readline()
                if not line:
                    return trust.DENY
                choice = line.strip().lower()[:1]
                if choice in ("o", "a", "d"):
                    return {"o": trust.ALLOW_ONCE, "a": trust.ALWAYS, "d": trust.DENY}[choice]
