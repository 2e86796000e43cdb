"""Shelf buttons for Quorin inside Maya.

    import quorin_maya.shelf
    quorin_maya.shelf.install()       # once: adds a "Quorin" shelf with two buttons

The "Quorin" button starts the command server or stops it; "Send" sends the Script
Editor's script (or a script file) to the connected app after asking for its name, a
description and an optional PNG icon. Both button commands are the functions below, so a
button made by hand only needs one line of Python. Main thread only (they open dialogs).
"""

from . import QuorinError

SHELF_NAME = "Quorin"

SERVER_BUTTON = "import quorin_maya.shelf; quorin_maya.shelf.server_button()"
SEND_BUTTON = "import quorin_maya.shelf; quorin_maya.shelf.send_button()"

_DIALOG = {"button": ["OK", "Cancel"], "defaultButton": "OK", "cancelButton": "Cancel",
           "dismissString": "Cancel"}


def _warn(text):
    import maya.cmds as cmds
    cmds.warning("quorin_maya: " + text)


def server_button(port=8888, host="127.0.0.1"):
    """Starts the server, or stops it when it runs; says which in the Script Editor."""
    import quorin_maya
    try:
        quorin_maya.toggle(port=port, host=host)
    except QuorinError as e:
        _warn(str(e))


def _prompt(title, message, text=""):
    import maya.cmds as cmds
    if cmds.promptDialog(title=title, message=message, text=text, **_DIALOG) != "OK":
        return None
    return cmds.promptDialog(query=True, text=True)


def ask_details(default_name=""):
    """(name, description, icon path or None) from three dialogs; None when cancelled."""
    import maya.cmds as cmds
    name = _prompt("Send to Quorin", "Script name:", default_name)
    if name is None:
        return None
    if not name.strip():
        raise QuorinError("the script needs a name")
    description = _prompt("Send to Quorin", "Description (may stay empty):")
    if description is None:
        return None
    icons = cmds.fileDialog2(caption="Icon for %s (PNG; cancel for none)" % name,
                             fileFilter="PNG images (*.png)", fileMode=1, dialogStyle=2)
    return name, description, (icons[0] if icons else None)


def send_button(path=None):
    """Sends the Script Editor's script, or the file at `path`, with the artist's details.

    Returns the bytes sent, or None when cancelled or failed (the reason is in the Script
    Editor).
    """
    import os
    import quorin_maya
    try:
        quorin_maya._running_server()  # say so before asking anything
        if path is None:
            text, language = quorin_maya.script_editor_script()
            default_name = ""
        else:
            default_name = os.path.splitext(os.path.basename(path))[0]
        details = ask_details(default_name)
        if details is None:
            return None
        name, description, icon = details
        if path is None:
            return quorin_maya.send_script(name, text, language=language, icon_path=icon,
                                           description=description)
        return quorin_maya.send_file(path, name=name, icon_path=icon, description=description)
    except QuorinError as e:
        _warn(str(e))
        return None


def install(shelf=SHELF_NAME):
    """Adds the shelf `shelf` (made when missing) with the two buttons; run it once.

    Maya saves shelves when it exits, so the buttons stay. Running it again replaces them.
    """
    import maya.cmds as cmds
    import maya.mel as mel
    top = mel.eval("$quorinShelfTop = $gShelfTopLevel;")
    if not cmds.shelfLayout(shelf, exists=True):
        cmds.shelfLayout(shelf, parent=top)
    for child in reversed(cmds.shelfLayout(shelf, query=True, childArray=True) or []):
        if cmds.shelfButton(child, query=True, exists=True) and cmds.shelfButton(
                child, query=True, label=True) in ("Quorin", "Send"):
            cmds.deleteUI(child)
    cmds.shelfButton(parent=shelf, label="Quorin", imageOverlayLabel="Qrn",
                     image="commandButton.png", sourceType="python", command=SERVER_BUTTON,
                     annotation="Start or stop the Quorin command server (127.0.0.1:8888)")
    cmds.shelfButton(parent=shelf, label="Send", imageOverlayLabel="Send",
                     image="pythonFamily.png", sourceType="python", command=SEND_BUTTON,
                     annotation="Send the Script Editor's script to the Quorin app")
    return shelf
