"""The command server over real loopback sockets, with the stand-in maya package."""

import base64
import io
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import maya
import maya.cmds
import maya.mel
import maya.utils

import quorin_maya
import quorin_maya.output
import quorin_maya.scene
import quorin_maya.shelf
from quorin_maya import protocol, trust
from quorin_maya.runners import MayaRunner, StandaloneRunner
from quorin_maya.commandserver import CommandServer

from support import END, SEP, App, Capture, frame, wait_for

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
        app.send(frame("python", "seen.append('first')"),
                 b"\xff\xfe\x00no separator" + END,
                 frame("ruby", "puts 1"),
                 frame("python", "1/0"),
                 frame("python", "def broken(:"),
                 b"x" * 5000 + END,
                 frame("short", "Nowhere"),
                 frame("python", "seen.append('still here')"))
        self.handled(server, 7)  # the long one is dropped before it is a message
        self.assertEqual(self.runner.namespace["seen"], ["first", "still here"])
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


CURL_POST = (b"POST / HTTP/1.1\r\nHost: 127.0.0.1:8888\r\nUser-Agent: curl/8.5.0\r\n"
             b"Accept: */*\r\nContent-Type: text/plain\r\nContent-Length: 106\r\n\r\n"
             b"_velmora_end_of_script_python_velmoraScriptType_seen.append('posted')"
             b"_velmora_end_of_script_")


class FirstBytesTest(ServerCase):
    def test_what_is_not_a_message_of_the_protocol_is_closed_before_anything_runs(self):
        # allow_all: even a server that runs everything from everyone runs none of these
        server = self.standalone()
        cases = [
            ("the POST of curl", [CURL_POST], "an HTTP request"),
            ("the POST in pieces", [CURL_POST[:3], CURL_POST[3:40], CURL_POST[40:]],
             "an HTTP request"),
            ("a GET", [b"GET /?python_velmoraScriptType_seen.append('got') HTTP/1.1\r\n\r\n"],
             "an HTTP request"),
            ("junk before the type word",
             [b"\x16\x03\x01" + frame("python", "seen.append('junk')")],
             "bytes that are not a Quorin message"),
            ("a line end before the type word", [b"\r\n" + frame("python", "seen.append(1)")],
             "bytes that are not a Quorin message"),
            ("an end marker first", [END + frame("python", "seen.append('after end')")],
             "bytes that are not a Quorin message"),
            ("a type word too long", [frame("p" * 33, "seen.append('long')")],
             "bytes that are not a Quorin message"),
        ]
        for what, chunks, said in cases:
            app = self.connect(server)
            app.send(*chunks)
            self.assertTrue(app.closed_by_server(), what)
            wait_for(lambda: self.capture.count("before running anything") >= 1, what=what)
            self.assertIn("its first bytes are " + said, self.capture.text("err"), what)
            del self.capture.lines[:]
        time.sleep(0.2)
        self.assertEqual((self.runner.namespace["seen"], server.handled), ([], 0))
        # a server that asks the artist does not ask about any of them
        asking = self.serve(self.maya_runner())
        for _, chunks, _ in cases:
            peer = self.connect(asking)
            peer.send(*chunks)
            self.assertTrue(peer.closed_by_server())
        self.assertEqual(maya.calls_named("confirmDialog"), [])
        # and the server still serves a real message
        app = self.connect(server)
        app.send(frame("python", "seen.append('real')"))
        self.handled(server, 1)
        self.assertEqual(self.runner.namespace["seen"], ["real"])


class ResultTest(ServerCase):
    """The result record after each message, for an app that asked for it."""

    def results(self, app, n):
        return [app.receive_record() for _ in range(n)]

    def test_each_message_gets_its_result_in_order(self):
        server = self.standalone(limit=1000)
        app = self.connect(server)
        challenge, verdict = app.hello(results=1)
        self.assertEqual((challenge["results"], verdict), (1, {"quorin": "welcome",
                                                                "paired": False}))
        app.send(frame("python", "seen.append('ran')"),
                 frame("python", "x = 1\nraise ValueError('bad _velmora' + '_end_of_script_ x')"),
                 frame("ruby", "puts 1"),
                 b"no separator" + END,
                 b"x" * 5000 + END,
                 frame("short", "Outliner"),
                 frame("short", "Nowhere"),
                 frame("mel", "polyCube;"),
                 frame("python", "seen.append('after')"))
        got = self.results(app, 9)
        self.assertEqual([(r["quorin"], r["run"], r["ok"]) for r in got],
                         [("result", 1, True), ("result", 2, False), ("result", 3, False),
                          ("result", 4, False), ("result", 5, False), ("result", 6, True),
                          ("result", 7, False), ("result", 8, False), ("result", 9, True)])
        self.assertEqual(self.runner.namespace["seen"], ["ran", "after"])
        # a done run carries nothing else; a failure its error in one line and its traceback
        self.assertEqual(got[0], {"quorin": "result", "ok": True, "run": 1})
        self.assertEqual(got[1]["error"], "ValueError: bad _velmora_end_of_script_ x")
        self.assertTrue(got[1]["traceback"].startswith("Traceback (most recent call last):"))
        self.assertIn('File "<quorin script', got[1]["traceback"])
        self.assertIn("line 2", got[1]["traceback"])
        self.assertTrue(got[1]["traceback"].endswith("ValueError: bad _velmora_end_of_script_ x"))
        self.assertEqual([g["error"] for g in got[2:5]],
                         ["this Maya side does not know scripts of kind 'ruby'; nothing was run",
                          "the message has no kind; nothing was run",
                          "the script is longer than 1000 bytes, the most this Maya side "
                          "takes; nothing was run"])
        self.assertIn("there is no Maya window called 'Nowhere'", got[6]["error"])
        self.assertEqual(got[7]["error"],
                         "MEL runs only inside Maya; this stand-in printed the script instead")
        self.assertEqual({g["traceback"] for g in got[2:8] if not g["ok"]}, {""})

    def test_the_bytes_of_a_record(self):
        self.assertEqual(protocol.result_record(3), b'{"quorin":"result","ok":true,"run":3}' + END)
        failure = quorin_maya.runners.Failure("E: caf\u00e9 _velmora_end_of_script_", "T" * 20000)
        raw = protocol.result_record(4, failure)
        self.assertEqual(raw.count(END), 1)
        self.assertTrue(raw.endswith(END))
        record = json.loads(raw[:-len(END)].decode("ascii"))
        self.assertEqual(record["error"], "E: caf\u00e9 _velmora_end_of_script_")
        # a long traceback keeps its end, where the error is
        self.assertEqual(record["traceback"], "...\n" + "T" * protocol.TRACEBACK_LIMIT)

    def test_no_records_for_an_app_that_did_not_ask(self):
        server = self.standalone()
        cases = [("a hello without results", lambda app: app.hello()),
                 ("a hello with results 0", lambda app: app.hello(results=0)),
                 ("a hello with results true", lambda app: app.hello(results=True)),
                 ("no hello at all", lambda app: None)]
        for what, greet in cases:
            app = self.connect(server)
            greet(app)
            before = server.handled
            app.send(frame("python", "seen.append(%r)" % what), frame("python", "1/0"))
            self.handled(server, before + 2)
            app.sock.settimeout(0.3)
            with self.assertRaises(socket.timeout, msg=what):
                app.sock.recv(100)
        self.assertEqual(len(self.runner.namespace["seen"]), len(cases))

    def test_maya_runs_answer_with_their_errors(self):
        runner = self.maya_runner()
        server = self.serve(runner, allow_all=True)
        app = self.connect(server)
        app.hello(results=1)
        maya.mel.results["bad;"] = RuntimeError("Cannot find procedure \"bad\".")
        maya.mel.commands.clear()
        app.send(frame("python", "made = 6 * 7"), frame("python", "undefined_name"),
                 frame("mel", "bad;"), frame("short", "Outliner"))
        got = self.results(app, 4)
        self.assertEqual([r["ok"] for r in got], [True, False, False, False])
        self.assertEqual(got[1]["error"], "NameError: name 'undefined_name' is not defined")
        self.assertEqual(got[2]["error"], "RuntimeError: Cannot find procedure \"bad\".")
        self.assertIn("Traceback", got[2]["traceback"])
        self.assertEqual(got[3]["error"],
                         "this Maya cannot open Outliner (it has none of OutlinerWindow)")
        self.assertEqual(runner.namespace["made"], 42)


class OutputTest(ServerCase):
    """What a run prints comes back in its result record: the last lines, bounded."""

    def test_a_runs_output_comes_back_with_its_result(self):
        # what the scripts print still goes where it always went: here, into `sink`
        sink = io.StringIO()
        self.addCleanup(setattr, sys, "stdout", sys.stdout)
        sys.stdout = sink
        server = self.standalone()
        app = self.connect(server)
        app.hello(results=1)
        app.send(frame("python", "print('made pCube1')\nimport sys\n"
                                 "sys.stderr.write('careful\\n')\nprint('done', end='')"),
                 frame("python", "for i in range(250): print('line', i)"),
                 frame("python", "print('before the error')\n1/0"),
                 frame("python", "import sys, io\nsys.stdout = io.StringIO()\nprint('hidden')"),
                 frame("python", "print('x' * 40000, end='')"),
                 frame("python", "seen.append(1)"))
        got = [app.receive_record() for _ in range(6)]
        # stdout and stderr together, in the order written
        self.assertEqual(got[0]["output"], "made pCube1\ncareful\ndone")
        self.assertNotIn("output_dropped", got[0])
        # the last 100 lines are kept, and the ones left out counted
        self.assertEqual(got[1]["output"].splitlines(),
                         ["line %d" % i for i in range(150, 250)])
        self.assertEqual(got[1]["output_dropped"], 150)
        self.assertEqual((got[2]["ok"], got[2]["output"]), (False, "before the error\n"))
        # a script that replaces the streams gets them put back after its run
        self.assertNotIn("output", got[3])
        self.assertIs(sys.stdout, sink)
        self.assertIn("made pCube1\n", sink.getvalue())
        # one long line keeps its end, within the bound
        self.assertEqual(got[4]["output"], "x" * quorin_maya.output.OUTPUT_LIMIT)
        self.assertEqual(got[5], {"quorin": "result", "ok": True, "run": 6})

    def test_the_tail_is_bounded_in_lines_and_characters(self):
        from quorin_maya.output import OutputTail
        cases = [
            ("lines over the bound", 3, 100, ["a\n", "b\n", "c\n", "d\n"], "b\nc\nd\n", 1),
            ("a line in pieces", 3, 100, ["ab", "c\nd", "e"], "abc\nde", 0),
            ("characters over the bound", 10, 6, ["1234\n", "5678\n"], "5678\n", 1),
            ("a partial line counts as one", 2, 100, ["a\nb\nc"], "b\nc", 1),
            ("one line longer than the bound", 10, 4, ["abcdefgh\n"], "fgh\n", 0),
        ]
        for what, lines, limit, writes, text, dropped in cases:
            tail = OutputTail(lines, limit)
            for w in writes:
                tail.write(w)
            self.assertEqual((tail.text(), tail.dropped), (text, dropped), what)
            self.assertLessEqual(len(tail.text()), limit, what)

    def test_maya_runs_are_one_undo_chunk_each_and_keep_mel_output(self):
        import maya.api.OpenMaya as om
        runner = self.maya_runner()
        server = self.serve(runner, allow_all=True)
        app = self.connect(server)
        app.hello(results=1)
        maya.mel.prints["hello;"] = "hello from MEL\n"
        maya.mel.prints["bad;"] = "about to fail"
        maya.mel.results["bad;"] = RuntimeError("Cannot find procedure \"bad\".")
        app.send(frame("python", "print('py out')"), frame("python", "print('x')\n1/0"),
                 frame("mel", "hello;"), frame("mel", "bad;"), frame("short", "Outliner"))
        got = [app.receive_record() for _ in range(5)]
        self.assertEqual([(r["ok"], r.get("output")) for r in got],
                         [(True, "py out\n"), (False, "x\n"), (True, "hello from MEL\n"),
                          (False, "about to fail\n"), (True, None)])
        chunks = [(c[2].get("openChunk", False), c[2].get("closeChunk", False), c[2]["on_main"])
                  for c in maya.calls_named("undoInfo")]
        # each python and MEL run opened one chunk and closed it, failed or not, on the main
        # thread; opening a window is no chunk
        self.assertEqual(chunks, [(True, False, True), (False, True, True)] * 4)
        self.assertTrue(all(c[2]["chunkName"].startswith("Quorin script from 127.0.0.1")
                            for c in maya.calls_named("undoInfo") if c[2].get("openChunk")))
        self.assertEqual(om.callbacks(), 0)  # every output callback was removed


class SceneTest(ServerCase):
    """The scene request: the scene record, the selection-changed notice, the bounds."""

    def scene_request(self):
        return frame("quorin-scene", '{"version":1}')

    def test_maya_answers_with_its_shapes_and_tells_selection_changes(self):
        maya.cmds.nodes.update({
            "|pCube1": ("mesh", [-1, 0, -1, 1, 2, 1]),
            "|group1": (None, [0, 0, 0, 0, 0, 0]),
            "|persp": ("camera", [0, 0, 0, 0, 0, 0]),
            "|group1|pSphere1": ("mesh", [2, 2, 2, 4, 3, 5]),
        })
        maya.cmds.selection.append("|group1|pSphere1")
        runner = self.maya_runner()
        server = self.serve(runner, allow_all=True)
        app = self.connect(server)
        challenge, _ = app.hello(results=1)
        self.assertEqual(challenge["scene"], 1)
        other = self.connect(server)
        other.hello(results=1)
        app.send(frame("python", "x = 1"), self.scene_request())
        self.assertEqual(app.receive_record()["run"], 1)
        record = app.receive_record()
        self.assertEqual(record, {"quorin": "scene", "run": 2, "more": 0, "objects": [
            {"name": "|group1|pSphere1", "position": [3.0, 2.5, 3.5], "size": [2.0, 1.0, 3.0],
             "selected": True},
            {"name": "|pCube1", "position": [0.0, 1.0, 0.0], "size": [2.0, 2.0, 2.0]}]})
        # the selection changes in Maya: the app that asked for the scene is told, once per
        # change it can see, the other app not at all
        self.assertEqual(len(maya.cmds.script_jobs), 1)
        maya.cmds.select(["|pCube1"], replace=True)
        self.assertEqual(app.receive_record(), {"quorin": "selection-changed"})
        other.sock.settimeout(0.3)
        with self.assertRaises(socket.timeout):
            other.sock.recv(100)
        # asking again answers the new selection, and the watch stays one
        app.send(self.scene_request())
        again = app.receive_record()
        while again["quorin"] != "scene":
            again = app.receive_record()
        self.assertEqual([o.get("selected", False) for o in again["objects"]], [False, True])
        self.assertEqual(len(maya.cmds.script_jobs), 1)
        server.stop()
        self.assertEqual(maya.cmds.script_jobs, {})

    def test_the_standalone_fixed_scene_and_the_bounds(self):
        path = os.path.join(self.folder, "scene.json")
        objects = [{"name": "|box%d" % i, "position": [i, 0, 0], "size": [1, 1, 1]}
                   for i in range(5)]
        objects.append({"name": "|" + "n" * 2000, "position": [0, 0, 0], "size": [1, 1, 1]})
        objects.append({"name": "|odd", "position": [float("nan"), 1e400, 2],
                        "size": [-2, 1, 1], "selected": 1})
        with open(path, "w") as f:
            json.dump({"objects": objects}, f)
        saved = quorin_maya.scene.MAX_OBJECTS
        quorin_maya.scene.MAX_OBJECTS = 4
        self.addCleanup(setattr, quorin_maya.scene, "MAX_OBJECTS", saved)
        server = self.standalone()
        app = self.connect(server)
        app.hello(results=1)
        app.send(self.scene_request())
        failed = app.receive_record()
        self.assertEqual((failed["quorin"], failed["ok"], failed["run"]), ("result", False, 1))
        self.assertIn("there is no scene outside Maya", failed["error"])
        quorin_maya.scene.MAX_OBJECTS = 6
        self.runner.fixed_scene = quorin_maya.scene.load(path)
        app.send(self.scene_request())
        record = app.receive_record()
        self.assertEqual([o["name"] for o in record["objects"]],
                         ["|box0", "|box1", "|box2", "|box3", "|box4", "|odd"])
        self.assertEqual(record["more"], 1)  # the name over 1,024 characters
        self.assertEqual(record["objects"][-1], {"name": "|odd", "position": [0.0, 0.0, 2.0],
                                                 "size": [2.0, 1.0, 1.0], "selected": True})
        # a file that is no scene is said so
        with open(path, "w") as f:
            json.dump({"objects": [{"name": "x", "position": [1, 2]}]}, f)
        with self.assertRaises(ValueError) as caught:
            quorin_maya.scene.load(path)
        self.assertIn("object 0", str(caught.exception))

    def test_the_standalone_answers_a_scene_given_on_its_command_line(self):
        path = os.path.join(self.folder, "scene.json")
        with open(path, "w") as f:
            json.dump({"objects": [{"name": "|a", "position": [0, 0, 0], "size": [1, 1, 1]}]},
                      f)
        env = dict(os.environ, PYTHONPATH=PLUGIN, QUORIN_MAYA_HOME=self.folder)
        process = subprocess.Popen([sys.executable, "-m", "quorin_maya", "--standalone",
                                    "--port", "0", "--allow-all", "--scene", path],
                                   env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.addCleanup(process.wait)
        self.addCleanup(process.terminate)
        line = process.stdout.readline().decode()
        port = int(re.search(r"listening on 127\.0\.0\.1:(\d+)", line).group(1))
        app = App(port)
        self.apps.append(app)
        app.hello(results=1)
        app.send(self.scene_request())
        self.assertEqual(app.receive_record()["objects"][0]["name"], "|a")
        process.stdout.close()


class TrustTest(ServerCase):
    def run_one(self, server, text, app=None):
        app = app or self.connect(server)
        before = server.handled
        app.send(frame("python", text))
        self.handled(server, before + 1)
        return app

    def asked(self):
        return len(maya.calls_named("confirmDialog"))

    def paired_app(self, server, device="phone-1"):
        """A pairing app that the artist answers "Always": (app, secret)."""
        maya.cmds.confirm_answers.append("Always")
        app = self.connect(server)
        challenge, verdict = app.hello(device)
        self.assertEqual((verdict["quorin"], verdict["device"], verdict["maya"]),
                         ("paired", device, challenge["maya"]))
        self.assertEqual(len(verdict["secret"]), 64)
        return app, verdict["secret"]

    def test_a_paired_device_connects_after_a_restart_of_both_sides_without_asking(self):
        self.trust_file = os.path.join(self.folder, "home", "trusted.json")
        old_umask = os.umask(0o022)
        try:
            runner = self.maya_runner()
            server = self.serve(runner)
            app, secret = self.paired_app(server)
        finally:
            os.umask(old_umask)
        self.run_one(server, "a = 1", app)
        self.assertEqual((runner.namespace.get("a"), self.asked()), (1, 1))
        self.assertEqual((oct(os.stat(self.trust_file).st_mode & 0o777),
                          oct(os.stat(os.path.dirname(self.trust_file)).st_mode & 0o777)),
                         ("0o600", "0o700"))
        with open(self.trust_file) as f:
            saved = json.load(f)
        self.assertEqual(sorted(saved["devices"]), ["phone-1"])
        app.close()
        server.stop()
        # both sides start again: Maya from its file, the app with its kept secret
        later = self.serve(self.maya_runner())
        again = self.connect(later)
        challenge, verdict = again.hello("phone-1", secret)
        self.assertEqual((challenge["maya"], verdict), (saved["maya"],
                                                       {"quorin": "welcome", "paired": True}))
        self.run_one(later, "b = 2", again)
        self.assertEqual(self.asked(), 1)
        self.assertIn("is paired device phone-1", self.capture.text("out"))

    def test_a_copied_address_or_id_without_the_secret_is_refused(self):
        runner = self.maya_runner()
        server = self.serve(runner)
        app, secret = self.paired_app(server)
        app.close()
        # The peers below come from another computer with the paired device's address: a
        # second machine cannot run here, so the connection is told it is not this computer.
        from quorin_maya import commandserver
        original = commandserver.Connection.from_this_computer
        commandserver.Connection.from_this_computer = lambda conn: False
        self.addCleanup(setattr, commandserver.Connection, "from_this_computer", original)
        cases = [
            ("the paired id, no secret", "phone-1", None, "not paired",
             "it has no pairing secret"),
            ("the paired id, a guessed secret", "phone-1", "0" * 64, "wrong pairing secret",
             "a pairing secret that this Maya did not give"),
            ("a new id", "laptop", None, "not paired", "it has no pairing secret"),
        ]
        for what, device, guess, reason, said in cases:
            peer = self.connect(server)
            _, verdict = peer.hello(device, guess)
            self.assertEqual(verdict, {"quorin": "refused", "reason": reason}, what)
            self.assertTrue(peer.closed_by_server(), what)
            wait_for(lambda: said in self.capture.text("err"), what=what)
        legacy = self.connect(server)
        legacy.send(frame("python", "stolen = 1"))
        self.assertTrue(legacy.closed_by_server())
        self.assertEqual(self.asked(), 1)  # nobody was even asked about
        self.assertNotIn("stolen", runner.namespace)
        # the device that holds the secret is admitted from any address
        holder = self.connect(server)
        self.assertEqual(holder.hello("phone-1", secret)[1]["paired"], True)
        self.run_one(server, "mine = 2", holder)
        self.assertEqual(runner.namespace["mine"], 2)
        # until the artist lets new devices ask from anywhere for a while
        server.allow_new_devices(60)
        maya.cmds.confirm_answers.append("Allow once")
        tablet = self.connect(server)
        self.assertEqual(tablet.hello("tablet")[1], {"quorin": "welcome", "paired": False})

    def test_deny_refuses_the_device_and_its_unpaired_address_for_the_session(self):
        runner = self.maya_runner()
        server = self.serve(runner)
        _, secret = self.paired_app(server, "phone-1")
        maya.cmds.confirm_answers.append("Deny")
        app = self.connect(server)
        self.assertEqual(app.hello("laptop")[1], {"quorin": "refused", "reason": "denied"})
        self.assertTrue(app.closed_by_server())
        legacy = self.connect(server)
        legacy.send(frame("python", "x = 1"))
        self.assertTrue(legacy.closed_by_server())
        self.assertNotIn("x", runner.namespace)
        self.assertEqual(self.asked(), 2)
        self.assertIn("refused 127.0.0.1", self.capture.text("err"))
        # a paired device from the same address is not caught by the denial
        paired = self.connect(server)
        self.assertEqual(paired.hello("phone-1", secret)[1]["paired"], True)
        # a device this Maya forgot (with its address) pairs again, though it holds a secret
        self.assertEqual(server.trust.forget("127.0.0.1"), 1)  # its address: lifts the denial too
        maya.cmds.confirm_answers.append("Always")
        forgotten = self.connect(server)
        verdict = forgotten.hello("phone-1", secret)[1]
        self.assertEqual(verdict["quorin"], "paired")
        self.assertNotEqual(verdict["secret"], secret)
        # an app that does not pair is asked each time; "Always" is for this connection only
        later = self.serve(self.maya_runner())
        maya.cmds.confirm_answers.append("Always")
        self.run_one(later, "y = 1")
        self.assertIn("cannot pair; it is allowed for this connection only",
                      self.capture.text("err"))

    def test_batch_maya_cannot_ask_refuses_and_trust_device_pairs_once(self):
        maya.cmds.batch = True
        runner = self.maya_runner()
        server = self.serve(runner)
        app = self.connect(server)
        self.assertEqual(app.hello("phone-1")[1]["quorin"], "refused")
        self.assertIn("cannot ask you, so it was refused", self.capture.text("err"))
        self.assertIn("quorin_maya.trust_device('127.0.0.1')", self.capture.text("err"))
        server.trust.preapprove("127.0.0.1", 60)
        first = self.connect(server)
        self.assertEqual(first.hello("phone-1")[1]["quorin"], "paired")
        second = self.connect(server)
        self.assertEqual(second.hello("laptop")[1]["quorin"], "refused")  # once only

    def test_an_answer_after_the_app_has_gone_is_said_in_plain_words(self):
        runner = self.maya_runner()
        server = self.serve(runner)
        app = self.connect(server)
        asked = threading.Event()

        def ask(address):
            asked.set()
            conn = server.connections()[-1]
            wait_for(conn.gone, what="the app to go")
            return trust.ALWAYS
        runner.ask = ask
        app.sock.sendall(frame("quorin-hello", json.dumps({"device": "phone-1"})))
        self.assertEqual(app.receive_record()["quorin"], "challenge")
        app.sock.sendall(frame("quorin-proof", json.dumps({"proof": ""})))
        asked.wait(10)
        app.close()
        wait_for(lambda: "left before the answer" in self.capture.text("err"))
        self.assertIn("the device at 127.0.0.1:", self.capture.text("err"))
        self.assertIn("nothing was run and it was not paired", self.capture.text("err"))
        self.assertNotIn("Errno", self.capture.text())
        self.assertEqual(server.trust.paired(), [])

    def exchange(self, server, hello, proof=None):
        """A raw pairing exchange: the hello's text, then (after the challenge) the proof
        message's text; answers the records Maya sent and whether it closed the connection."""
        peer = self.connect(server)
        peer.sock.sendall(frame("quorin-hello", hello))
        records = []
        try:
            records.append(peer.receive_record())
            if proof is not None:
                raw = proof if isinstance(proof, bytes) else proof.encode("utf-8")
                peer.sock.sendall(b"quorin-proof" + SEP + raw + END)
                records.append(peer.receive_record())
        except AssertionError:
            pass  # closed
        return records, peer.closed_by_server()

    def test_a_proof_of_any_shape_is_answered_and_the_connection_closed(self):
        runner = self.maya_runner()
        server = self.serve(runner)
        _, secret = self.paired_app(server)
        hello = json.dumps({"device": "phone-1", "version": 1})
        wrong = {"quorin": "refused", "reason": "wrong pairing secret"}
        malformed = {"quorin": "refused", "reason": "malformed proof"}
        cases = [
            ("non-ASCII text", json.dumps({"proof": "\u00e9" * 64}), wrong),
            ("non-ASCII, unescaped", '{"proof":"%s"}' % ("\u00e9" * 64), wrong),
            ("an array", json.dumps({"proof": ["a" * 64]}), malformed),
            ("a number", json.dumps({"proof": 7}), malformed),
            ("an object", json.dumps({"proof": {"a": 1}}), malformed),
            ("true", json.dumps({"proof": True}), malformed),
            ("a bare array", json.dumps(["a" * 64]), malformed),
            ("no JSON", "not json at all", malformed),
            ("bytes that are no UTF-8", b"\xff\xfe{", malformed),
            ("a proof of bytes that are no UTF-8", b'{"proof":"\xff\xfe"}', wrong),
        ]
        for what, proof, verdict in cases:
            records, closed = self.exchange(server, hello, proof)
            self.assertEqual([r["quorin"] for r in records], ["challenge", "refused"], what)
            self.assertEqual((records[-1], closed), (verdict, True), what)
        self.assertEqual(self.asked(), 1)  # nobody was asked about
        for what, bad_hello in [("a hello that is no JSON", "{device"),
                                ("a hello that is an array", "[1]")]:
            records, closed = self.exchange(server, bad_hello)
            self.assertEqual((records, closed),
                             ([{"quorin": "refused", "reason": "malformed hello"}], True), what)
        self.assertNotIn("Traceback", self.capture.text())
        # the device that holds the secret is still admitted
        holder = self.connect(server)
        self.assertEqual(holder.hello("phone-1", secret)[1]["paired"], True)

    def flood_server(self, runner):
        store = trust.TrustStore(self.trust_file)
        server = CommandServer(runner, host="127.0.0.1", port=0, trust_store=store,
                               wrong_proofs_free=2, wrong_proof_delay=0.3,
                               wrong_proof_delay_max=0.6, quiet_after=5, summary_interval=0.5)
        server.start()
        self.servers.append(server)
        return server

    def test_wrong_proofs_from_one_address_are_slowed_and_the_owner_is_not(self):
        runner = self.maya_runner()
        server = self.flood_server(runner)
        _, secret = self.paired_app(server)
        waited = []
        for _ in range(4):
            peer = self.connect(server)
            started = time.monotonic()
            self.assertEqual(peer.hello("phone-1", "f" * 64)[1]["reason"],
                             "wrong pairing secret")
            waited.append(time.monotonic() - started)
        # two are answered at once, then each waits its delay, twice as long up to the bound
        self.assertGreaterEqual(waited[2], 0.3, waited)
        self.assertGreaterEqual(waited[3], 0.6, waited)
        # the holder of the secret, from the same address, is admitted without waiting its turn
        holder = self.connect(server)
        self.assertEqual(holder.hello("phone-1", secret)[1]["paired"], True)

    def test_a_flood_of_wrong_proofs_leaves_a_few_lines_in_the_script_editor(self):
        runner = self.maya_runner()
        server = self.flood_server(runner)
        _, secret = self.paired_app(server)
        lines_before = len(maya.utils.main_thread_calls)
        for _ in range(200):
            # an attacker that does not wait for the verdict
            peer = self.connect(server)
            peer.sock.sendall(frame("quorin-hello", json.dumps({"device": "phone-1"})))
            peer.receive_record()
            peer.sock.sendall(frame("quorin-proof", json.dumps({"proof": "0" * 64})))
            peer.close()
        wait_for(lambda: "refused with a wrong pairing secret" in self.capture.text("err"),
                 what="the summary line")
        holder = self.connect(server)
        self.assertEqual(holder.hello("phone-1", secret)[1]["paired"], True)
        wait_for(lambda: sum(int(n) for n in re.findall(
                     r"left out the lines of (\d+) connections", self.capture.text("err")))
                 + self.capture.count("disconnected") >= 200, what="every connection told")
        self.assertLess(len(maya.utils.main_thread_calls) - lines_before, 80)
        self.assertIn("is paired device phone-1", self.capture.text())

    def test_sixteen_slow_untrusted_peers_neither_lock_out_a_paired_app_nor_hold_memory(self):
        runner = self.maya_runner()
        store = trust.TrustStore(self.trust_file)
        server = CommandServer(runner, host="127.0.0.1", port=0, trust_store=store,
                               handshake_timeout=1.0)
        server.start()
        self.servers.append(server)
        _, secret = self.paired_app(server)
        answer = threading.Event()  # the artist never answers while the peers wait
        runner.ask = lambda address: (answer.wait(30), trust.DENY)[1]
        self.addCleanup(answer.set)
        body = b"x" * (60 << 20)
        peers = []
        for i in range(16):
            peer = self.connect(server)
            if i % 2:  # an unfinished 60 MB message, as much as the network takes of it
                peer.sock.setblocking(False)
                try:
                    peer.sock.send(b"python_velmoraScriptType_")
                    sent = 0
                    while sent < len(body):
                        sent += peer.sock.send(body[sent:sent + (1 << 20)])
                except BlockingIOError:
                    pass
                peer.sock.setblocking(True)
                peer.sock.settimeout(10)
            peers.append(peer)  # the others stay idle
        time.sleep(0.3)
        waiting = [c for c in server.connections() if not c.allowed]
        self.assertLessEqual(len(waiting), 4)
        self.assertLess(server.buffered_bytes(), 64 * 1024)
        # the paired app connects and runs while the sixteen (and their successors) wait
        for attempt in range(3):
            app = self.connect(server)
            self.assertEqual(app.hello("phone-1", secret)[1]["paired"], True)
            self.run_one(server, "ran_%d = True" % attempt, app)
            app.close()
        self.assertTrue(all(runner.namespace.get("ran_%d" % i) for i in range(3)))
        # the idle ones are closed after the short wait
        wait_for(lambda: len([c for c in server.connections() if not c.allowed]) <= 1,
                 what="the idle peers closed")
        self.assertIn("did not get as far as its admission within 1 s", self.capture.text("err"))
        self.assertIn("oldest of too many connections waiting", self.capture.text("err"))

    def test_trust_files_that_cannot_be_used_trust_nobody(self):
        with open(self.trust_file, "w") as f:
            f.write("{not json")
        lines = []
        store = trust.TrustStore(self.trust_file, report=lines.append)
        self.assertEqual(store.paired(), [])
        self.assertTrue(os.path.exists(self.trust_file + ".unreadable"))
        self.assertIn("could not be read", lines[0])
        # the addresses an older version trusted prove nothing: each device pairs again
        with open(self.trust_file, "w") as f:
            json.dump({"always": ["127.0.0.1", "192.168.1.31"]}, f)
        os.chmod(self.trust_file, 0o644)
        store = trust.TrustStore(self.trust_file, report=lines.append)
        self.assertEqual(store.paired(), [])
        self.assertIn("lists devices by address (127.0.0.1, 192.168.1.31)", lines[1])
        self.assertEqual(os.stat(self.trust_file).st_mode & 0o777, 0o600)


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
        self.assertEqual(app.hello()[1]["quorin"], "paired")  # trusted ahead of time
        wait_for(lambda: any(c.allowed for c in server.connections()),
                 what="the app's connection")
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
            self.assertEqual(app.hello()[1], {"quorin": "welcome", "paired": False})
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
        # through the same buffered reader that took the first line, which may hold more
        output = proc.stdout.read().decode()
        self.assertIn("there is no terminal to ask you about new devices, so devices that "
                      "are not paired yet will be refused", output)
        self.assertIn("the device at 127.0.0.1 asks to run scripts, but there is no terminal "
                      "to ask you, so it was refused", output)
        self.assertNotIn("never\n", output)


if __name__ == "__main__":
    unittest.main()
