#!/usr/bin/env python3
"""Draws the icons of the starter sets: icons/<name>.svg, in the style of the app's button
artwork (src/qml/images/make_buttons.py: a disc in a theme's accent colour with a white
glyph), each set's icons going round the themes' colours.

Run from this folder after changing a glyph, then render the PNG files that the sets carry
(the app stores icons as Base64 PNG text):

    cmake --build BUILD --target quorin-render-icons
    BUILD/bin/quorin-render-icons icons icons/*.svg

Both the SVG and the PNG files are committed, so the build needs neither step.
"""
import json
import os
import sys

sys.dont_write_bytecode = True  # nothing is left beside the button artwork

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "src", "qml", "images"))
from make_buttons import THEMES, disc  # noqa: E402

GLYPHS = {
    # a snowflake
    "freeze": '''    <line x1="48" y1="24" x2="48" y2="70"/>
    <line x1="28" y1="35.5" x2="68" y2="58.5"/>
    <line x1="28" y1="58.5" x2="68" y2="35.5"/>
    <polyline points="42,27 48,32 54,27"/>
    <polyline points="42,67 48,62 54,67"/>''',
    # a crosshair over a box
    "pivot": '''    <rect x="30" y="29" width="36" height="36" rx="4" stroke-opacity="0.55"/>
    <circle cx="48" cy="47" r="7"/>
    <line x1="48" y1="22" x2="48" y2="34"/>
    <line x1="48" y1="60" x2="48" y2="72"/>
    <line x1="23" y1="47" x2="35" y2="47"/>
    <line x1="61" y1="47" x2="73" y2="47"/>''',
    # a clock struck through
    "history": '''    <circle cx="48" cy="47" r="20"/>
    <polyline points="48,36 48,47 56,52"/>
    <line x1="30" y1="67" x2="68" y2="27"/>''',
    # a pencil
    "rename": '''    <path d="M31 65 L34 53 L58 29 C60 27 63 27 65 29 L67 31 C69 33 69 36 67 38 L43 62 Z"/>
    <line x1="53" y1="34" x2="62" y2="43"/>
    <line x1="30" y1="71" x2="66" y2="71"/>''',
    # a pointer over a dashed box
    "select": '''    <rect x="24" y="24" width="30" height="30" rx="3" stroke-dasharray="6 5"/>
    <path d="M42 40 L70 50 L57 54 L66 66 L61 70 L52 58 L44 66 Z" fill="#ffffff"/>''',
    # a wire cube
    "wireframe": '''    <path d="M48 24 L69 35 L69 59 L48 70 L27 59 L27 35 Z"/>
    <polyline points="27,35 48,46 69,35"/>
    <line x1="48" y1="46" x2="48" y2="70"/>''',
    # a locator's three axes
    "locator": '''    <line x1="48" y1="22" x2="48" y2="72"/>
    <line x1="23" y1="47" x2="73" y2="47"/>
    <line x1="33" y1="62" x2="63" y2="32"/>''',
    # a circling arrow
    "reset": '''    <path d="M66 47 C66 57 58 65 48 65 C38 65 30 57 30 47 C30 37 38 29 48 29 L56 29"/>
    <polyline points="50,22 57,29 50,36"/>''',
    # a sphere with its normals
    "soften": '''    <circle cx="48" cy="52" r="15"/>
    <line x1="48" y1="37" x2="48" y2="24"/>
    <line x1="37.4" y1="41.4" x2="29" y2="33"/>
    <line x1="58.6" y1="41.4" x2="67" y2="33"/>''',
    # three axes from one point
    "axes": '''    <line x1="40" y1="58" x2="40" y2="26"/>
    <line x1="40" y1="58" x2="70" y2="58"/>
    <line x1="40" y1="58" x2="26" y2="70"/>
    <polyline points="35,31 40,26 45,31"/>
    <polyline points="65,53 70,58 65,63"/>''',
    # an eye
    "isolate": '''    <path d="M22 47 C30 35 39 30 48 30 C57 30 66 35 74 47 C66 59 57 64 48 64 C39 64 30 59 22 47 Z"/>
    <circle cx="48" cy="47" r="7" fill="#ffffff"/>''',
    # a triangle mesh
    "count": '''    <path d="M26 64 L48 26 L70 64 Z"/>
    <polyline points="37,45 59,45 48,64 37,45"/>''',
    # a zigzag curve
    "jitter": '''    <polyline points="22,52 30,40 37,56 45,34 52,58 60,38 67,52 74,44"/>''',
    # bars aligned to a line
    "align": '''    <line x1="28" y1="24" x2="28" y2="70"/>
    <line x1="36" y1="34" x2="68" y2="34"/>
    <line x1="36" y1="47" x2="58" y2="47"/>
    <line x1="36" y1="60" x2="64" y2="60"/>''',
    # dots strewn over a ground line
    "scatter": '''    <path d="M22 66 C36 60 60 60 74 66"/>
    <circle cx="31" cy="45" r="3" fill="#ffffff"/>
    <circle cx="45" cy="33" r="3" fill="#ffffff"/>
    <circle cx="50" cy="50" r="3" fill="#ffffff"/>
    <circle cx="63" cy="38" r="3" fill="#ffffff"/>
    <circle cx="38" cy="56" r="2" fill="#ffffff"/>''',
    # a die
    "dice": '''    <rect x="27" y="26" width="42" height="42" rx="9"/>
    <circle cx="38" cy="37" r="3" fill="#ffffff"/>
    <circle cx="48" cy="47" r="3" fill="#ffffff"/>
    <circle cx="58" cy="57" r="3" fill="#ffffff"/>''',
    # three boxes spaced along a line
    "distribute": '''    <rect x="22" y="38" width="12" height="18" rx="2"/>
    <rect x="42" y="38" width="12" height="18" rx="2"/>
    <rect x="62" y="38" width="12" height="18" rx="2"/>
    <line x1="22" y1="66" x2="74" y2="66"/>''',
    # a film frame with a play mark
    "playblast": '''    <rect x="22" y="29" width="52" height="36" rx="6"/>
    <path d="M43 38 L57 47 L43 56 Z" fill="#ffffff"/>''',
    # a control circle round a joint
    "control": '''    <ellipse cx="48" cy="47" rx="24" ry="11"/>
    <circle cx="48" cy="47" r="5" fill="#ffffff"/>
    <line x1="48" y1="23" x2="48" y2="36"/>
    <line x1="48" y1="58" x2="48" y2="71"/>''',
    # keys on every frame
    "bake": '''    <line x1="22" y1="62" x2="74" y2="62"/>
    <path d="M30 40 L35 45 L30 50 L25 45 Z" fill="#ffffff"/>
    <path d="M43 34 L48 39 L43 44 L38 39 Z" fill="#ffffff"/>
    <path d="M56 40 L61 45 L56 50 L51 45 Z" fill="#ffffff"/>
    <path d="M69 30 L74 35 L69 40 L64 35 Z" fill="#ffffff"/>''',
    # a smooth curve through a key with its tangent
    "tangents": '''    <path d="M22 62 C34 62 38 47 48 47 C58 47 62 32 74 32"/>
    <line x1="36" y1="53" x2="60" y2="41" stroke-opacity="0.6"/>
    <circle cx="48" cy="47" r="4" fill="#ffffff"/>''',
    # a range between two brackets
    "range": '''    <polyline points="32,30 26,30 26,64 32,64"/>
    <polyline points="64,30 70,30 70,64 64,64"/>
    <line x1="36" y1="47" x2="60" y2="47"/>''',
    # a box becoming a sphere
    "smooth": '''    <rect x="22" y="34" width="24" height="24" rx="2"/>
    <circle cx="62" cy="46" r="12"/>''',
    # pivots joined to one
    "matchpivot": '''    <circle cx="60" cy="35" r="6"/>
    <circle cx="32" cy="60" r="4" fill="#ffffff"/>
    <circle cx="30" cy="36" r="4" fill="#ffffff"/>
    <line x1="35" y1="57" x2="55" y2="39"/>
    <line x1="35" y1="36" x2="53" y2="35"/>''',
}


def main():
    colours = list(THEMES.values())
    out = os.path.join(HERE, "icons")
    os.makedirs(out, exist_ok=True)
    written = 0
    for manifest in ("default.json", "maker.json"):
        with open(os.path.join(HERE, manifest), encoding="utf-8") as f:
            scripts = json.load(f)["scripts"]
        for i, script in enumerate(scripts):
            name = script["icon"]
            with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8") as f:
                f.write(disc(colours[i % len(colours)], GLYPHS[name]))
            written += 1
    print("wrote %d icons to %s" % (written, out))


if __name__ == "__main__":
    main()
