"""The scene as the app draws it: each shape's transform with its world bounding box, and
the current selection, for the app's scene view (docs/maya-plugin.md, "The scene").

collect() reads Maya's scene through maya.cmds on Maya's main thread; load() reads a fixed
scene from a JSON file for the standalone mode. Both answer the same plain record, bounded
in objects, in name length and in bytes: what is left out is counted in "more".
"""

import json

SCENE_KIND = "quorin-scene"
# The version of the scene records; a challenge says it back.
SCENE_VERSION = 1
# The most objects one record carries, the longest name it keeps, and about the most bytes
# its objects take as JSON; beyond them objects are counted in "more" and left out.
MAX_OBJECTS = 20000
NAME_LIMIT = 1024
SCENE_BYTES = 8 * 1024 * 1024
# Shapes that are no object of the scene to draw.
SKIPPED_SHAPES = ("camera",)


class Scene(object):
    """Objects (dicts with name, position, size and, when selected, selected: true) and how
    many more were left out by the bounds."""

    def __init__(self):
        self.objects = []
        self.more = 0
        self._bytes = 0

    def add(self, name, position, size, selected):
        if (not isinstance(name, str) or not name or len(name) > NAME_LIMIT
                or len(self.objects) >= MAX_OBJECTS):
            self.more += 1
            return False
        entry = {"name": name, "position": [_number(v) for v in position],
                 "size": [abs(_number(v)) for v in size]}
        if selected:
            entry["selected"] = True
        cost = len(json.dumps(entry)) + 1
        if self._bytes + cost > SCENE_BYTES:
            self.more += 1
            return False
        self._bytes += cost
        self.objects.append(entry)
        return True

    def members(self):
        return {"objects": self.objects, "more": self.more}


def _number(value):
    number = float(value)
    if number != number or number in (float("inf"), float("-inf")):
        return 0.0
    return round(number, 4)


def collect(cmds):
    """The scene of this Maya: every transform that has a shape other than a camera, at the
    centre of its world bounding box, with the box's size. Must run on Maya's main thread."""
    scene = Scene()
    selected = set(cmds.ls(selection=True, long=True) or [])
    for name in cmds.ls(type="transform", long=True) or []:
        shapes = cmds.listRelatives(name, shapes=True, fullPath=True) or []
        if not shapes or all(cmds.nodeType(s) in SKIPPED_SHAPES for s in shapes):
            continue
        if len(scene.objects) >= MAX_OBJECTS or len(name) > NAME_LIMIT:
            scene.more += 1
            continue
        box = cmds.exactWorldBoundingBox(name)
        low, high = box[:3], box[3:6]
        scene.add(name, [(a + b) / 2.0 for a, b in zip(low, high)],
                  [b - a for a, b in zip(low, high)], name in selected)
    return scene


def load(path):
    """A fixed scene from a JSON file: {"objects": [{"name", "position", "size",
    "selected"}]}, bounded as a collected one. Raises ValueError naming the fault."""
    with open(path, "rb") as f:
        data = json.loads(f.read().decode("utf-8"))
    if not isinstance(data, dict) or not isinstance(data.get("objects"), list):
        raise ValueError("%s holds no {\"objects\": [...]} record" % path)
    scene = Scene()
    for i, item in enumerate(data["objects"]):
        try:
            position = [float(v) for v in item["position"]]
            size = [float(v) for v in item["size"]]
            if len(position) != 3 or len(size) != 3:
                raise ValueError
        except (KeyError, TypeError, ValueError):
            raise ValueError("object %d of %s needs a name, a position [x, y, z] and a size "
                             "[x, y, z]" % (i, path))
        scene.add(item.get("name"), position, size, bool(item.get("selected")))
    return scene
