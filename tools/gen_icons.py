#!/usr/bin/env python3
"""Draws the program's icon in the sizes desktops and browsers ask for.

Run from anywhere:  /usr/bin/python3 tools/gen_icons.py   (needs Pillow: python3-pil, dev only)

Writes packaging/icons/quarterturn-<size>.png. The icon is a chamber's dark silhouette on a
sky-coloured tile, a quarter-turn arrow around it and the ninja inside. It is drawn once large
and scaled down, and the smallest sizes get thicker strokes so they stay readable. The output
is deterministic.
"""

import math
import os
import sys

try:
    from PIL import Image, ImageDraw
except ImportError:
    sys.exit("gen_icons.py needs Pillow: apt-get install python3-pil, "
             "then run it with /usr/bin/python3")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "packaging", "icons")
SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]
MASTER = 1024

SKY_TOP = (86, 170, 236)
SKY_BOTTOM = (44, 78, 170)
INK = (27, 24, 43)
GOLD = (255, 196, 36)
GOLD_DARK = (214, 138, 16)
SKIN = (255, 222, 192)
RED = (236, 64, 72)


def tile(size):
    """The rounded, sky-coloured background."""
    grad = Image.new("RGBA", (size, size))
    px = grad.load()
    for y in range(size):
        t = y / (size - 1)
        c = tuple(round(a + (b - a) * t) for a, b in zip(SKY_TOP, SKY_BOTTOM))
        for x in range(size):
            px[x, y] = c + (255,)
    mask = Image.new("L", (size, size), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, size - 1, size - 1), radius=size * 0.22, fill=255)
    out = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    out.paste(grad, (0, 0), mask)
    return out


def draw_icon(bold):
    """The whole icon at MASTER size; `bold` thickens lines for tiny sizes."""
    s = MASTER
    img = tile(s)
    d = ImageDraw.Draw(img)
    c = s / 2
    # The chamber: a thick square ring, turned a little as if in mid-turn, open on one side.
    wall = s * (0.11 if bold else 0.085)
    half = s * 0.27
    turn = math.radians(-12)

    def rot(x, y):
        return (c + x * math.cos(turn) - y * math.sin(turn),
                c + x * math.sin(turn) + y * math.cos(turn))

    outer = [(-half, -half), (half, -half), (half, half), (-half, half)]
    inner_h = half - wall
    # Four walls as polygons; the right wall has a gap (the chamber's opening).
    gap = s * 0.09
    walls = [
        [(-half, -half), (half, -half), (half, -inner_h), (-half, -inner_h)],
        [(-half, inner_h), (half, inner_h), (half, half), (-half, half)],
        [(-half, -half), (-inner_h, -half), (-inner_h, half), (-half, half)],
        [(inner_h, -half), (half, -half), (half, -gap), (inner_h, -gap)],
        [(inner_h, gap), (half, gap), (half, half), (inner_h, half)],
    ]
    del outer
    for w in walls:
        d.polygon([rot(x, y) for x, y in w], fill=INK)
    # The quarter-turn arrow: a gold arc round the top right with its head pointing down.
    r = s * 0.41
    aw = s * (0.075 if bold else 0.055)
    a0, a1 = -150, -10
    box = (c - r, c - r, c + r, c + r)
    d.arc(box, a0, a1, fill=GOLD_DARK, width=round(aw * 1.25))
    d.arc(box, a0, a1, fill=GOLD, width=round(aw))
    end = math.radians(a1)
    tip_r = r - aw / 2
    ex, ey = c + tip_r * math.cos(end), c + tip_r * math.sin(end)
    tx, ty = -math.sin(end), math.cos(end)  # along the arc, clockwise
    nx, ny = math.cos(end), math.sin(end)  # outward
    head = aw * 2.1
    d.polygon([(ex + tx * head, ey + ty * head),
               (ex + nx * head * 0.75, ey + ny * head * 0.75),
               (ex - nx * head * 0.75, ey - ny * head * 0.75)], fill=GOLD)
    # The ninja: a round dark body standing on the floor, a skin-coloured eye band, a red band.
    body_r = s * (0.12 if bold else 0.105)
    bx, by = rot(0, inner_h - body_r)
    d.ellipse((bx - body_r, by - body_r, bx + body_r, by + body_r), fill=(16, 14, 28))
    band_h = body_r * 0.42
    d.rounded_rectangle((bx - body_r * 0.78, by - body_r * 0.45, bx + body_r * 0.78,
                         by - body_r * 0.45 + band_h), radius=band_h / 2, fill=SKIN)
    eye = body_r * 0.13
    for ex_ in (-0.32, 0.32):
        cx, cy = bx + body_r * ex_, by - body_r * 0.45 + band_h / 2
        d.ellipse((cx - eye, cy - eye, cx + eye, cy + eye), fill=INK)
    # Headband tails fluttering behind.
    hx, hy = bx - body_r * 0.85, by - body_r * 0.72
    t = body_r * 0.18
    d.polygon([(hx, hy), (hx - body_r * 0.75, hy - body_r * 0.35),
               (hx - body_r * 0.7, hy - body_r * 0.35 + t * 1.4), (hx, hy + t * 1.2)], fill=RED)
    d.rectangle((bx - body_r * 0.9, hy - t * 0.2, bx + body_r * 0.55, hy + t * 1.1), fill=RED)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    regular = draw_icon(bold=False)
    bold = draw_icon(bold=True)
    for size in SIZES:
        src = bold if size <= 32 else regular
        src.resize((size, size), Image.LANCZOS).save(
            os.path.join(OUT, "quarterturn-%d.png" % size), optimize=True)
    print("wrote %d icons to %s" % (len(SIZES), os.path.relpath(OUT, ROOT)))


if __name__ == "__main__":
    main()
