"""maya.mel: eval() records the command. `exists "X"` answers from `commands`; a command
that is a key of `prints` writes its text to the Script Editor (the command output
callbacks); one that is a key of `results` returns its value or raises it when it is an
exception; the Script Editor globals answer from `globals_`."""

from . import record

commands = set()
prints = {}
results = {}
globals_ = {}


def reset():
    commands.clear()
    commands.update({"OutlinerWindow", "GraphEditor", "HypershadeWindow", "NodeEditorWindow",
                     "DopeSheetEditor", "CharacterAnimationEditor", "ModelingToolkit",
                     "ScriptEditor", "unifiedRenderGlobalsWindow"})
    prints.clear()
    results.clear()
    globals_.clear()


reset()


def eval(command):  # noqa: A001 - the name Maya gives it
    from .utils import inside_main
    record("mel.eval", command, on_main=inside_main())
    if command.startswith('exists "') and command.endswith('"'):
        return 1 if command[8:-1] in commands else 0
    for name, value in globals_.items():
        if command.endswith("= $%s;" % name):
            return value
    if command in prints:
        from .api import OpenMaya
        OpenMaya.emit(prints[command])
    if command in results:
        value = results[command]
        if isinstance(value, BaseException):
            raise value
        return value
    return None
