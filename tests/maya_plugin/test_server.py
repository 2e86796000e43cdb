"""The command server over real loopback sockets, with the stand-in maya package."""

import base64
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import maya
import maya.cmds
import maya.mel
import maya.utils

import quorin_maya
import quorin_maya.shelf
from quorin_maya import protocol, trust
from quorin_maya.runners import MayaRunner, StandaloneRunner
from quorin_maya.commandserver import CommandServer

from support import END, App, Capture, frame, wait_for

PLUGIN = os.path.dirname(os.path.dirname(os.path.abspath(quorin_maya.__file__)))


class ServerCase(unittest.TestCase):
    def setUp(self):
        maya.reset()
        self.folder = tempfile.mkdtemp()
        self.trust_file = os.path.join(self.folder, "trusted.json")
        self.capture = Capture()
        self.servers = []
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.close()
        for server in self.servers:
            server.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def serve(self, runner, allow_all=False, limit=protocol.DEFAULT_MESSAGE_LIMIT):
        store = trust.TrustStore(self.trust_file)
        server = CommandServer(runner, host="127.0.0.1", port=0, trust_store=store,
                               message_limit=limit, allow_all=allow_all)
        server.start()
        self.servers.append(server)
        return server

    def connect(self, server):
        app = App(server.port)
        self.apps.append(app)
        return app

    def standalone(self, **kwargs):
        self.runner = StandaloneRunner(out=self.capture.out, err=self.capture.err, allow_all=True)
        self.runner.namespace["seen"] = []
        return self.serve(self.runner, allow_all=True, **kwargs)

    def maya_runner(self):
        return MayaRunner(namespace={}, out=self.capture.out, err=self.capture.err)

    def handled(self, server, n):
        wait_for(lambda: server.handled >= n, what="%d handled messages" % n)


class ReceivingTest(ServerCase):
    def test_chunkings_reach_the_runner_whole(self):
        server = self.standalone()
        app = self.connect(server)
        one = frame("python", "seen.append('caf\u00e9 ' + 'A' * 3)")
        two = frame("python", "seen.append('second')")
        # three chunks, the marker split between the last two, a character split in the first
        cut = one.index(b"\xc3") + 1
        app.send(one[:cut], one[cut:-5], one[-5:])
        self.handled(server, 1)
        app.send(two + frame("python", "seen.append('third')"))
        self.handled(server, 3)
        self.assertEqual(self.runner.namespace["seen"], ["caf\u00e9 AAA", "second", "third"])

    def test_garbage_is_reported_and_the_connection_keeps_serving(self):
        server = self.standalone(limit=1000)
        app = self.connect(server)
        app.send(b"\xff\xfe\x00no separator" + END,
                 frame("ruby", "puts 1"),
                 frame("python", "1/0"),
                 frame("python", "def broken(:"),
                 b"x" * 5000 + END,
                 frame("short", "Nowhere"),
                 frame("python", "seen.append('still here')"))
        self.handled(server, 6)  # the long one is dropped before it is a message
        self.assertEqual(self.runner.namespace["seen"], ["still here"])
        err = self.capture.text("err")
        for fragment in ["has no _velmoraScriptType_, so it has no kind",
                         "unknown kind 'ruby'",
                         "ZeroDivisionError: division by zero",
                         "SyntaxError",
                         "dropped a message from 127.0.0.1",
                         "unknown short command 'Nowhere'"]:
            self.assertIn(fragment, err)
        self.assertIn('File "<quorin script', err)  # the script's own line in the traceback

    def test_peer_closing_mid_message_runs_nothing_and_the_server_accepts_again(self):
        server = self.standalone()
        app = self.connect(server)
        app.send(b"python_velmoraScriptType_seen.append('half')")
        app.close()
        wait_for(lambda: "disconnected" in self.capture.text("out"))
        self.assertIn("closed in the middle of a message; its 44 bytes were not run",
                      self.capture.text("err"))
        again = self.connect(server)
        again.send(frame("python", "seen.append('after')"))
        self.handled(server, 1)
        self.assertEqual(self.runner.namespace["seen"], ["after"])


class MayaRunnerTest(ServerCase):
    def test_kinds_run_on_the_main_thread_and_report_to_the_script_editor(self):
        runner = self.maya_runner()
        server = self.serve(runner, allow_all=True)
        app = self.connect(server)
        maya.mel.results["polyCube;"] = ["pCube1", "polyCube1"]
        maya.mel.results["bad;"] = RuntimeError("Cannot find procedure \"bad\".")
        app.send(frame("python", "import maya.utils\nmade = 6 * 7\n"
                                "ran_on_main = maya.utils.inside_main()"), frame("mel", "polyCube;"),
                 frame("mel", "bad;"), frame("short", "Outliner"),
                 frame("short", " graphEditor "))
        self.handled(server, 5)
        self.assertEqual(runner.namespace["made"], 42)
        evaluated = [(c[1][0], c[2]["on_main"]) for c in maya.calls_named("mel.eval")
                     if not c[1][0].startswith("exists")]
        # every evaluation ran inside executeInMainThreadWithResult
        self.assertEqual(evaluated, [("polyCube;", True), ("bad;", True),
                                     ("OutlinerWindow", True), ("GraphEditor", True)])
        self.assertEqual(runner.namespace["ran_on_main"], True)
        out, err = self.capture.text("out"), self.capture.text("err")
        self.assertIn("ran python script from 127.0.0.1", out)
        self.assertIn("ran mel script from 127.0.0.1", out)
        self.assertIn("result: ['pCube1', 'polyCube1']", out)
        self.assertIn("opened Outliner (OutlinerWindow)", out)
        self.assertIn("opened GraphEditor (GraphEditor)", out)
        self.assertIn("mel script from 127.0.0.1", err)
        self.assertIn("RuntimeError: Cannot find procedure \"bad\".", err)

    def test_short_commands_open_each_window(self):
        runner = self.maya_runner()
        words = ["Outliner", "GraphEditor", "Hypershade", "NodeEditor", "DopeSheet",
                 "TraxEditor", "ModelingToolkit", "ScriptEditor", "RenderSettings"]
        maya.mel.commands.discard("showModelingToolkit")
        for word in words:
            runner.open_window(word, "test")
        opened = [c[1][0] for c in maya.calls_named("mel.eval") if not c[1][0].startswith("exists")]
        self.assertEqual(opened, ["OutlinerWindow", "GraphEditor", "HypershadeWindow",
                                  "NodeEditorWindow", "DopeSheetEditor",
                                  "CharacterAnimationEditor", "ModelingToolkit", "ScriptEditor",
                                  "unifiedRenderGlobalsWindow"])
        maya.mel.commands.clear()
        runner.open_window("Outliner", "test")
        self.assertIn("cannot open Outliner for test: this Maya has none of OutlinerWindow",
                      self.capture.text("err"))


class TrustTest(ServerCase):
    def run_one(self, server, text):
        app = self.connect(server)
        before = server.handled
        app.send(frame("python", text))
        self.handled(server, before + 1)
        return app

    def asked(self):
        return len(maya.calls_named("confirmDialog"))

    def test_answers_and_what_is_remembered(self):
        runner = self.maya_runner()
        server = self.serve(runner)
        # Allow once: this connection runs, without asking again; a new one asks again
        maya.cmds.confirm_answers.append("Allow once")
        app = self.run_one(server, "a = 1")
        app.send(frame("python", "b = 2"))
        self.handled(server, 2)
        self.assertEqual((runner.namespace.get("a"), runner.namespace.get("b"), self.asked()),
                         (1, 2, 1))
        maya.cmds.confirm_answers.append("Always")
        self.run_one(server, "c = 3")
        self.assertEqual((runner.namespace.get("c"), self.asked()), (3, 2))
        with open(self.trust_file) as f:
            self.assertEqual(json.load(f), {"always": ["127.0.0.1"]})
        # a later session reads the file and does not ask
        later = self.serve(self.maya_runner())
        self.run_one(later, "d = 4")
        self.assertEqual(self.asked(), 2)

    def test_deny_closes_the_connection_and_refuses_the_device_afterwards(self):
        runner = self.maya_runner()
        server = self.serve(runner)
        maya.cmds.confirm_answers.append("Deny")
        app = self.run_one(server, "x = 1")
        self.assertNotIn("x", runner.namespace)
        self.assertTrue(app.closed_by_server())
        again = self.connect(server)
        self.assertTrue(again.closed_by_server())
        self.assertEqual(self.asked(), 1)
        self.assertIn("refused 127.0.0.1", self.capture.text("err"))
        self.assertFalse(os.path.exists(self.trust_file))

    def test_batch_maya_cannot_ask_and_denies(self):
        maya.cmds.batch = True
        runner = self.maya_runner()
        server = self.serve(runner)
        self.run_one(server, "x = 1")
        self.assertNotIn("x", runner.namespace)
        self.assertIn("quorin_maya.trust_device('127.0.0.1')", self.capture.text("err"))

    def test_unreadable_trust_file_is_kept_aside_and_nobody_is_trusted(self):
        with open(self.trust_file, "w") as f:
            f.write("{not json")
        lines = []
        store = trust.TrustStore(self.trust_file, report=lines.append)
        self.assertIsNone(store.status("127.0.0.1"))
        self.assertTrue(os.path.exists(self.trust_file + ".unreadable"))
        self.assertIn("could not be read", lines[0])


class SendingTest(ServerCase):
    def setUp(self):
        ServerCase.setUp(self)
        self.icon = os.path.join(self.folder, "icon.png")
        with open(self.icon, "wb") as f:
            f.write(protocol.PNG_SIGNATURE + b"pixels")
        maya.mel.globals_.update({"gCommandExecuterTabs": "scriptEditorTabs",
                                  "gCommandExecuter": ["cmdScrollFieldExecuter1"],
                                  "gShelfTopLevel": "ShelfLayout"})
        maya.cmds.executers["cmdScrollFieldExecuter1"] = {
            "text": "import maya.cmds as cmds\ncmds.polySphere(name='caf\u00e9')\n",
            "sourceType": "python"}
        quorin_maya.trust_device("127.0.0.1", trust_file=self.trust_file)

    def tearDown(self):
        quorin_maya.stop()
        ServerCase.tearDown(self)

    def start_module_server(self):
        server = quorin_maya.start(port=0, trust_file=self.trust_file, runner=self.maya_runner())
        app = self.connect(server)
        wait_for(lambda: server.connections(), what="the app's connection")
        return server, app

    def test_script_editor_script_reaches_the_app_as_the_json_record(self):
        _, app = self.start_module_server()
        maya.cmds.prompt_answers.extend([("OK", "Sphere caf\u00e9"), ("OK", "a sphere")])
        maya.cmds.icon_answers.append([self.icon])
        quorin_maya.shelf.send_button()
        received = app.receive_message()
        self.assertTrue(received.endswith(END))
        self.assertEqual(json.loads(received[:-len(END)].decode("utf-8")), {
            "name": "Sphere caf\u00e9",
            "icon": base64.b64encode(protocol.PNG_SIGNATURE + b"pixels").decode(),
            "language": "python",
            "command": "import maya.cmds as cmds\ncmds.polySphere(name='caf\u00e9')\n",
            "software": "Autodesk Maya",
            "description": "a sphere"})

    def test_a_file_with_its_language_from_the_extension(self):
        _, app = self.start_module_server()
        path = os.path.join(self.folder, "make_cube.mel")
        with open(path, "w") as f:
            f.write("polyCube;\n")
        maya.cmds.prompt_answers.extend([("OK", "make_cube"), ("OK", "")])
        quorin_maya.shelf.send_button(path)
        record = json.loads(app.receive_message()[:-len(END)].decode("utf-8"))
        self.assertEqual((record["name"], record["language"], record["command"], record["icon"]),
                         ("make_cube", "mel", "polyCube;\n", ""))

    def test_failures_are_warnings_in_maya_and_send_nothing(self):
        maya.cmds.prompt_answers.append(("OK", "x"))
        quorin_maya.shelf.send_button()
        self.assertIn("the Quorin server is not running", maya.cmds.warnings[-1])
        self.assertEqual(maya.cmds.prompt_answers, [("OK", "x")])  # asked nothing
        del maya.cmds.prompt_answers[:]
        _, app = self.start_module_server()
        cases = [
            ([("OK", "  ")], [], "the script needs a name"),
            ([("OK", "n"), ("OK", "")], [[os.path.join(self.folder, "missing.png")]],
             "cannot read the icon"),
        ]
        for prompts, icons, warning in cases:
            maya.cmds.prompt_answers.extend(prompts)
            maya.cmds.icon_answers.extend(icons)
            self.assertIsNone(quorin_maya.shelf.send_button())
            self.assertIn(warning, maya.cmds.warnings[-1])
        maya.cmds.prompt_answers.append(("Cancel", ""))
        self.assertIsNone(quorin_maya.shelf.send_button())
        app.sock.settimeout(0.2)
        with self.assertRaises(socket.timeout):
            app.sock.recv(1)

    def test_shelf_install_makes_two_buttons_once(self):
        quorin_maya.shelf.install()
        quorin_maya.shelf.install()
        buttons = maya.cmds.shelves["Quorin"]
        self.assertEqual([(b["label"], b["command"]) for b in buttons],
                         [("Quorin", quorin_maya.shelf.SERVER_BUTTON),
                          ("Send", quorin_maya.shelf.SEND_BUTTON)])

    def test_server_button_toggles(self):
        quorin_maya.shelf.server_button(port=0)
        self.assertTrue(quorin_maya.is_running())
        quorin_maya.shelf.server_button(port=0)
        self.assertFalse(quorin_maya.is_running())


class StandaloneProcessTest(unittest.TestCase):
    """python3 -m quorin_maya --standalone, as a separate process."""

    def launch(self, *args):
        env = dict(os.environ, PYTHONPATH=PLUGIN, PYTHONUNBUFFERED="1")
        env.pop("QUORIN_MAYA_HOME", None)
        proc = subprocess.Popen([sys.executable, "-m", "quorin_maya", "--standalone",
                                 "--port", "0"] + list(args), env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.addCleanup(proc.wait, 10)
        self.addCleanup(proc.terminate)
        line = proc.stdout.readline().decode()
        match = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
        self.assertIsNotNone(match, line)
        return proc, int(match.group(1))

    def test_runs_python_and_sends_a_script_to_the_first_app(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        script = os.path.join(folder, "hello.py")
        with open(script, "w") as f:
            f.write("print('hello')\n")
        marker = os.path.join(folder, "ran")
        proc, port = self.launch("--allow-all", "--send", script, "--description", "d")
        app = App(port)
        try:
            record = json.loads(app.receive_message()[:-len(END)].decode())
            self.assertEqual((record["name"], record["command"], record["software"]),
                             ("hello", "print('hello')\n", "Autodesk Maya"))
            app.send(frame("python", "open(%r, 'w').write('yes')" % marker))
            wait_for(lambda: os.path.exists(marker), what="the script's file")
        finally:
            app.close()

    def test_without_a_terminal_unknown_devices_are_denied(self):
        proc, port = self.launch()
        app = App(port)
        try:
            app.send(frame("python", "print('never')"))
            self.assertTrue(app.closed_by_server())
        finally:
            app.close()
        proc.terminate()
        output = proc.communicate(timeout=10)[0].decode()
        self.assertIn("no terminal to ask, so it is denied", output)
        self.assertNotIn("never\n", output)


if __name__ == "__main__":
    unittest.main()
