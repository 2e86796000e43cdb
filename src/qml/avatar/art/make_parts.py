#!/usr/bin/env python3
"""Draws the character kit's parts: one vector file per part and view, written next to this
script as <Part>/<Collection>/<Item>.<front|side|back>.svg. Run it again after changing a part
(python3 make_parts.py); the files it writes are kept in the repository.

Every figure is 64 x 96 units: the head is centred at (32, 29), the shoulders at y 44, the
feet at y 89. "side" is the figure facing left; the kit mirrors it for facing right. One
style for all: flat fills, a soft shade, a dark plum outline.

Parts drawn in greys (white #ffffff, shade #e4e4e4) take the colour of their tint: skin, ears,
hair and beards. Every other part is drawn in its own colours, and a tint given in the
appearance still colours its grey pixels (steel)."""

import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#2d2433"
SW = 1.2
SKIN, SKIN_SHADE = "#ffffff", "#e4e4e4"
HAIR, HAIR_SHADE = "#f2f2f2", "#cdcdcd"
STEEL, STEEL_DARK = "#b9c1ca", "#8d96a1"


def el(tag, fill="none", stroke=INK, sw=SW, extra="", **attrs):
    a = " ".join(f'{k.replace("_", "-")}="{v}"' for k, v in attrs.items())
    s = f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round" stroke-linecap="round"' if stroke else ""
    return f'<{tag} {a} fill="{fill}"{s}{extra}/>'


def path(d, fill="none", stroke=INK, width=SW, extra=""):
    return el("path", fill, stroke, width, extra, d=d)


def ellipse(cx, cy, rx, ry, fill, stroke=INK, width=SW):
    return el("ellipse", fill, stroke, width, cx=cx, cy=cy, rx=rx, ry=ry)


def circle(cx, cy, r, fill, stroke=INK, width=SW):
    return el("circle", fill, stroke, width, cx=cx, cy=cy, r=r)


def rect(x, y, w, h, fill, rx=0, stroke=INK, width=SW):
    return el("rect", fill, stroke, width, x=x, y=y, width=w, height=h, rx=rx)


def group(content, transform):
    return f'<g transform="{transform}">{"".join(content)}</g>'


def mirror(content):
    """The same drawing mirrored about the figure's middle."""
    return group(content, "translate(64,0) scale(-1,1)")


PARTS = {}


def part(name, item, front=None, side=None, back=None):
    PARTS[(name, item)] = {"front": front, "side": side, "back": back}


# ---- Bodies: skin (tinted) with their clothes (their own colours).

def body_front(clothes):
    return [
        rect(24, 64, 7, 24, SKIN, 3), rect(33, 64, 7, 24, SKIN, 3),
        ellipse(27.5, 89, 5, 2.8, "#5a3b2a"), ellipse(36.5, 89, 5, 2.8, "#5a3b2a"),
        rect(16, 45, 6.5, 19, SKIN, 3), rect(41.5, 45, 6.5, 19, SKIN, 3),
        circle(19.2, 66, 3.2, SKIN), circle(44.8, 66, 3.2, SKIN),
        rect(28.5, 39, 7, 7, SKIN_SHADE, 2),
        rect(22, 44, 20, 25, SKIN, 6),
    ] + clothes + [
        ellipse(32, 29, 15, 14, SKIN),
        ellipse(32, 38.5, 7, 2.4, SKIN_SHADE, stroke=None),
        ellipse(32, 33.5, 1.6, 1.2, SKIN_SHADE, stroke=None),
    ]


def body_side(clothes):
    return [
        rect(29.5, 64, 7, 24, SKIN_SHADE, 3), ellipse(30, 89, 6, 2.8, "#4a2f22"),
        rect(25, 44, 14, 25, SKIN, 6),
        rect(26.5, 64, 7, 24, SKIN, 3), ellipse(26.5, 89, 6, 2.8, "#5a3b2a"),
        rect(28.5, 39, 7, 7, SKIN_SHADE, 2),
    ] + clothes + [
        rect(28.5, 46, 6.5, 18, SKIN, 3), circle(31.7, 66, 3.2, SKIN),
        ellipse(31, 29, 14, 14, SKIN),
        circle(17.6, 32, 2.2, SKIN),
    ]


def body_back(clothes):
    return [
        rect(24, 64, 7, 24, SKIN, 3), rect(33, 64, 7, 24, SKIN, 3),
        ellipse(27.5, 89, 5, 2.8, "#4a2f22"), ellipse(36.5, 89, 5, 2.8, "#4a2f22"),
        rect(16, 45, 6.5, 19, SKIN, 3), rect(41.5, 45, 6.5, 19, SKIN, 3),
        circle(19.2, 66, 3.2, SKIN), circle(44.8, 66, 3.2, SKIN),
        rect(22, 44, 20, 25, SKIN, 6),
    ] + clothes + [
        rect(28.5, 39, 7, 7, SKIN_SHADE, 2),
        ellipse(32, 29, 15, 14, SKIN),
    ]


SHIRT, SHIRT_DARK, PANTS, BELT = "#3f8f8a", "#2f6f6b", "#34507a", "#4a3528"


def shirt_front():
    return [path("M22.5,50 C22,45 26,44 28.5,44 L35.5,44 C38,44 42,45 41.5,50 L41.5,62 L22.5,62 Z", SHIRT),
            path("M28.5,44 L32,48 L35.5,44", stroke=SHIRT_DARK)]


def shirt_side():
    return [path("M25.5,50 C25.5,45 28,44 30,44 L34,44 C37,44 38.5,46 38.5,50 L38.5,62 L25.5,62 Z", SHIRT)]


def legs(kind, view):
    """Trousers, shorts or a tunic over the legs."""
    bottom = {"pants": 86, "shorts": 74, "tunic": 76}[kind]
    colour = PANTS if kind != "tunic" else "#8a5a3c"
    if view == "side":
        out = [rect(25.5, 60, 11.5, bottom - 60, colour, 3)]
    elif kind == "tunic":
        out = [path(f"M22,58 L42,58 L44,{bottom} L20,{bottom} Z", colour)]
    else:
        out = [rect(23.5, 60, 8, bottom - 60, colour, 3), rect(32.5, 60, 8, bottom - 60, colour, 3),
               rect(23.5, 60, 17, 6, colour, 2)]
    w = 11.5 if view == "side" else 18
    x = 25.5 if view == "side" else 23
    out.append(rect(x, 59, w, 3.2, BELT, 1))
    return out


for item, kind in (("HumanPants", "pants"), ("HumanShorts", "shorts"), ("HumanTunic", "tunic")):
    part("Body", "Basic/" + item,
         front=body_front(legs(kind, "front") + shirt_front()),
         side=body_side(legs(kind, "side") + shirt_side()),
         back=body_back(legs(kind, "back") + shirt_front()[:1]))


# ---- Ears (tinted).

def ear_human(cx, side=False):
    rx, ry = (3, 4.4) if side else (2.8, 4.2)
    return [ellipse(cx, 30, rx, ry, SKIN), path(f"M{cx - 0.8},28 C{cx + 1},29 {cx + 1},31 {cx - 0.8},32", stroke=INK, width=0.8)]


def ear_pointed(cx, length, direction):
    tip = cx + direction * length
    return [path(f"M{cx},26 L{tip},{23 - length / 3} L{cx + direction * 1.5},34 C{cx},34 {cx - direction},31 {cx},26 Z", SKIN)]


part("Ears", "Basic/Human", front=ear_human(16.8) + ear_human(47.2), side=ear_human(35, True),
     back=ear_human(16.8) + ear_human(47.2))
part("Ears", "Basic/Elf", front=ear_pointed(18, 6, -1) + ear_pointed(46, 6, 1),
     side=ear_pointed(34, 7, 1), back=ear_pointed(18, 6, -1) + ear_pointed(46, 6, 1))
part("Ears", "Basic/Goblin", front=ear_pointed(18, 11, -1) + ear_pointed(46, 11, 1),
     side=ear_pointed(34, 12, 1), back=ear_pointed(18, 11, -1) + ear_pointed(46, 11, 1))


# ---- Faces: eyes, eyebrows, mouths (front and side; nothing from the back).

EYES_FRONT = (26, 38)
EYE_SIDE = 21.5


def eye_round(cx, lashes=False):
    out = [ellipse(cx, 30, 2.6, 3.1, "#ffffff", width=0.9), circle(cx - 0.3, 30.4, 1.5, INK, stroke=None),
           circle(cx - 0.8, 29.6, 0.5, "#ffffff", stroke=None)]
    if lashes:
        out.append(path(f"M{cx - 2.8},27.8 L{cx - 3.8},26.8 M{cx + 2.6},27.6 L{cx + 3.4},26.4", width=0.9))
    return out


def eye_angry(cx, right):
    d = 1 if right else -1
    return [path(f"M{cx - 2.6},{29 - d * 0.8} L{cx + 2.6},{29 + d * 0.8} L{cx + 2.2},31.5 C{cx},33.2 {cx - 2},32.5 {cx - 2.6},31 Z", "#ffffff", width=0.9),
            circle(cx, 31, 1.3, INK, stroke=None)]


def eye_dead(cx):
    return [path(f"M{cx - 2},28 L{cx + 2},32 M{cx + 2},28 L{cx - 2},32", width=1.4)]


def eye_happy(cx):
    return [path(f"M{cx - 2.6},31 C{cx - 1.5},27.6 {cx + 1.5},27.6 {cx + 2.6},31", width=1.4)]


def face(fn, *args):
    return dict(front=fn(EYES_FRONT[0], *args[:1]) + fn(EYES_FRONT[1], *args[1:2]), side=fn(EYE_SIDE, *args[:1]))


part("Eyes", "Basic/Boy", **face(eye_round))
part("Eyes", "Basic/Girl", **face(eye_round, True, True))
part("Eyes", "Emoji/AngryEyes3", **face(eye_angry, False, True))
part("Eyes", "Emoji/DeadEyes3", **face(eye_dead))
part("Eyes", "Emoji/HappyEyes", **face(eye_happy))


def brow(cx, tilt, width=1.4, lift=0.0):
    return [path(f"M{cx - 2.6},{24.6 - lift + tilt} L{cx + 2.6},{24.6 - lift - tilt}", width=width)]


def brows(tilt, width=1.4, lift=0.0):
    return dict(front=brow(EYES_FRONT[0], tilt, width, lift) + brow(EYES_FRONT[1], -tilt, width, lift),
                side=brow(EYE_SIDE, -tilt, width, lift))


part("Eyebrows", "Basic/Default", **brows(0.3))
part("Eyebrows", "Basic/Thick", **brows(0.2, 2.4))
part("Eyebrows", "Emoji/AngryBrows", **brows(-1.3, 1.8))
# The worried brows of the happy and dead looks.
part("Eyebrows", "Emoji/DeadEyebrowns1", **brows(1.2, 1.3, 1.0))


def mouth(d_front, d_side, fill="none"):
    part_args = dict(front=[path(d_front, fill)], side=[path(d_side, fill)])
    return part_args


part("Mouth", "Basic/Default", **mouth("M29,36.6 C30.5,38.4 33.5,38.4 35,36.6", "M19,36.8 C20,38.2 22,38.2 23,37"))
part("Mouth", "Basic/Smirk", **mouth("M29,37.6 C31,38.4 34,37.6 35.5,35.6", "M19,37.4 C20.5,38 22,37.6 23.2,36"))
part("Mouth", "Basic/Open", **mouth("M29,36.2 C30,40.5 34,40.5 35,36.2 Z", "M19,36.4 C19.5,40 22.5,40 23,36.4 Z", "#8c2f3d"))
part("Mouth", "Emoji/AngryMouth1", **mouth("M29,38.6 C30.5,36.4 33.5,36.4 35,38.6", "M19,38.6 C20,36.8 22,36.8 23,38.4"))
part("Mouth", "Emoji/DeadMouth1", **mouth("M28.5,37.5 C29.5,36.3 30.5,38.7 31.5,37.5 C32.5,36.3 33.5,38.7 34.5,37.5 L35.5,37.2",
                                          "M18.5,37.5 C19.5,36.3 20.5,38.7 21.5,37.5 C22.5,36.3 23.5,38.2 23.8,37.4"))


# ---- Hair (tinted): ten styles.

CAP_BACK = "M16.3,31 C14.5,4.5 49.5,4.5 47.7,31 L46.5,40 C40,44.5 24,44.5 17.5,40 Z"


def cap_front(fringe):
    return path("M16.4,32 C14.6,4.5 49.4,4.5 47.6,32 " + fringe + " Z", HAIR)


def cap_side(fringe):
    return path("M16.8,27 C16,4 43,2.5 45.6,28 L45.3,40 L40.5,40 L39.5,30 " + fringe + " Z", HAIR)


def shade_front():
    return path("M20,18 C25,15 39,15 44,18", stroke=HAIR_SHADE, width=1.6)


MESSY_F = "L45,23.5 L41.5,27 L39,21.5 L35.5,25.5 L32,20.5 L28.5,25.5 L25,21.5 L22,26.5 L19,23"
SMOOTH_F = "C44,22 38,20.5 32,21 C26,20.5 20,22 16.4,32"
SIDE_MESSY = "L36,22.5 L33,26 L30,21 L26.5,25 L23.5,20.5 L20,24.5"
SIDE_SMOOTH = "C34,21.5 24,20.5 16.8,27"

HAIRS = {}
HAIRS["CasualMessy"] = dict(front=[cap_front(MESSY_F), shade_front()], side=[cap_side(SIDE_MESSY)],
                            back=[path(CAP_BACK, HAIR), path("M22,38 L24,43 L27,39 L30,44 L33,39 L36,44 L39,39 L42,43", HAIR)])
HAIRS["Short"] = dict(front=[cap_front(SMOOTH_F), shade_front()], side=[cap_side(SIDE_SMOOTH)], back=[path(CAP_BACK, HAIR)])
long_front = [path("M14,27 L19,27 L19.5,54 L13.5,52 Z", HAIR), path("M45,27 L50,27 L50.5,52 L44.5,54 Z", HAIR)]
HAIRS["Long"] = dict(front=long_front + [cap_front(SMOOTH_F), shade_front()],
                     side=[path("M36,26 L47,27 L48,55 L37,53 Z", HAIR), cap_side(SIDE_SMOOTH)],
                     back=[path("M16,30 C14,4.5 50,4.5 48,30 L50,56 C40,59 24,59 14,56 Z", HAIR)])
HAIRS["Ponytail"] = dict(front=[cap_front(SMOOTH_F), shade_front()],
                         side=[path("M43,22 C52,24 53,38 50,50 C47,44 44,36 42,30 Z", HAIR), cap_side(SIDE_SMOOTH)],
                         back=[path(CAP_BACK, HAIR), path("M29,30 C27,40 29,50 32,56 C35,50 37,40 35,30 Z", HAIR),
                               rect(29, 29, 6, 3, "#c04a4a", 1)])
HAIRS["Mohawk"] = dict(front=[path("M27,24 L26,9 L29,12 L30,5 L32,10 L34,5 L35,12 L38,9 L37,24 Z", HAIR)],
                       side=[path("M18,20 L14,12 L20,14 L20,6 L26,11 L28,3 L32,10 L37,5 L38,13 L44,10 L42,22 C34,16 26,16 18,20 Z", HAIR)],
                       back=[path("M28,40 L27,8 L32,4 L37,8 L36,40 Z", HAIR)])
HAIRS["Bun"] = dict(front=[circle(32, 11, 6, HAIR), cap_front(SMOOTH_F), shade_front()],
                    side=[circle(38, 12, 6, HAIR), cap_side(SIDE_SMOOTH)],
                    back=[path(CAP_BACK, HAIR), circle(32, 11, 6, HAIR)])
SPIKES_F = "M16.4,31 L13,22 L19,20 L17,11 L24,14 L26,5 L31,12 L35,4 L38,12 L45,7 L44,16 L51,17 L47.6,31 L44,23 L32,21 L20,23 Z"
HAIRS["Spiky"] = dict(front=[path(SPIKES_F, HAIR)],
                      side=[path("M16.8,27 L15,18 L20,17 L19,8 L26,12 L30,3 L34,11 L41,7 L41,16 L49,18 L45.5,30 L45.3,40 L40.5,40 L39.5,30 L30,22 L20,24 Z", HAIR)],
                      back=[path("M16.3,31 L12,21 L18,18 L16,9 L24,12 L27,3 L32,10 L37,3 L40,12 L48,9 L46,18 L52,21 L47.7,31 L46.5,40 C40,44.5 24,44.5 17.5,40 Z", HAIR)])
curls = [circle(x, y, 4, HAIR) for x, y in ((18, 22), (22, 16), (28, 13), (34, 12.5), (40, 14.5), (45, 19.5), (47, 26))]
HAIRS["Curly"] = dict(front=[cap_front(SMOOTH_F)] + curls, side=[cap_side(SIDE_SMOOTH)] + [circle(x, y, 4, HAIR) for x, y in ((20, 18), (26, 13), (33, 12), (40, 15), (44, 21), (45.5, 28), (44, 35))],
                      back=[path(CAP_BACK, HAIR)] + curls + [circle(x, y, 4, HAIR) for x, y in ((19, 33), (25, 39), (32, 41), (39, 39), (45, 33))])
braid = lambda x: [ellipse(x, y, 2.6, 3.2, HAIR) for y in (34, 40, 46, 52)] + [rect(x - 2, 55, 4, 2.5, "#c04a4a", 1)]
HAIRS["Braids"] = dict(front=braid(17) + braid(47) + [cap_front(SMOOTH_F), shade_front()],
                       side=braid(38) + [cap_side(SIDE_SMOOTH)], back=[path(CAP_BACK, HAIR)] + braid(20) + braid(44))
HAIRS["Bob"] = dict(front=[path("M15,25 L20,25 L21,43 L14.5,42 Z", HAIR), path("M44,25 L49,25 L49.5,42 L43,43 Z", HAIR), cap_front(SMOOTH_F), shade_front()],
                    side=[path("M35,24 L47,26 L46.5,43 L36,43 Z", HAIR), cap_side(SIDE_SMOOTH)],
                    back=[path("M16,30 C14,4.5 50,4.5 48,30 L49,43 C40,46 24,46 15,43 Z", HAIR)])
for name, views in HAIRS.items():
    part("Hair", "Basic/" + name, **views)


# ---- Beards (tinted).

part("Beard", "Basic/Full",
     front=[path("M17,29 C16.5,50 47.5,50 47,29 L45,33 C44,39.5 39,40.5 32,40.5 C25,40.5 20,39.5 19,33 Z", HAIR),
            path("M27.5,35.6 C30,34 34,34 36.5,35.6 C35,36.6 29,36.6 27.5,35.6 Z", HAIR)],
     side=[path("M36,29 C37,46 24,49 17,41 L18.5,37 C22,40 26,40 30,36 Z", HAIR)])
part("Beard", "Basic/Goatee", front=[path("M29,40 C30,46 34,46 35,40 C33,41 31,41 29,40 Z", HAIR)],
     side=[path("M18,39.5 C18,45 22,45 23,40 Z", HAIR)])
part("Beard", "Basic/Moustache", front=[path("M26.5,36.5 C28,33.5 31,34 32,35.5 C33,34 36,33.5 37.5,36.5 C35,35.5 33,36.5 32,36.8 C31,36.5 29,35.5 26.5,36.5 Z", HAIR)],
     side=[path("M17.5,36 C19,33.5 22,34 23.5,35.8 C21.5,35.4 19.5,36 17.5,36 Z", HAIR)])


# ---- Helmets and hats (their brims at y 22 and lower; cropped hair shows only below).

def helm_iron(view):
    if view == "side":
        return [path("M15.5,29 C15,3.5 46,3 46.5,30 L46.5,34 L37,34 L35,27 L15.5,29 Z", STEEL),
                path("M16,24 L46,24", stroke=STEEL_DARK, width=2), circle(40, 30, 1, STEEL_DARK, stroke=None)]
    out = [path("M15.3,30 C14.8,5 49.2,5 48.7,30 L48.7,33 L44,33 L44,26 L20,26 L20,33 L15.3,33 Z", STEEL),
           path("M15.6,23.5 L48.4,23.5", stroke=STEEL_DARK, width=2)]
    if view == "front":
        out.append(rect(30.5, 23, 3, 13, STEEL, 1.2))
    else:
        out.append(path("M32,11 L32,23", stroke=STEEL_DARK, width=1.6))
    return out


HOOD = "#4d6b3a"
part("Helmet", "Basic/IronHelm", front=helm_iron("front"), side=helm_iron("side"), back=helm_iron("back"))
part("Helmet", "Basic/Hood",
     front=[path("M12.5,40 C10,-2 54,-2 51.5,40 L53,47 L11,47 Z M32,19 C22,19 19,27 19.5,34 C20,42 26,44 32,44 C38,44 44,42 44.5,34 C45,27 42,19 32,19 Z",
                 HOOD, extra=' fill-rule="evenodd"')],
     side=[path("M14.5,30 C13,-2 50,-2 49,34 L51,47 L28,47 L28,42 C24,42 18,40 17,34 C17,27 20,22 24,21 Z", HOOD)],
     back=[path("M12.5,40 C10,-2 54,-2 51.5,40 L53,47 L11,47 Z", HOOD), path("M32,8 L32,44", stroke="#3b5430")])
part("Helmet", "Basic/Crown",
     front=[path("M20,22 L19,10 L24.5,16 L28,8 L32,15 L36,8 L39.5,16 L45,10 L44,22 Z", "#e9b93a"),
            circle(32, 19, 1.6, "#c23b4b", width=0.8), circle(24.5, 19.5, 1.2, "#3b7bc2", width=0.8), circle(39.5, 19.5, 1.2, "#3b7bc2", width=0.8)],
     side=[path("M22,21 L21,9.5 L26,15.5 L30,8 L33.5,15 L38,9 L38,21 Z", "#e9b93a"), circle(30, 18.5, 1.4, "#c23b4b", width=0.8)],
     back=[path("M20,22 L19,10 L24.5,16 L28,8 L32,15 L36,8 L39.5,16 L45,10 L44,22 Z", "#e9b93a")])
part("Helmet", "Basic/Cap",
     front=[path("M16,24 C15,6 49,6 48,24 Z", "#c0433e"), path("M17,24 C24,27.5 40,27.5 47,24 C40,25 24,25 17,24 Z", "#8f2d2a"),
            circle(32, 12.2, 1.4, "#8f2d2a", width=0.8)],
     side=[path("M18,23 C17,5 45,5 45.5,24 Z", "#c0433e"), path("M19,23 C14,22.5 9,23.5 7,25 C12,26 17,25.5 19,24.5 Z", "#8f2d2a")],
     back=[path("M16,24 C15,6 49,6 48,24 Z", "#c0433e"), rect(28, 20, 8, 4, "#8f2d2a", 1.5)])
part("Helmet", "Basic/Wizard",
     front=[path("M32,1 C36,8 42,14 47,22 L17,22 C22,14 28,8 32,1 Z", "#4b3a8c"), path("M12,23 C22,19 42,19 52,23 C42,26 22,26 12,23 Z", "#3a2c70"),
            path("M27,14 L28,16 L30,16.2 L28.5,17.5 L29,19.5 L27,18.3 L25,19.5 L25.5,17.5 L24,16.2 L26,16 Z", "#f2d35b", width=0.6)],
     side=[path("M26,1 C33,8 40,14 45,22 L17,22 C21,14 23,8 26,1 Z", "#4b3a8c"), path("M10,23 C20,19 40,19 50,23 C40,26 20,26 10,23 Z", "#3a2c70")],
     back=[path("M32,1 C36,8 42,14 47,22 L17,22 C22,14 28,8 32,1 Z", "#4b3a8c"), path("M12,23 C22,19 42,19 52,23 C42,26 22,26 12,23 Z", "#3a2c70")])


# ---- Glasses and masks.

part("Glasses", "Basic/Round",
     front=[circle(26, 30, 4, "#cfe6f2", width=1.1), circle(38, 30, 4, "#cfe6f2", width=1.1), path("M30,29.5 C31,28.5 33,28.5 34,29.5", width=1.1),
            path("M22,29.5 L17.5,28.5 M42,29.5 L46.5,28.5", width=1.1)],
     side=[circle(21.5, 30, 4, "#cfe6f2", width=1.1), path("M25.5,29.5 L35,28.5", width=1.1)])
part("Glasses", "Basic/Shades",
     front=[rect(21, 27, 9.5, 6, "#23232b", 2.5), rect(33.5, 27, 9.5, 6, "#23232b", 2.5), path("M30.5,29 L33.5,29", width=1.2),
            path("M21,28.5 L17.5,28 M43,28.5 L46.5,28", width=1.2), path("M23,28.5 L25.5,28.5 M35.5,28.5 L38,28.5", stroke="#6d6d7a", width=0.9)],
     side=[rect(17.5, 27, 8, 6, "#23232b", 2.5), path("M25.5,28.5 L35,28", width=1.2)])
part("Glasses", "Basic/Monocle",
     front=[circle(38, 30, 4.2, "#d8ecf5", stroke="#b8902e", width=1.3), path("M41.5,32.5 C44,38 42,44 40,46", stroke="#b8902e", width=0.8)],
     side=[circle(21.5, 30, 4.2, "#d8ecf5", stroke="#b8902e", width=1.3)])
BANDANA = "#b8423a"
part("Mask", "Basic/Bandana",
     front=[path("M16.8,33 C20,31.5 44,31.5 47.2,33 C46.5,40 41,46 32,47 C23,46 17.5,40 16.8,33 Z", BANDANA),
            path("M24,37 L26,37 M38,37 L40,37 M31,42 L33,42", stroke="#f1e3d3", width=1.3)],
     side=[path("M17,33 C24,31.5 36,31.5 44.5,33.5 L44,38 C38,44 24,47 17,41 Z", BANDANA)],
     back=[path("M17,33 C24,34.5 40,34.5 47,33 L47,37 C40,39 24,39 17,37 Z", BANDANA), path("M32,36 L28,44 L31,43 L32,46 L33,43 L36,44 Z", BANDANA)])
NINJA = "#2f3140"
part("Mask", "Basic/Ninja",
     front=[path("M16.8,30 C16,4.5 48,4.5 47.2,30 C47,38 42,44 32,44 C22,44 17,38 16.8,30 Z M20.5,27.5 C25,26 39,26 43.5,27.5 L43,33 C38,34.5 26,34.5 21,33 Z",
                 NINJA, extra=' fill-rule="evenodd"')],
     side=[path("M17,29 C16,4 45,3 45.5,30 C45,40 38,44 30,44 C24,44 18,40 17,35 L17.3,33 C20,34 24,34 26,33 L26,27 C22,26.5 19,26.5 17,27 Z", NINJA)],
     back=[path("M16.6,30 C15,4.5 49,4.5 47.4,30 C47,38 42,44 32,44 C22,44 17,38 16.6,30 Z", NINJA), path("M30,28 L24,40 M34,28 L40,40", stroke=NINJA, width=3)])


# ---- Armour.

LEATHER, LEATHER_DARK = "#8a5a34", "#6a4226"
part("Armor", "Basic/Leather",
     front=[path("M21.5,46 C22,44 26,43.5 28.5,43.5 L32,50 L35.5,43.5 C38,43.5 42,44 42.5,46 L42.5,63 L21.5,63 Z", LEATHER),
            path("M24,52 L40,52 M24,57 L40,57", stroke=LEATHER_DARK), rect(14.8, 44, 8, 6, LEATHER, 3), rect(41.2, 44, 8, 6, LEATHER, 3)],
     side=[path("M24.8,46 C25,44 28,43.5 30,43.5 L35,43.5 C38,44 39.2,45 39.2,47 L39.2,63 L24.8,63 Z", LEATHER),
           path("M25,52 L39,52 M25,57 L39,57", stroke=LEATHER_DARK), rect(27.5, 44.5, 8.5, 6, LEATHER, 3)],
     back=[rect(21.5, 43.5, 21, 19.5, LEATHER, 5), path("M32,44 L32,63", stroke=LEATHER_DARK), rect(14.8, 44, 8, 6, LEATHER, 3), rect(41.2, 44, 8, 6, LEATHER, 3)])
part("Armor", "Basic/Plate",
     front=[path("M21.5,46 C22,43.5 27,43 32,43 C37,43 42,43.5 42.5,46 L41.5,62 C37,65 27,65 22.5,62 Z", STEEL),
            path("M32,45 L32,62 M24,54 C28,56 36,56 40,54", stroke=STEEL_DARK), ellipse(18.5, 46.5, 5.2, 4, STEEL), ellipse(45.5, 46.5, 5.2, 4, STEEL),
            rect(22, 60, 20, 4, LEATHER_DARK, 1)],
     side=[path("M24.5,46 C25,43.5 28,43 31,43 C36,43 39.5,44 39.5,47 L39,62 C35,65 29,65 25,62 Z", STEEL), ellipse(31.5, 47, 5.2, 4.2, STEEL),
           rect(25, 60, 14.5, 4, LEATHER_DARK, 1)],
     back=[path("M21.5,46 C22,43.5 27,43 32,43 C37,43 42,43.5 42.5,46 L41.5,62 C37,65 27,65 22.5,62 Z", STEEL),
           path("M32,45 L32,62", stroke=STEEL_DARK), ellipse(18.5, 46.5, 5.2, 4, STEEL), ellipse(45.5, 46.5, 5.2, 4, STEEL)])
CHAIN = "#9ea7b0"
rings = lambda xs, ys: [path(" ".join(f"M{x},{y} C{x + 1},{y + 1.6} {x + 3},{y + 1.6} {x + 4},{y}" for x in xs for y in ys), stroke="#6f7781", width=0.7)]
part("Armor", "Basic/Chain",
     front=[path("M21.5,46 C22,44 27,43.5 32,43.5 C37,43.5 42,44 42.5,46 L43,68 L21,68 Z", CHAIN)] + rings(range(23, 41, 4), range(47, 67, 3)),
     side=[path("M24.8,46 C25,44 28,43.5 31,43.5 C36,43.5 39.2,44 39.2,47 L39.5,68 L24.5,68 Z", CHAIN)] + rings(range(26, 38, 4), range(47, 67, 3)),
     back=[path("M21.5,46 C22,44 27,43.5 32,43.5 C37,43.5 42,44 42.5,46 L43,68 L21,68 Z", CHAIN)] + rings(range(23, 41, 4), range(47, 67, 3)))
ROBE, ROBE_TRIM = "#5b3f8f", "#e0b84a"
part("Armor", "Basic/Robe",
     front=[path("M22,45 C24,43.5 28,43.5 29.5,43.5 L32,49 L34.5,43.5 C36,43.5 40,43.5 42,45 L46,88 L18,88 Z", ROBE),
            path("M32,49 L32,88", stroke=ROBE_TRIM, width=1.6), rect(21.5, 58, 21, 3, ROBE_TRIM, 1)],
     side=[path("M25,45 C27,43.5 35,43.5 39,45 L43,88 L21,88 Z", ROBE), rect(24.5, 58, 15, 3, ROBE_TRIM, 1)],
     back=[path("M22,45 C24,43.5 40,43.5 42,45 L46,88 L18,88 Z", ROBE), rect(21.5, 58, 21, 3, ROBE_TRIM, 1)])


# ---- Melee weapons: drawn with the hand at the origin, pointing up, then put in the hand.

WOOD, WOOD_DARK, GOLD = "#8b5a2b", "#5e3b1c", "#d9a93a"


def sword(length, width=3.6):
    return [rect(-1.3, -2, 2.6, 7, WOOD, 1), rect(-5, -4, 10, 2.4, GOLD, 1),
            path(f"M{-width / 2},-4 L{-width / 2},{-length} L0,{-length - 3.5} L{width / 2},{-length} L{width / 2},-4 Z", "#dfe5ea"),
            path(f"M0,-5 L0,{-length}", stroke="#a7b0ba", width=0.7)]


WEAPONS = {
    "Sword": (sword(22), "1h"),
    "Dagger": (sword(11, 3), "1h"),
    "Axe": ([rect(-1.2, -26, 2.4, 32, WOOD, 1), path("M1,-25 C8,-27 11,-20 9,-13 C6,-16 3,-16 1,-15 Z", "#dfe5ea")], "1h"),
    "Mace": ([rect(-1.2, -20, 2.4, 26, WOOD, 1), circle(0, -23, 4.6, STEEL),
              path("M0,-30 L0,-27.6 M-6.5,-23 L-4.6,-23 M6.5,-23 L4.6,-23 M-4.6,-27.6 L-3.3,-26.3 M4.6,-27.6 L3.3,-26.3", width=1.6)], "1h"),
    "Greatsword": (sword(36, 4.6), "2h"),
    "Spear": ([rect(-1.1, -44, 2.2, 56, WOOD, 1), path("M-2.6,-43 L0,-52 L2.6,-43 Z", "#dfe5ea")], "2h"),
    "Warhammer": ([rect(-1.3, -34, 2.6, 44, WOOD, 1), rect(-7, -39, 14, 7, STEEL, 1.5), path("M-7,-35.5 L7,-35.5", stroke=STEEL_DARK)], "2h"),
}
HANDS = {"front": ("translate(19.2,66) rotate(-8)", "translate(19.2,66) rotate(-35)"),
         "side": ("translate(31.7,66) rotate(-40)", "translate(31.7,66) rotate(-55)"),
         "back": ("translate(44.8,66) rotate(8)", "translate(44.8,66) rotate(35)")}
for name, (shape, kind) in WEAPONS.items():
    k = 0 if kind == "1h" else 1
    part("Melee", "Basic/" + name, **{v: [group(shape, HANDS[v][k])] for v in HANDS})


# ---- Shields, bows, crossbows.

def shield(kind, back=False):
    face = "#8b5a2b" if back else {"Round": "#9b3b32", "Kite": "#3b5f9b", "Buckler": STEEL}[kind]
    if kind == "Kite":
        out = [path("M-8,-10 C-3,-12 3,-12 8,-10 C8,2 4,9 0,13 C-4,9 -8,2 -8,-10 Z", face)]
        if not back:
            out.append(path("M0,-10 L0,11 M-7,-3 L7,-3", stroke="#e6d7a8", width=1.6))
        return out
    r = 9 if kind == "Round" else 6
    out = [circle(0, 0, r, face)]
    if not back:
        out += [circle(0, 0, r - 2.2, "none", stroke="#d9a93a"), circle(0, 0, 2, STEEL)]
    else:
        out.append(rect(-1.5, -r + 2, 3, 2 * r - 4, WOOD_DARK, 1))
    return out


for kind in ("Round", "Kite", "Buckler"):
    part("Shield", "Basic/" + kind, front=[group(shield(kind), "translate(45.5,60)")],
         side=[group(shield(kind), "translate(27,58) scale(0.55,1)")],
         back=[group(shield(kind, True), "translate(18.5,60)")])


def bow(height):
    h = height / 2
    return [path(f"M0,{-h} C9,{-h / 2} 9,{h / 2} 0,{h}", stroke=WOOD, width=2.6), path(f"M0,{-h} C9,{-h / 2} 9,{h / 2} 0,{h}", width=0.6),
            path(f"M0.3,{-h} L0.3,{h}", stroke="#efe7d6", width=0.7), rect(3.8, -3, 3.4, 6, WOOD_DARK, 1)]


for name, height in (("Short", 34), ("Long", 50)):
    part("Bow", "Basic/" + name, front=[group(bow(height), "translate(41,64)")],
         side=[group(bow(height), "translate(26,62) scale(-1,1)")],
         back=[group(bow(height), "translate(23,64) scale(-1,1)")])


def crossbow(size):
    return [rect(-2, -2, 20 * size, 4, WOOD, 1.5), path(f"M{16 * size},-9 C{19 * size},-5 {19 * size},5 {16 * size},9", stroke=STEEL_DARK, width=2.2),
            path(f"M{16 * size},-9 L{12 * size},0 L{16 * size},9", stroke="#efe7d6", width=0.6), rect(-1, 1, 3, 6, WOOD_DARK, 1)]


for name, size in (("Light", 1.0), ("Heavy", 1.3)):
    part("Crossbow", "Basic/" + name, front=[group(crossbow(size), "translate(19.2,60) rotate(-90)")],
         side=[group(crossbow(size), "translate(33,60) scale(-1,1)")],
         back=[group(crossbow(size), "translate(44.8,60) rotate(-90)")])


# ---- Capes and things on the back (drawn behind the figure from the front and side).

for name, colour, trim in (("Red", "#a8323a", "#7a2028"), ("Royal", "#4b3a8c", GOLD)):
    part("Cape", "Basic/" + name,
         front=[path("M20,44 C17,56 15,72 13,87 L51,87 C49,72 47,56 44,44 Z", colour)],
         side=[path("M34,44 C40,56 45,70 49,86 L36,88 C36,72 34,58 30,44 Z", colour), path("M49,86 L36,88", stroke=trim, width=2)],
         back=[path("M19.5,43 C26,41.5 38,41.5 44.5,43 C47,58 49,72 51,87 C40,90 24,90 13,87 C15,72 17,58 19.5,43 Z", colour),
               path("M13,87 C24,90 40,90 51,87", stroke=trim, width=2.2), rect(21, 42, 22, 3, trim, 1.5)])
QUIVER = "#7a4a2a"
fletch = lambda x, y: [path(f"M{x},{y} L{x - 1.6},{y - 4} M{x},{y} L{x + 1.6},{y - 4} M{x},{y} L{x},{y + 4}", stroke="#e8e2d0", width=1.2)]
part("Back", "Basic/Quiver", front=[rect(42, 34, 6, 14, QUIVER, 2)] + fletch(44, 33) + fletch(46.5, 35),
     side=[group([rect(-3.5, -10, 7, 22, QUIVER, 2)] + fletch(-1, -11) + fletch(1.5, -12), "translate(42,54) rotate(20)")],
     back=[group([rect(-3.5, -10, 7, 24, QUIVER, 2), rect(-3.5, -2, 7, 2.5, LEATHER_DARK, 0.5)] + fletch(-1, -11) + fletch(1.5, -12), "translate(36,54) rotate(25)")])
PACK = "#6b7a3a"
part("Back", "Basic/Backpack", front=[rect(21, 40, 22, 8, PACK, 3)],
     side=[rect(37, 45, 9, 21, PACK, 3), rect(43, 52, 4, 10, "#56632d", 1.5)],
     back=[rect(22, 45, 20, 22, PACK, 4), rect(24, 55, 16, 9, "#56632d", 2), path("M24,50 L40,50", stroke=LEATHER_DARK, width=1.4)])
WING = "#f4f6fb"
wing = "M0,0 C-10,-10 -20,-8 -22,4 C-18,2 -16,6 -14,10 C-11,7 -8,8 -6,12 C-4,8 -2,6 0,6 Z"
part("Back", "Basic/Wings", front=[group([path(wing, WING)], "translate(24,50)"), group([path(wing, WING)], "translate(40,50) scale(-1,1)")],
     side=[group([path(wing, WING)], "translate(38,50) scale(-1,1)")],
     back=[group([path(wing, WING)], "translate(26,50)"), group([path(wing, WING)], "translate(38,50) scale(-1,1)")])


def write():
    for name in os.listdir(HERE):
        if os.path.isdir(os.path.join(HERE, name)):
            shutil.rmtree(os.path.join(HERE, name))
    for (name, item), views in sorted(PARTS.items()):
        collection, item_name = item.split("/")
        folder = os.path.join(HERE, name, collection)
        os.makedirs(folder, exist_ok=True)
        for view, content in views.items():
            if not content:
                continue
            svg = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 96" width="64" height="96">'
                   + "".join(content) + "</svg>\n")
            with open(os.path.join(folder, f"{item_name}.{view}.svg"), "w") as f:
                f.write(svg)


if __name__ == "__main__":
    write()
