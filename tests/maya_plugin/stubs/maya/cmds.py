"""maya.cmds: dialogs answer from queues; the Script Editor is a dict of executers."""

import os
import tempfile

from . import record

confirm_answers = []  # buttons confirmDialog returns, in order; "Deny" when empty
prompt_answers = []   # (button, text) pairs promptDialog returns
batch = False
app_dir = os.path.join(tempfile.gettempdir(), "quorin_maya_stub_app_dir")
selected_tab = 1
executers = {}  # executer name -> {"text":..., "selectedText":..., "sourceType":...}
_prompt_text = [""]


nodes = {}  # transform's long name -> (shape type or None, [xmin, ymin, zmin, xmax, ymax, zmax])
selection = []  # long names, as ls(selection=True) answers them
script_jobs = {}  # id -> the SelectionChanged callback


def reset():
    global batch, selected_tab
    nodes.clear()
    del selection[:]
    script_jobs.clear()
    del confirm_answers[:]
    del prompt_answers[:]
    batch = False
    selected_tab = 1
    executers.clear()
    _prompt_text[0] = ""
    del icon_answers[:]
    shelves.clear()
    del warnings[:]


def undoInfo(**kwargs):
    from .utils import inside_main
    record("undoInfo", on_main=inside_main(), **kwargs)


def confirmDialog(**kwargs):
    record("confirmDialog", **kwargs)
    return confirm_answers.pop(0) if confirm_answers else kwargs.get("dismissString", "Deny")


def promptDialog(query=False, text=False, **kwargs):
    record("promptDialog", query=query, text=text, **kwargs)
    if query:
        return _prompt_text[0]
    button, answer = prompt_answers.pop(0) if prompt_answers else ("Cancel", "")
    _prompt_text[0] = answer
    return button


def about(batch=False, **kwargs):
    record("about", batch=batch, **kwargs)
    return globals()["batch"] if batch else None


def internalVar(userAppDir=False, **kwargs):
    record("internalVar", userAppDir=userAppDir, **kwargs)
    return app_dir + os.sep


def tabLayout(name, query=False, selectTabIndex=False, **kwargs):
    record("tabLayout", name, query=query, selectTabIndex=selectTabIndex, **kwargs)
    if name != "scriptEditorTabs":
        raise RuntimeError("Object '%s' not found." % name)
    return selected_tab


def cmdScrollFieldExecuter(name, query=False, **kwargs):
    record("cmdScrollFieldExecuter", name, query=query, **kwargs)
    if name not in executers:
        raise RuntimeError("Object '%s' not found." % name)
    for key in ("selectedText", "text", "sourceType"):
        if kwargs.get(key):
            return executers[name].get(key, "")
    return None


icon_answers = []  # lists fileDialog2 returns, in order; None (cancelled) when empty
shelves = {}  # shelf name -> list of button dicts
warnings = []


def fileDialog2(**kwargs):
    record("fileDialog2", **kwargs)
    return icon_answers.pop(0) if icon_answers else None


def warning(text):
    record("warning", text)
    warnings.append(text)


def shelfLayout(name, exists=False, query=False, childArray=False, parent=None, **kwargs):
    record("shelfLayout", name, exists=exists, query=query, parent=parent, **kwargs)
    if exists:
        return name in shelves
    if query and childArray:
        return ["%s|button%d" % (name, i) for i in range(len(shelves.get(name, [])))]
    shelves.setdefault(name, [])
    return name


def shelfButton(name=None, query=False, exists=False, label=False, parent=None, **kwargs):
    record("shelfButton", name, query=query, parent=parent, **kwargs)
    if query:
        shelf, _, index = name.partition("|button")
        buttons = shelves.get(shelf, [])
        found = index.isdigit() and int(index) < len(buttons)
        if exists:
            return found
        return buttons[int(index)]["label"] if label and found else None
    shelves.setdefault(parent, []).append(dict(kwargs, label=label))
    return "%s|button%d" % (parent, len(shelves[parent]) - 1)


def deleteUI(name):
    record("deleteUI", name)
    shelf, _, index = name.partition("|button")
    shelves[shelf][int(index)] = None
    shelves[shelf] = [b for b in shelves[shelf] if b is not None]


def ls(type=None, long=False, selection=False, **kwargs):  # noqa: A002 - Maya's names
    record("ls", type=type, long=long, selection=selection, **kwargs)
    if selection:
        return list(globals()["selection"])
    if type == "transform":
        return sorted(nodes)
    return []


def listRelatives(name, shapes=False, fullPath=False, **kwargs):
    record("listRelatives", name, shapes=shapes, fullPath=fullPath, **kwargs)
    shape = nodes[name][0]
    return [name + "|" + name.rsplit("|", 1)[-1] + "Shape"] if shape else None


def nodeType(name):
    record("nodeType", name)
    return nodes[name.rsplit("|", 1)[0]][0]


def exactWorldBoundingBox(name):
    record("exactWorldBoundingBox", name)
    return list(nodes[name][1])


def select(names=None, replace=False, clear=False, **kwargs):
    """Selects as Maya does, and says so on standard output (which a run's result carries)."""
    record("select", names, replace=replace, clear=clear, **kwargs)
    chosen = [] if clear else ([names] if isinstance(names, str) else list(names or []))
    if replace or clear:
        del selection[:]
    selection.extend(n for n in chosen if n not in selection)
    print("selected %r" % (chosen,))
    for callback in list(script_jobs.values()):
        callback()


def scriptJob(event=None, exists=None, kill=None, force=False, protected=False, **kwargs):
    record("scriptJob", event=event, exists=exists, kill=kill, force=force,
           protected=protected, **kwargs)
    if event is not None:
        job = len(script_jobs) + 1
        while job in script_jobs:
            job += 1
        script_jobs[job] = event[1]
        return job
    if exists is not None:
        return exists in script_jobs
    if kill is not None:
        del script_jobs[kill]
    return None
