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


def reset():
    global batch, selected_tab
    del confirm_answers[:]
    del prompt_answers[:]
    batch = False
    selected_tab = 1
    executers.clear()
    _prompt_text[0] = ""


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
