import ast
import base64
import json
import os
import tempfile
import unittest

from quorin_maya import protocol
from quorin_maya.protocol import MessageReader, QuorinError

END = protocol.END_OF_SCRIPT.encode()


def feed_all(chunks, limit=protocol.DEFAULT_MESSAGE_LIMIT):
    reader = MessageReader(limit)
    events = []
    for chunk in chunks:
        events.extend(reader.feed(chunk))
    return events, reader


def split(data, *cuts):
    points = (0,) + cuts + (len(data),)
    return [data[a:b] for a, b in zip(points, points[1:])]


class MessageReaderTest(unittest.TestCase):
    def test_chunkings(self):
        one = b"python_velmoraScriptType_print(1)" + END
        two = b"mel_velmoraScriptType_polyCube;" + END
        cases = [
            ("one chunk", [one], [one[:-23]]),
            ("three chunks", split(one, 5, 20), [one[:-23]]),
            ("two messages in one chunk", [one + two], [one[:-23], two[:-23]]),
            ("next message begins in the same chunk", [one + two[:4], two[4:]],
             [one[:-23], two[:-23]]),
            ("no marker yet", [one[:-1]], []),
            ("empty message", [END], [b""]),
            ("empty chunks", [b"", one, b""], [one[:-23]]),
        ]
        for what, chunks, expected in cases:
            events, _ = feed_all(chunks)
            self.assertEqual(events, [("message", m) for m in expected], what)

    def test_every_split_of_marker_and_characters(self):
        data = "python_velmoraScriptType_s = 'é😀'".encode("utf-8") + END + b"short_velmoraScriptType_Outliner" + END
        for i in range(1, len(data)):
            for j in range(i, len(data)):
                events, reader = feed_all(split(data, i, j))
                self.assertEqual([protocol.decode(m) for _, m in events],
                                 ["python_velmoraScriptType_s = 'é😀'",
                                  "short_velmoraScriptType_Outliner"], (i, j))
                self.assertEqual(reader.buffered, 0)

    def test_message_over_the_limit_is_dropped_once_and_reading_goes_on(self):
        good = b"python_velmoraScriptType_ok" + END
        big = b"x" * 250
        # in pieces: dropped when the limit is passed, then only a marker's tail is kept
        events, reader = feed_all([big[i:i + 40] for i in range(0, 250, 40)] + [END + good], 100)
        self.assertEqual(events, [("dropped", 120), ("message", good[:-23])])
        # whole, with its marker and the next message in the same chunk
        events, _ = feed_all([big + END + good], 100)
        self.assertEqual(events, [("dropped", 250), ("message", good[:-23])])
        # the dropped message's marker split at every position
        for k in range(1, len(END)):
            tail = END + good
            events, _ = feed_all([big, tail[:k], tail[k:]], 100)
            self.assertEqual(events, [("dropped", 250), ("message", good[:-23])], k)
        # exactly at the limit is still a message
        events, _ = feed_all([b"y" * 100 + END], 100)
        self.assertEqual(events, [("message", b"y" * 100)])
        reader = MessageReader(100)
        reader.feed(big)
        self.assertLess(len(reader._buffer), len(END))
        self.assertEqual(reader.feed(big), [])  # still inside the same dropped message

    def test_kind_is_split_at_the_first_separator(self):
        cases = [
            ("python_velmoraScriptType_print(1)", ("python", "print(1)")),
            ("python_velmoraScriptType_s = '_velmoraScriptType_'",
             ("python", "s = '_velmoraScriptType_'")),
            ("_velmoraScriptType_", ("", "")),
            ("no separator", (None, "no separator")),
        ]
        for text, expected in cases:
            self.assertEqual(protocol.split_kind(text), expected, text)

    def test_invalid_utf8_becomes_replacement_characters(self):
        self.assertEqual(protocol.decode(b"a\xffb\xc3"), "a\ufffdb\ufffd")


class ScriptMessageTest(unittest.TestCase):
    def test_exact_bytes_of_a_script(self):
        data = protocol.script_data("Caf\u00e9", "print(1)\n", icon="iVBO", description="a \"d\"")
        self.assertEqual(
            protocol.script_message(data),
            b'{"name":"Caf\xc3\xa9","icon":"iVBO","language":"python","command":"print(1)\\n",'
            b'"software":"Autodesk Maya","description":"a \\"d\\""}_velmora_end_of_script_')

    def test_end_marker_inside_a_script_cannot_end_the_message(self):
        command = "END = '_velmora_end_of_script_velmora_end_of_script_'\\_velmora_end_of_script_"
        message = protocol.script_message(protocol.script_data("m", command))
        self.assertEqual(message.count(END), 1)
        self.assertTrue(message.endswith(END))
        self.assertEqual(json.loads(message[:-len(END)].decode())["command"], command)

    def test_fields_must_be_text(self):
        with self.assertRaisesRegex(QuorinError, "description must be text"):
            protocol.script_data("n", "c", description=3)

    def test_icon_is_base64_png_and_other_files_are_refused(self):
        folder = tempfile.mkdtemp()
        png = os.path.join(folder, "icon.png")
        jpg = os.path.join(folder, "icon.jpg")
        with open(png, "wb") as f:
            f.write(protocol.PNG_SIGNATURE + b"rest")
        with open(jpg, "wb") as f:
            f.write(b"\xff\xd8\xff\xe0JFIF")
        self.assertEqual(base64.b64decode(protocol.icon_base64(png)), protocol.PNG_SIGNATURE + b"rest")
        with self.assertRaisesRegex(QuorinError, "icon.jpg is not a PNG image"):
            protocol.icon_base64(jpg)
        with self.assertRaisesRegex(QuorinError, "cannot read the icon"):
            protocol.icon_base64(os.path.join(folder, "missing.png"))
        self.assertEqual(protocol.icon_base64(None), "")


class PluginSourceTest(unittest.TestCase):
    def test_parses_as_the_oldest_python_of_supported_maya(self):
        # Maya 2022 ships Python 3.7: no walrus, no positional-only parameters.
        folder = os.path.dirname(protocol.__file__)
        for name in sorted(os.listdir(folder)):
            if name.endswith(".py"):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    ast.parse(f.read(), name, feature_version=(3, 7))


if __name__ == "__main__":
    unittest.main()
