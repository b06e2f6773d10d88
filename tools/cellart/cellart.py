#!/usr/bin/env python3
"""cellart.py DATA_DIR: draws the palette cells' graphics into gfx/cells/.

Each graphic has a white "base" layer (tinted by the brain view) and a
"design" layer on top, like the other cell drawings.
"""
import math
import os
import sys


def circle(cx, cy, r, n=20):
    pts = [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n)]
    return path(pts)


def path(pts):
    return "M " + " L ".join("%.3f,%.3f" % p for p in pts) + " Z"


def rotate(pts, degrees, cx=20.0, cy=20.0):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in pts]


def svg(comment, base, design):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"'
        ' width="40" height="40" viewBox="0 0 40 40">',
        "  <!-- %s -->" % comment,
        '  <g inkscape:label="base" id="base">',
        '    <path fill="#ffffff" d="%s"/>' % base,
        "  </g>",
        '  <g inkscape:label="design" id="design">',
    ]
    lines += ['    <path fill="%s" d="%s"/>' % (fill, d) for fill, d in design]
    lines += ["  </g>", "</svg>", ""]
    return "\n".join(lines)


# An arrow pointing right, centred on the cell; turned for the other keys.
ARROW = [(12, 17.5), (20, 17.5), (20, 12.5), (28.5, 20), (20, 27.5), (20, 22.5), (12, 22.5)]
TURNS = {"right": 0, "down": 90, "left": 180, "up": 270}
# The trigger key's letter: one outline, a spine and three arms.
LETTER_E = [
    (14, 11), (26, 11), (26, 14.5), (17.5, 14.5), (17.5, 18.25), (24, 18.25), (24, 21.75),
    (17.5, 21.75), (17.5, 25.5), (26, 25.5), (26, 29), (14, 29),
]


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: cellart.py DATA_DIR\n")
        return 2
    out = os.path.join(sys.argv[1], "gfx", "cells")
    os.makedirs(out, exist_ok=True)
    files = {}
    # Key cells: a rounded square body, like a key cap, with the key's mark.
    cap = [(6, 4), (34, 4), (36, 6), (36, 34), (34, 36), (6, 36), (4, 34), (4, 6)]
    for key, turn in TURNS.items():
        files["cell_key_%s.svg" % key] = svg(
            "a key neuron: a key cap with the %s arrow" % key, path(cap), [("#2b3a44", path(rotate(ARROW, turn)))]
        )
    files["cell_key_trigger.svg"] = svg(
        "the trigger neuron: a key cap with the letter E", path(cap), [("#2b3a44", path(LETTER_E))]
    )
    # The inhibitory interneuron: a round body with a flat bar across it.
    files["cell_inhibitor.svg"] = svg(
        "an inhibitory interneuron: a round body crossed by a bar",
        circle(20, 20, 16),
        [("#f4efe0", circle(20, 20, 7)), ("#7a2030", path([(9, 18), (31, 18), (31, 22), (9, 22)]))],
    )
    for name, text in sorted(files.items()):
        with open(os.path.join(out, name), "w") as f:
            f.write(text)
        print("wrote " + os.path.join(out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
