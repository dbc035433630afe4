#!/usr/bin/env python3
"""Writes assets/settings/levels.json: the level catalogue (stored layout-generator states and
the final chamber index of every level) and the six colour tables of the level themes.

The output is deterministic. Rows that players already know are kept exactly (see KEPT_*);
everything else is derived here. Run from anywhere:  python3 tools/gen_levels.py
Then run the level tests: every level must lay out with the shipped chamber templates.
"""
import colorsys
import json
import os
import random

LEVELS = 100

# Levels whose states are fixed; 99 repeats level 1 and 10 repeats level 6 on purpose.
KEPT_STATES = {
    1: {"s0": -407664753, "s1": 1737326474, "s2": 1728667520, "s3": -1870389615},
    2: {"s0": -1822426677, "s1": 1633840369, "s2": 1994285177, "s3": 494021045},
    100: {"s0": -1628958701, "s1": 188621414, "s2": -412090970, "s3": 795323096},
}
SAME_STATE_AS = {99: 1, 10: 6}

# Replacement draws for states whose chain could not be laid out (none so far): level -> draw.
REDRAW = {}


def final_chamber_index(level):
    if level == 99:
        return 2
    if level == 100:
        return 40
    if level <= 4:
        return 2
    if level <= 52:
        return 3 + (level - 5) // 8
    if level <= 88:
        return 9 + (level - 53) // 4
    if level == 89:
        return 20
    if level <= 94:
        return 25
    return 30


def states():
    rng = random.Random(0x51A7E)
    out = [None]
    for level in range(1, LEVELS + 1):
        draw = [rng.randrange(-2**31, 2**31) for _ in range(4)]
        for _ in range(REDRAW.get(level, 0)):
            draw = [rng.randrange(-2**31, 2**31) for _ in range(4)]
        out.append(dict(zip(("s0", "s1", "s2", "s3"), draw)))
    for level, s in KEPT_STATES.items():
        out[level] = dict(s)
    for level, same in SAME_STATE_AS.items():
        out[level] = dict(out[same])
    return out


def text(rgb):
    return "rgb(%s)" % ",".join("%.2f" % min(1.0, max(0.0, c)) for c in rgb)


def runs(starts):
    """Level -> run index, for runs beginning at the given levels."""
    index, run = {}, -1
    for level in range(1, LEVELS + 1):
        if level in starts:
            run += 1
        index[level] = run
    return index


# Sky and camera change together at these levels (41 runs): threes, then twos, then threes.
SKY_STARTS = list(range(1, 38, 3)) + list(range(39, 80, 2)) + [81, 84, 87, 90, 93, 96, 100]
# Water changes at its own levels (41 runs): alternating twos and threes, greys from 90.
WATER_STARTS = []
level = 1
for i in range(36):
    WATER_STARTS.append(level)
    level += 2 if (i % 2 == 0 or i >= 34) else 3
WATER_STARTS += [90, 92, 95, 98, 100]

KEPT_SKY = {  # level: (camera, front, back)
    0: ("rgb(0.72,0.63,0.03)", "rgb(0.62,0.54,0.02)", "rgb(0.67,0.59,0.02)"),
    1: ("rgb(0.75,0.50,1.00)", "rgb(0.60,0.40,1.00)", "rgb(0.65,0.30,1.00)"),
    28: ("rgb(0.00,0.47,0.70)", "rgb(0.00,0.40,0.60)", "rgb(0.00,0.33,0.50)"),
    50: ("rgb(1.00,1.00,0.50)", "rgb(1.00,1.00,0.40)", "rgb(1.00,1.00,0.30)"),
    90: ("rgb(0.84,0.84,0.84)", "rgb(0.77,0.77,0.77)", "rgb(0.73,0.73,0.73)"),
    100: ("rgb(0.15,0.15,0.15)", "rgb(0.11,0.11,0.11)", "rgb(0.07,0.07,0.07)"),
}
KEPT_WATER = {
    0: "rgb(0.57,0.85,0.62)",
    1: "rgb(0.30,0.76,1.00)",
    28: "rgb(1.00,0.30,1.00)",
    50: "rgb(0.00,0.17,0.50)",
    90: "rgb(0.73,0.73,0.73)",
    100: "rgb(0.07,0.07,0.07)",
}
FREE_WATER_BODY = "rgb(0.26,0.88,0.69)"


def walk(run, anchors):
    """Hue in degrees at a run, walking linearly between (run, hue) anchors."""
    for (r0, h0), (r1, h1) in zip(anchors, anchors[1:]):
        if run <= r1:
            return h0 + (h1 - h0) * (run - r0) / float(r1 - r0)
    return anchors[-1][1]


# The kept rows sit on these runs: level 1 is sky run 0, level 28 run 9, level 50 run 18.
SKY_HUES = [(0, 270.0), (9, 200.0), (18, 60.0), (34, -200.0)]
# Level 1 is water run 0, level 28 run 11, level 50 run 19.
WATER_HUES = [(0, 200.0), (11, 300.0), (19, 220.0), (35, 60.0)]


def sky_theme(run):
    """Camera, front and back colours of a coloured run: the hue walks from violet through
    blue, cyan, green and yellow to red, magenta and blue again; light and deep runs
    alternate."""
    hue = walk(run, SKY_HUES) % 360.0 / 360.0
    light = run % 2 == 0
    s, v = (0.5, 1.0) if light else (1.0, 0.7)
    cam = colorsys.hsv_to_rgb(hue, s, v)
    if light:  # light skies get more saturated layers, deep skies darker ones
        front = colorsys.hsv_to_rgb(hue, s + 0.1, v)
        back = colorsys.hsv_to_rgb(hue, s + 0.2, v)
    else:
        front = colorsys.hsv_to_rgb(hue, s, v * 0.86)
        back = colorsys.hsv_to_rgb(hue, s, v * 0.71)
    return text(cam), text(front), text(back)


def water_theme(run):
    """Water walks from sky blue through violet to magenta, back to blue and on through
    cyan and green to yellow, alternating bright and deep runs."""
    hue = walk(run, WATER_HUES) % 360.0 / 360.0
    s, v = (0.7, 1.0) if run % 2 == 0 else (1.0, 0.5)
    return text(colorsys.hsv_to_rgb(hue, s, v))


def grey(level, first, last, top, bottom):
    t = (level - first) / float(last - first)
    g = top + (bottom - top) * t
    return text((g, g, g))


def tables():
    sky_run, water_run = runs(SKY_STARTS), runs(WATER_STARTS)
    camera, front, back, water = [], [], [], []
    for level in range(0, LEVELS + 1):
        if level == 0:
            c, f, b = KEPT_SKY[0]
            w = KEPT_WATER[0]
        else:
            start = max(s for s in SKY_STARTS if s <= level)
            if start >= 90:  # greys getting darker, near black at the end
                if start == 100:
                    c, f, b = KEPT_SKY[100]
                else:
                    step = (start - 90) // 3
                    c, f, b = (text((g, g, g)) for g in (0.84 - 0.15 * step, 0.77 - 0.15 * step,
                                                         0.73 - 0.15 * step))
            else:
                c, f, b = sky_theme(sky_run[level])
            wstart = max(s for s in WATER_STARTS if s <= level)
            if wstart >= 90:
                w = KEPT_WATER[100] if wstart == 100 else grey(wstart, 90, 98, 0.73, 0.37)
            else:
                w = water_theme(water_run[level])
        camera.append(c)
        front.append(f)
        back.append(b)
        water.append(w)
    # Kept rows hold for their whole run.
    for level, (c, f, b) in KEPT_SKY.items():
        start = level if level in (0, 100) else max(s for s in SKY_STARTS if s <= level)
        end = min([s for s in SKY_STARTS if s > start] + [LEVELS + 1]) if level else 1
        for l in range(start, end):
            camera[l], front[l], back[l] = c, f, b
    for level, w in KEPT_WATER.items():
        start = level if level in (0, 100) else max(s for s in WATER_STARTS if s <= level)
        end = min([s for s in WATER_STARTS if s > start] + [LEVELS + 1]) if level else 1
        for l in range(start, end):
            water[l] = w
    bodies = [FREE_WATER_BODY] + water[1:]
    return camera, front, back, water, bodies


def main():
    assert len(SKY_STARTS) == 41 and len(WATER_STARTS) == 41, (len(SKY_STARTS), len(WATER_STARTS))
    camera, front, back, water, bodies = tables()
    doc = {
        "comment": "Written by tools/gen_levels.py; edit the script, not this file. Entry i of "
                   "every array belongs to level i; entry 0 is free mode.",
        "levels_RNG": states(),
        "level_level_table": [0] + [final_chamber_index(l) for l in range(1, LEVELS + 1)],
        "water_splash_colors": water,
        "water_bubbles_colors": water,
        "water_colors": bodies,
        "camera_colors": camera,
        "sky_front_colors": front,
        "sky_back_colors": back,
    }
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "assets", "settings", "levels.json")
    with open(path, "w") as f:
        f.write("{\n")
        items = list(doc.items())
        for i, (k, v) in enumerate(items):
            f.write("  %s: " % json.dumps(k))
            if isinstance(v, list):
                f.write("[\n")
                for j, e in enumerate(v):
                    f.write("    %s%s\n" % (json.dumps(e, separators=(", ", ": ")),
                                             "," if j + 1 < len(v) else ""))
                f.write("  ]")
            else:
                f.write(json.dumps(v))
            f.write(",\n" if i + 1 < len(items) else "\n")
        f.write("}\n")
    print("wrote", path)


if __name__ == "__main__":
    main()
