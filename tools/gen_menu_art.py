#!/usr/bin/env python3
"""Draws the menus' own pictures under assets/art/ui: the focus ring, the settings, quit,
keyboard, gamepad, sound, edit and backspace icons, the slider and switch parts, the rim that
sets a heads-up panel or round button off the walls behind it and the burst behind the level-complete trophy.

It draws with the helpers of tools/gen_art.py, so the menus share the look of the rest of the
game. Run from anywhere:  /usr/bin/python3 tools/gen_menu_art.py   (needs python3-pil)
The output is deterministic.
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_art  # noqa: E402
from gen_art import Layer, WHITE, arrow_head, round_poly, save  # noqa: E402

S = 11  # stroke width of the line icons, as gen_art's own icons use


def icon(name, draw_fn):
    lay = Layer(96, 96)
    draw_fn(lay)
    save(lay.final(white=True), "ui", name + ".png")


def sliced(name, size, border, draw_fn):
    """A white nine-slice picture with its border file next to it."""
    lay = Layer(size, size)
    draw_fn(lay)
    path = save(lay.final(white=True), "ui", name + ".png")
    with open(path + ".json", "w") as f:
        json.dump({"border": [border] * 4}, f)
        f.write("\n")


def gear(l):
    teeth, r_out, r_in = 8, 40, 30
    pts = []
    for i in range(teeth * 4):
        a = math.radians(360.0 * i / (teeth * 4) + 360.0 / (teeth * 8))
        r = r_out if (i % 4) in (0, 1) else r_in
        pts.append((48 + r * math.cos(a), 48 + r * math.sin(a)))
    round_poly(l, pts, 3, WHITE)
    hole = l.like()
    hole.circle(48, 48, 12, WHITE)
    l.erase(hole.alpha())


def power(l):
    l.arc(48, 52, 28, 120, 420, S, WHITE)
    gap = l.like()
    gap.rect(40, 8, 56, 40, WHITE)
    l.erase(gap.alpha())
    l.line([(48, 14), (48, 48)], S, WHITE)


def keyboard(l):
    l.rrect(8, 24, 88, 74, 10, WHITE)
    keys = l.like()
    for row, y in enumerate((32, 44)):
        for k in range(6):
            x = 15 + k * 11.5 + (4 if row else 0)
            keys.rrect(x, y, x + 8, y + 8, 2, WHITE)
    keys.rrect(26, 57, 70, 65, 2.5, WHITE)
    l.erase(keys.alpha())


def gamepad(l):
    body = [(22, 30), (74, 30), (84, 44), (90, 70), (80, 80), (66, 72), (30, 72), (16, 80),
            (6, 70), (12, 44)]
    round_poly(l, body, 7, WHITE)
    cut = l.like()
    cut.rect(21, 45, 37, 51, WHITE)
    cut.rect(26, 40, 32, 56, WHITE)
    cut.circle(66, 44, 4.5, WHITE)
    cut.circle(75, 52, 4.5, WHITE)
    l.erase(cut.alpha())


def sound(l):
    round_poly(l, [(14, 38), (28, 38), (46, 20), (46, 76), (28, 58), (14, 58)], 3, WHITE)
    l.arc(50, 48, 16, -45, 45, 8, WHITE)
    l.arc(50, 48, 30, -45, 45, 8, WHITE)


def edit(l):
    # A pencil leaning right, point down-left.
    pencil = l.like()
    pencil.rrect(34, 8, 58, 66, 5, WHITE)
    pencil.poly([(34, 66), (58, 66), (46, 88)], WHITE)
    cut = pencil.like()
    cut.rect(30, 22, 62, 26, WHITE)
    pencil.erase(cut.alpha())
    l.over(pencil.rotated(-40, 46, 48))


def backspace(l):
    round_poly(l, [(12, 48), (34, 20), (84, 20), (84, 76), (34, 76)], 5, WHITE)
    cut = l.like()
    cut.line([(44, 36), (68, 60)], 9, WHITE)
    cut.line([(68, 36), (44, 60)], 9, WHITE)
    l.erase(cut.alpha())


def shirt(l):
    # A ninja's tunic for the designer: the costume list's icon.
    round_poly(l, [(30, 16), (40, 16), (48, 26), (56, 16), (66, 16), (86, 34), (74, 48),
                   (68, 42), (68, 82), (28, 82), (28, 42), (22, 48), (10, 34)], 3, WHITE)
    belt = l.like()
    belt.rect(20, 56, 76, 62, WHITE)
    l.erase(belt.alpha())


def burst(l):
    # The death-effect list's icon: a star burst of rays around a dot.
    for i in range(8):
        a = math.radians(i * 45)
        r0, r1 = (22, 40) if i % 2 == 0 else (24, 34)
        l.line([(48 + r0 * math.cos(a), 48 + r0 * math.sin(a)),
                (48 + r1 * math.cos(a), 48 + r1 * math.sin(a))], 8, WHITE)
    l.circle(48, 48, 13, WHITE)


def ring(l):
    # An outline with rounded corners, drawn on a 128 box: stroke 6, corner radius 28.
    l.rrect(2, 2, 126, 126, 30, WHITE)
    hole = l.like()
    hole.rrect(9, 9, 119, 119, 23, WHITE)
    l.erase(hole.alpha())


def knob(l):
    l.circle(48, 48, 44, WHITE)


def panel_rim(l):
    # The edge of art/ui/panel.png (128 box, corner radius 32), 3 pixels wide: drawn over a
    # dark panel it keeps the panel apart from a dark wall behind it.
    l.rrect(0, 0, 128, 128, 32, WHITE)
    hole = l.like()
    hole.rrect(3, 3, 125, 125, 29, WHITE)
    l.erase(hole.alpha())


def round_rim():
    """The same rim for the round heads-up buttons (art/ui/button_round.png, a full circle)."""
    lay = Layer(128, 128)
    lay.circle(64, 64, 64, WHITE)
    hole = lay.like()
    hole.circle(64, 64, 60, WHITE)
    lay.erase(hole.alpha())
    save(lay.final(white=True), "ui", "round_rim.png")


def rays():
    """The burst behind the level-complete trophy: sixteen tapering rays around a soft glow,
    bright at the middle and fading out before the edge, so it reads as light on the dark
    panel and not as spokes."""
    size = 256
    lay = Layer(size, size)
    c = size / 2.0
    for i in range(16):
        a = math.radians(i * 22.5)
        half = math.radians(5.5 if i % 2 == 0 else 3.5)
        r = c * (1.0 if i % 2 == 0 else 0.82)
        lay.poly([(c + 6 * math.cos(a + math.pi / 2), c + 6 * math.sin(a + math.pi / 2)),
                  (c + r * math.cos(a - half), c + r * math.sin(a - half)),
                  (c + r * math.cos(a + half), c + r * math.sin(a + half)),
                  (c + 6 * math.cos(a - math.pi / 2), c + 6 * math.sin(a - math.pi / 2))],
                 WHITE)
    shape = lay.final(white=True).getchannel("A")
    fade = gen_art.radial(size, lambda d: max(0.0, 1.0 - d) ** 1.4).getchannel("A")
    glow = gen_art.radial(size, lambda d: 0.55 * max(0.0, 1.0 - d / 0.45) ** 2).getchannel("A")
    alpha = gen_art.ImageChops.lighter(gen_art.ImageChops.multiply(shape, fade), glow)
    out = gen_art.Image.new("RGBA", (size, size), (255, 255, 255, 255))
    out.putalpha(alpha)
    save(out, "ui", "rays.png")


def main():
    icon("icon_settings", gear)
    icon("icon_quit", power)
    icon("icon_keyboard", keyboard)
    icon("icon_gamepad", gamepad)
    icon("icon_sound", sound)
    icon("icon_edit", edit)
    icon("icon_backspace", backspace)
    icon("icon_costume", shirt)
    icon("icon_effect", burst)
    icon("knob", knob)
    sliced("focus_ring", 128, 40, ring)
    sliced("panel_rim", 128, 40, panel_rim)
    round_rim()
    rays()
    print("wrote the menu pictures under", os.path.join(gen_art.ART, "ui"))


if __name__ == "__main__":
    main()
