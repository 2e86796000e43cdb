#!/usr/bin/env python3
"""Draws the themed button artwork: one drawing per icon, Buttons/<image>.svg, whose colours
are tones of the theme's accent written as "{accent+0.25}" (lighter by a quarter towards
white) or "{accent-0.18}" (darker by 18 %). The app puts the theme's tones in when it shows an
icon (src/ui/themeimage.h), with the same arithmetic as shade() below.

Run from this folder after changing a shape; the drawings are committed so the build needs
no Python. Each icon is a disc (or tile) in the theme's accent colour with a white glyph;
"square" and "rectangle" are the backgrounds of the quick buttons and category buttons,
"round" the frame of the profile pictures, "read" the opened envelope of a read message.
"""
import os

THEMES = {
    "Yellow": (232, 184, 40), "Orange": (236, 128, 44), "Red": (214, 69, 65),
    "Pink": (222, 92, 150), "Purple": (140, 92, 204), "Blue": (62, 120, 214),
    "Green": (58, 168, 104), "Gray": (110, 110, 116),
}


def shade(rgb, f):
    if f >= 0:
        return tuple(round(c + (255 - c) * f) for c in rgb)
    return tuple(round(c * (1 + f)) for c in rgb)


def hexc(rgb):
    return "#%02x%02x%02x" % rgb


def gradient(light, dark, x2, y2):
    """The fill shared by every shape: `light` at the top-left, `dark` at the far side."""
    return f'''  <defs>
    <linearGradient id="g" x1="0" y1="0" x2="{x2}" y2="{y2}">
      <stop offset="0" stop-color="{light}"/>
      <stop offset="1" stop-color="{dark}"/>
    </linearGradient>
  </defs>'''


def tone(f):
    """The accent's tone `f` as the drawings write it; themed_svg() puts the colour in."""
    return "{accent%+.2f}" % f


def themed_svg(drawing, accent):
    """A drawing with the tones of `accent`, as the app shows it."""
    import re
    return re.sub(r"\{accent([+-][0-9.]+)\}", lambda m: hexc(shade(accent, float(m.group(1)))),
                  drawing)


def disc(glyph):
    light, dark = tone(0.25), tone(-0.18)
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">
{gradient(light, dark, 0, 1)}
  <circle cx="48" cy="50" r="44" fill="#000000" fill-opacity="0.18"/>
  <circle cx="48" cy="47" r="44" fill="url(#g)"/>
  <circle cx="48" cy="47" r="42.5" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="1.5"/>
  <g fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round" stroke-linejoin="round">
{glyph}
  </g>
</svg>
'''


GLYPHS = {
    "list": '''    <line x1="36" y1="33" x2="66" y2="33"/>
    <line x1="36" y1="47" x2="66" y2="47"/>
    <line x1="36" y1="61" x2="66" y2="61"/>
    <circle cx="28" cy="33" r="1.5" fill="#ffffff"/>
    <circle cx="28" cy="47" r="1.5" fill="#ffffff"/>
    <circle cx="28" cy="61" r="1.5" fill="#ffffff"/>''',
    "message": '''    <rect x="24" y="31" width="48" height="33" rx="4"/>
    <polyline points="25,33 48,51 71,33"/>''',
    "read": '''    <polyline points="24,44 24,66 72,66 72,44"/>
    <polyline points="24,44 48,27 72,44"/>
    <polyline points="25,46 48,60 71,46"/>''',
    "social": '''    <circle cx="38" cy="38" r="8"/>
    <path d="M23 66 C23 54 30 49 38 49 C46 49 53 54 53 66"/>
    <circle cx="60" cy="36" r="6.5"/>
    <path d="M57 48 C66 47 73 52 73 63"/>''',
    "question": '''    <path d="M37 37 C37 29 43 25 49 25 C56 25 61 30 61 36 C61 44 49 45 49 55"/>
    <circle cx="49" cy="67" r="2.5" fill="#ffffff"/>''',
    "trophies": '''    <path d="M35 26 H61 V40 C61 48 55 54 48 54 C41 54 35 48 35 40 Z"/>
    <path d="M35 31 H27 C27 40 31 44 36 45"/>
    <path d="M61 31 H69 C69 40 65 44 60 45"/>
    <line x1="48" y1="54" x2="48" y2="63"/>
    <line x1="37" y1="68" x2="59" y2="68"/>''',
    "search": '''    <circle cx="43" cy="43" r="14"/>
    <line x1="53" y1="53" x2="67" y2="67"/>''',
    "jobs": '''    <rect x="24" y="36" width="48" height="30" rx="5"/>
    <path d="M39 36 V30 C39 27.5 40.5 26 43 26 H53 C55.5 26 57 27.5 57 30 V36"/>
    <line x1="24" y1="49" x2="72" y2="49"/>
    <line x1="48" y1="46" x2="48" y2="52"/>''',
    "record": '''    <rect x="40" y="24" width="16" height="28" rx="8"/>
    <path d="M32 45 C32 55 39 61 48 61 C57 61 64 55 64 45"/>
    <line x1="48" y1="61" x2="48" y2="70"/>
    <line x1="39" y1="70" x2="57" y2="70"/>''',
    "connect": '''    <path d="M44 36 L52 28 C57 23 64 23 68 27 C72 31 72 38 67 43 L59 51"/>
    <path d="M52 58 L44 66 C39 71 32 71 28 67 C24 63 24 56 29 51 L37 43"/>
    <line x1="41" y1="55" x2="55" y2="41"/>''',
}


def round_frame():
    light, dark = tone(0.35), tone(-0.25)
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
{gradient(light, dark, 1, 1)}
  <circle cx="64" cy="66" r="60" fill="#000000" fill-opacity="0.18"/>
  <circle cx="64" cy="63" r="60" fill="url(#g)"/>
  <circle cx="64" cy="63" r="50" fill="#ffffff" fill-opacity="0.92"/>
  <circle cx="64" cy="52" r="16" fill="{tone(0.45)}"/>
  <path d="M34 98 C38 80 50 73 64 73 C78 73 90 80 94 98 C86 107 75 112 64 112 C53 112 42 107 34 98 Z" fill="{tone(0.45)}"/>
</svg>
'''


def square_tile():
    light, dark = tone(0.3), tone(-0.12)
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">
{gradient(light, dark, 0, 1)}
  <rect x="4" y="7" width="88" height="86" rx="18" fill="#000000" fill-opacity="0.16"/>
  <rect x="4" y="4" width="88" height="86" rx="18" fill="url(#g)"/>
  <rect x="5.5" y="5.5" width="85" height="83" rx="16.5" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="1.5"/>
</svg>
'''


def rectangle_bar():
    light, dark = tone(0.28), tone(-0.1)
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="240" height="64" viewBox="0 0 240 64">
{gradient(light, dark, 0, 1)}
  <rect x="2" y="5" width="236" height="57" rx="14" fill="#000000" fill-opacity="0.16"/>
  <rect x="2" y="2" width="236" height="57" rx="14" fill="url(#g)"/>
  <rect x="12" y="16" width="5" height="29" rx="2.5" fill="#ffffff" fill-opacity="0.75"/>
  <rect x="3.5" y="3.5" width="233" height="54" rx="12.5" fill="none" stroke="#ffffff" stroke-opacity="0.3" stroke-width="1.5"/>
</svg>
'''


def drawings():
    images = {name: disc(g) for name, g in GLYPHS.items()}
    images["round"] = round_frame()
    images["square"] = square_tile()
    images["rectangle"] = rectangle_bar()
    return images


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Buttons")
    os.makedirs(folder, exist_ok=True)
    for name, svg in drawings().items():
        with open(os.path.join(folder, name + ".svg"), "w") as f:
            f.write(svg)


if __name__ == "__main__":
    main()
