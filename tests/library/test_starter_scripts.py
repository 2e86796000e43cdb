"""The starter sets' Python scripts are valid Python (Maya runs them with exec, so a syntax
error would only show in Maya's Script Editor), and each uses maya.cmds the way Maya's own
scripts import it."""
import ast
import json
import os
import unittest

STARTER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "starter")


def python_scripts():
    for manifest in ("default.json", "maker.json"):
        with open(os.path.join(STARTER, manifest), encoding="utf-8") as f:
            for entry in json.load(f)["scripts"]:
                if entry["file"].endswith(".py"):
                    yield entry["name"], os.path.join(STARTER, entry["file"])


class StarterScriptsTest(unittest.TestCase):
    def test_every_python_script_compiles_and_imports_maya_cmds(self):
        scripts = list(python_scripts())
        self.assertGreater(len(scripts), 10)
        for name, path in scripts:
            with self.subTest(name):
                with open(path, encoding="utf-8") as f:
                    tree = ast.parse(f.read(), path)
                imports = [a.name for n in ast.walk(tree) if isinstance(n, ast.Import)
                           for a in n.names]
                self.assertIn("maya.cmds", imports)


if __name__ == "__main__":
    unittest.main()
