"""Installs Quorin's command server in Maya: drag this file into a Maya viewport.

Maya runs onMayaDroppedPythonFile() below when a .py file is dropped on a viewport. It
copies the quorin_maya package into a Maya module of its own in your modules folder
(<Maya app folder>/modules/quorin/scripts/quorin_maya), writes the module file
<Maya app folder>/modules/quorin.mod that tells Maya where it is, so every Maya version
that reads that folder finds the package at start, adds the "Quorin" shelf and makes the
package usable in this session at once. Running it again replaces the copy, the module file
and the shelf buttons. docs/maya-plugin.md describes it, and the same steps by hand.

From the Script Editor instead of a drop:

    import sys; sys.path.insert(0, "/path/to/maya-plugin")
    import install_quorin; install_quorin.install()
"""

import os
import shutil
import sys
import tempfile

MODULE_NAME = "quorin"
MODULE_VERSION = "1.0"
PACKAGE = "quorin_maya"


def module_file_text(module_root):
    """The module file: one module named quorin whose root is `module_root`. Maya puts the
    root's scripts folder on PYTHONPATH and on the MEL script path by itself."""
    return "+ %s %s %s\n" % (MODULE_NAME, MODULE_VERSION, module_root)


def _ignore(folder, names):
    return [n for n in names if n == "__pycache__" or n.endswith((".pyc", ".pyo"))]


def _write_atomically(path, text):
    folder = os.path.dirname(path)
    handle, temporary = tempfile.mkstemp(prefix=".quorin-", dir=folder)
    try:
        with os.fdopen(handle, "w") as f:
            f.write(text)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.remove(temporary)
        raise


def install_files(source, modules_folder):
    """Copies the package at `source` (the folder quorin_maya) into the module and writes the
    module file; answers the module's scripts folder. A failed copy leaves the installed
    copy and the module file as they were."""
    module_root = os.path.join(modules_folder, MODULE_NAME)
    scripts = os.path.join(module_root, "scripts")
    target = os.path.join(scripts, PACKAGE)
    if not os.path.isfile(os.path.join(source, "__init__.py")):
        raise IOError("%s holds no quorin_maya package; drop install_quorin.py from the "
                      "maya-plugin folder it came with" % source)
    if not os.path.isdir(scripts):
        os.makedirs(scripts)
    # The new copy is made beside the old one and then takes its place.
    staging = tempfile.mkdtemp(prefix=".quorin-", dir=scripts)
    try:
        shutil.copytree(source, os.path.join(staging, PACKAGE), ignore=_ignore)
        old = None
        if os.path.exists(target):
            old = target + ".old"
            if os.path.exists(old):
                shutil.rmtree(old)
            os.rename(target, old)
        os.rename(os.path.join(staging, PACKAGE), target)
        if old:
            shutil.rmtree(old, ignore_errors=True)
    finally:
        shutil.rmtree(staging, ignore_errors=True)
    _write_atomically(os.path.join(modules_folder, MODULE_NAME + ".mod"),
                      module_file_text(module_root))
    return scripts


def install(source=None, ask=True):
    """Installs from `source` (by default the quorin_maya folder beside this file) into the
    modules folder of this Maya user; answers the module file's path, or None on failure
    (told in a dialog, or as a warning when `ask` is false)."""
    import maya.cmds as cmds
    here = os.path.dirname(os.path.abspath(__file__))
    source = source or os.path.join(here, PACKAGE)
    modules_folder = os.path.join(cmds.internalVar(userAppDir=True), "modules")
    try:
        if not os.path.isdir(modules_folder):
            os.makedirs(modules_folder)
        scripts = install_files(source, modules_folder)
    except (IOError, OSError) as e:
        message = "Quorin was not installed: %s" % e
        cmds.warning("quorin_maya: " + message)
        if ask:
            cmds.confirmDialog(title="Quorin", message=message, button=["OK"])
        return None
    if scripts not in sys.path:
        sys.path.insert(0, scripts)
    # This session may have imported the package from elsewhere before: use the new copy.
    for name in [n for n in sys.modules if n == PACKAGE or n.startswith(PACKAGE + ".")]:
        del sys.modules[name]
    import quorin_maya.shelf
    quorin_maya.shelf.install()
    path = os.path.join(modules_folder, MODULE_NAME + ".mod")
    if ask:
        cmds.confirmDialog(
            title="Quorin",
            message=("Quorin is installed:\n%s\n\nThe Quorin shelf starts and stops the "
                     "command server. Maya finds the package by itself from its next start."
                     % path),
            button=["OK"])
    return path


def onMayaDroppedPythonFile(*args):
    """What Maya calls when this file is dropped on a viewport."""
    install()
