"""The drag-and-drop installer against the stand-in maya package: the files it writes into
the Maya user's modules folder, a second install over the first, and a failed one."""

import os
import shutil
import sys
import tempfile
import unittest

import maya
import maya.cmds

import install_quorin
import quorin_maya

PACKAGE = os.path.dirname(os.path.abspath(quorin_maya.__file__))


class InstallTest(unittest.TestCase):
    def setUp(self):
        maya.reset()
        self.home = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.home, True)
        self.saved_app_dir = maya.cmds.app_dir
        maya.cmds.app_dir = os.path.join(self.home, "maya")
        self.saved_path = list(sys.path)
        self.saved_modules = {n: m for n, m in sys.modules.items() if n.startswith("quorin_maya")}
        self.addCleanup(self.restore)
        self.modules = os.path.join(self.home, "maya", "modules")

    def restore(self):
        maya.cmds.app_dir = self.saved_app_dir
        sys.path[:] = self.saved_path
        for name in [n for n in sys.modules if n.startswith("quorin_maya")]:
            del sys.modules[name]
        sys.modules.update(self.saved_modules)

    def source_copy(self):
        """A copy of the package to install from, with leftovers that must not travel."""
        source = os.path.join(self.home, "download", "quorin_maya")
        shutil.copytree(PACKAGE, source, ignore=shutil.ignore_patterns("__pycache__"))
        os.makedirs(os.path.join(source, "__pycache__"))
        open(os.path.join(source, "__pycache__", "protocol.cpython-311.pyc"), "w").close()
        return source

    def test_a_drop_writes_the_module_and_its_file_and_adds_the_shelf(self):
        source = self.source_copy()
        install_quorin.install(source)  # as onMayaDroppedPythonFile does, from the source
        root = os.path.join(self.modules, "quorin")
        with open(os.path.join(self.modules, "quorin.mod")) as f:
            self.assertEqual(f.read(), "+ quorin 1.0 %s\n" % root)
        installed = os.path.join(root, "scripts", "quorin_maya")
        self.assertEqual(sorted(os.listdir(installed)),
                         sorted(n for n in os.listdir(source) if n != "__pycache__"))
        with open(os.path.join(installed, "protocol.py"), "rb") as a, \
                open(os.path.join(source, "protocol.py"), "rb") as b:
            self.assertEqual(a.read(), b.read())
        # usable at once, from the installed copy, with the shelf and one dialog that says so
        self.assertEqual(sys.path[0], os.path.join(root, "scripts"))
        self.assertTrue(sys.modules["quorin_maya"].__file__.startswith(installed))
        self.assertEqual([b["label"] for b in maya.cmds.shelves["Quorin"]], ["Quorin", "Send"])
        dialogs = maya.calls_named("confirmDialog")
        self.assertEqual(len(dialogs), 1)
        self.assertIn(os.path.join(self.modules, "quorin.mod"), dialogs[0][2]["message"])
        # nothing of the installer's own is left in the folders
        self.assertEqual(sorted(os.listdir(self.modules)), ["quorin", "quorin.mod"])
        self.assertEqual(os.listdir(os.path.join(root, "scripts")), ["quorin_maya"])

    def test_installing_again_replaces_the_copy_and_a_failure_keeps_the_old_one(self):
        source = self.source_copy()
        install_quorin.install(source, ask=False)
        installed = os.path.join(self.modules, "quorin", "scripts", "quorin_maya")
        open(os.path.join(installed, "stale.py"), "w").close()
        with open(os.path.join(source, "added.py"), "w") as f:
            f.write("NEW = 1\n")
        install_quorin.install(source, ask=False)
        self.assertFalse(os.path.exists(os.path.join(installed, "stale.py")))
        self.assertTrue(os.path.exists(os.path.join(installed, "added.py")))
        self.assertEqual(len(maya.cmds.shelves["Quorin"]), 2)  # the buttons replaced, not added
        self.assertEqual(maya.calls_named("confirmDialog"), [])

        # a source that is no package: said so, and the installed copy stays whole
        before = sorted(os.listdir(installed))
        self.assertIsNone(install_quorin.install(os.path.join(self.home, "nothing"), ask=False))
        self.assertIn("holds no quorin_maya package", maya.cmds.warnings[-1])
        self.assertEqual(sorted(os.listdir(installed)), before)

        # a modules folder that cannot be made (a file has its name): a warning and a dialog
        shutil.rmtree(self.modules)
        with open(self.modules, "w") as f:
            f.write("not a folder")
        self.assertIsNone(install_quorin.install(source))
        self.assertIn("Quorin was not installed", maya.cmds.warnings[-1])
        self.assertEqual(len(maya.calls_named("confirmDialog")), 1)
        with open(self.modules) as f:
            self.assertEqual(f.read(), "not a folder")

    def test_the_drop_hook_installs_from_beside_the_installer(self):
        calls = []
        saved = install_quorin.install
        install_quorin.install = lambda *a, **k: calls.append((a, k))
        try:
            install_quorin.onMayaDroppedPythonFile("file:///x/install_quorin.py")
        finally:
            install_quorin.install = saved
        self.assertEqual(calls, [((), {})])
        here = os.path.dirname(os.path.abspath(install_quorin.__file__))
        self.assertTrue(os.path.isfile(os.path.join(here, "quorin_maya", "__init__.py")))


if __name__ == "__main__":
    unittest.main()
