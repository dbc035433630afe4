#!/usr/bin/env python3
"""Draws the hazards' pictures under assets/art/world: spikes and bounce pads, beams with their
emitters, crushers, saw blades and their tracks, pistons, turrets with their sights, arrows.

Run from anywhere:  /usr/bin/python3 tools/gen_hazard_art.py   (needs Pillow: python3-pil)

It shares the drawing helpers and the palette of tools/gen_art.py, so hazards and the rest of
the world look like one game: bright, outlined shapes that read at a glance against the dark
chamber walls. Deadly parts are red with white points; parts that push or carry are steel with
yellow hazard stripes. The output is deterministic.
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_art  # noqa: E402
from gen_art import (GOLD, GOLD_DARK, HAZARD, INK, RED, SS, STEEL, STEEL_DARK,  # noqa: E402
                     STEEL_LIGHT, WHITE, Image, ImageFilter, Layer, save)

SPIKE_RED = (232, 52, 64)
SPIKE_RED_DARK = (168, 30, 46)
PAD_GREEN = (86, 204, 96)
PAD_GREEN_LIGHT = (170, 246, 150)
PAD_GREEN_DARK = (38, 140, 70)
RED_DARK = (170, 34, 48)
RED_LIGHT = (255, 150, 150)


def sidecar(name, **fields):
    """Writes the sprite's settings beside it (pixels per unit, pivot)."""
    path = os.path.join(gen_art.ART, "world", name + ".png.json")
    with open(path, "w") as f:
        f.write(json.dumps(fields, sort_keys=True) + "\n")


def strip(width, height, profile):
    """A white strip, the same along its height, whose alpha across follows profile(0..1)."""
    alpha = Image.new("L", (width, height))
    row = [round(255 * max(0.0, min(1.0, profile((x + 0.5) / width)))) for x in range(width)]
    alpha.putdata([row[x] for y in range(height) for x in range(width)])
    img = Image.new("RGBA", (width, height), (255, 255, 255, 255))
    img.putalpha(alpha)
    return img


# ----------------------------------------------------------------------------------------------
# Spikes and bounce pads (one cell each, standing on the floor edge of their cell).


def make_spikes_and_pads():
    # Spike strip: four red blades with white points on a steel rail. Red on the dark chamber
    # fill and the white tips make them read as "do not touch" whichever way they are turned.
    lay = Layer(64, 32)
    lay.rrect(1.5, 23.5, 62.5, 30.5, 2.5, STEEL_DARK)
    lay.rrect(1.5, 23.5, 62.5, 28, 2.5, STEEL)
    n = 4
    w = 60.0 / n
    for i in range(n):
        x0 = 2 + i * w
        tip = (x0 + w / 2, 2.5)
        lay.poly([(x0 + 0.6, 25), tip, (x0 + w - 0.6, 25)], SPIKE_RED)
        lay.poly([tip, (x0 + w - 0.6, 25), (x0 + w / 2, 25)], SPIKE_RED_DARK)
        # The white point covers the top third of the blade.
        t = 0.36
        lx = tip[0] + (x0 + 0.6 - tip[0]) * t
        rx = tip[0] + (x0 + w - 0.6 - tip[0]) * t
        yy = tip[1] + (25 - tip[1]) * t
        lay.poly([(lx, yy), tip, (rx, yy)], WHITE)
        lay.poly([tip, (rx, yy), (tip[0], yy)], (214, 218, 230))
    lay.outline(1.4)
    save(lay.final(), "world", "spikes.png")

    # Bounce pad: a green cushion on a yellow coil spring over a steel foot.
    lay = Layer(64, 24)
    lay.rrect(4, 18, 60, 22.5, 2, STEEL_DARK)
    lay.rrect(4, 18, 60, 20.5, 2, STEEL)
    coil = [(12, 17.5)]
    for k in range(6):
        coil.append((12 + (k + 0.5) * 40 / 6, 10.5 if k % 2 == 0 else 17.5))
    coil.append((52, 10.5))
    lay.line(coil, 2.6, GOLD_DARK)
    lay.line([(x, y - 0.6) for x, y in coil], 1.4, GOLD)
    lay.rrect(1.5, 2, 62.5, 10.5, 4, PAD_GREEN_DARK)
    lay.rrect(1.5, 2, 62.5, 8.8, 4, PAD_GREEN)
    lay.rrect(8, 3.4, 56, 5.2, 1, PAD_GREEN_LIGHT)
    lay.outline(1.4)
    save(lay.final(), "world", "bounce_pad.png")


# ----------------------------------------------------------------------------------------------
# Beams. The beam's object is stretched between its anchors (one texture unit along its local y
# becomes the whole length), so its pictures are the same along their height and only shape
# the cross-section: a white-hot core, a coloured glow around it (both tinted in the template),
# and the thin line left when the beam is off.


def make_beams():
    save(strip(16, 16, lambda u: math.exp(-((abs(u - 0.5) / 0.22) ** 2.2))), "world", "beam.png")
    save(strip(32, 16, lambda u: 0.85 * math.exp(-((abs(u - 0.5) / 0.3) ** 2))), "world",
         "beam_glow.png")
    save(strip(8, 16, lambda u: 1.0 if abs(u - 0.5) < 0.3 else 0.0), "world", "beam_ghost.png")
    for name in ("beam", "beam_glow", "beam_ghost"):
        img = Image.open(os.path.join(gen_art.ART, "world", name + ".png"))
        # One unit tall, however wide: the template sets the width through its scale.
        sidecar(name, pixelsPerUnit=img.size[1])

    # Emitter: a steel housing bolted to the wall (its top, which points into the wall), a
    # nozzle and a lens at the bottom where the beam leaves. The lens is red like the beam, so
    # the emitters say "beam" even while it is off.
    lay = Layer(64, 48)
    lay.rrect(4, 0, 60, 14, 4, STEEL_DARK)
    lay.rrect(4, 0, 60, 11, 4, STEEL)
    for x in (11, 53):
        lay.circle(x, 6, 2.4, STEEL_DARK)
        lay.circle(x - 0.5, 5.5, 1.1, STEEL_LIGHT)
    lay.poly([(16, 12), (48, 12), (42, 34), (22, 34)], STEEL_DARK)
    lay.poly([(18, 12), (46, 12), (41, 31), (23, 31)], STEEL)
    lay.rect(30, 13, 34, 30, STEEL_LIGHT)
    lay.ellipse(32, 37, 12, 8.5, INK)
    glow = lay.like()
    glow.ellipse(32, 37, 9.5, 6.5, (255, 110, 120, 255))
    glow.img = glow.img.filter(ImageFilter.GaussianBlur(1.0 * SS))
    lay.over(glow)
    lay.ellipse(32, 38, 5, 3.4, (255, 235, 235))
    lay.outline(1.6)
    save(lay.final(), "world", "beam_anchor.png")
    # The pivot is where the housing meets the wall.
    sidecar("beam_anchor", pixelsPerUnit=80, pivot=[0.5, 0.92])


# ----------------------------------------------------------------------------------------------
# Machines.


def hazard_stripes(lay, x0, y0, x1, y1, step=12):
    stripes = lay.like()
    stripes.rect(x0, y0, x1, y1, HAZARD)
    h = y1 - y0
    k = int((x0 - h) // step) - 1
    while k * step < x1:
        x = k * step
        stripes.poly([(x, y1), (x + step / 2, y1), (x + step / 2 + h, y0), (x + h, y0)], INK)
        k += 1
    mask = lay.like()
    mask.rect(x0, y0, x1, y1, WHITE)
    lay.over(stripes, mask.alpha())


def make_crusher():
    # Crusher head, 3 by 1 units: a dark steel block with a red face of teeth on its underside
    # (the side it slams toward) and a band of hazard stripes. Deadly all round, as every touch
    # of it kills.
    lay = Layer(192, 64)
    lay.rrect(2, 2, 190, 44, 7, STEEL_DARK)
    lay.rrect(2, 2, 190, 40, 7, STEEL)
    lay.rect(10, 8, 182, 10, STEEL_LIGHT)
    hazard_stripes(lay, 12, 16, 180, 32, 14)
    lay.line([(12, 16), (180, 16), (180, 32), (12, 32), (12, 16)], 1.6, STEEL_DARK, caps=False)
    for x, y in ((7, 7), (185, 7), (7, 37), (185, 37)):
        lay.circle(x, y, 2.2, STEEL_DARK)
    n = 9
    w = 184.0 / n
    for i in range(n):
        x0 = 4 + i * w
        tip = (x0 + w / 2, 61.5)
        lay.poly([(x0 + 0.5, 42), (x0 + w - 0.5, 42), tip], SPIKE_RED)
        lay.poly([(x0 + w / 2, 42), (x0 + w - 0.5, 42), tip], SPIKE_RED_DARK)
        t = 0.4
        lay.poly([(tip[0] + (x0 + 0.5 - tip[0]) * t, tip[1] + (42 - tip[1]) * t), tip,
                  (tip[0] + (x0 + w - 0.5 - tip[0]) * t, tip[1] + (42 - tip[1]) * t)], WHITE)
    lay.outline(1.8)
    save(lay.final(), "world", "crusher.png")

    # The rails of the crusher's lane, from home to where the slam ends: a shadowed lane between
    # two steel guides, the same along its length (stretched by the chamber compiler to the
    # crusher's travel), so the player sees where it will come down before it does.
    lay = Layer(48, 16)
    lay.rect(3, 0, 45, 16, (20, 18, 30, 70))
    for x0 in (0, 42):
        lay.rect(x0, 0, x0 + 6, 16, STEEL_DARK)
        lay.rect(x0 + 1.5, 0, x0 + 3.5, 16, STEEL)
    save(lay.final(), "world", "crusher_rails.png")
    sidecar("crusher_rails", pixelsPerUnit=16)

    # The mount on the wall the crusher leaves from.
    lay = Layer(96, 24)
    lay.rrect(2, 0, 94, 22, 5, STEEL_DARK)
    lay.rrect(2, 0, 94, 19, 5, STEEL)
    hazard_stripes(lay, 10, 5, 86, 14, 10)
    lay.outline(1.5)
    save(lay.final(), "world", "crusher_mount.png")
    sidecar("crusher_mount", pixelsPerUnit=64, pivot=[0.5, 0.0])


def make_piston():
    # Piston plate: a steel slab with hazard stripes, safe to stand on and to be carried by.
    lay = Layer(128, 64)
    lay.rrect(1.5, 1.5, 126.5, 62.5, 8, STEEL_DARK)
    lay.rrect(1.5, 1.5, 126.5, 59, 8, STEEL)
    inner = lay.like()
    inner.rrect(10, 10, 118, 52, 4, WHITE)
    stripes = lay.like()
    stripes.rect(0, 0, 128, 64, HAZARD)
    for k in range(-4, 14):
        x = k * 16
        stripes.poly([(x, 64), (x + 8, 64), (x + 8 + 64, 0), (x + 64, 0)], INK)
    lay.over(stripes, inner.alpha())
    lay.line([(10, 10), (118, 10), (118, 52), (10, 52), (10, 10)], 2, STEEL_DARK, caps=False)
    for x, y in ((5.5, 5.5), (122.5, 5.5), (5.5, 55.5), (122.5, 55.5)):
        lay.circle(x, y, 2.2, STEEL_DARK)
        lay.circle(x - 0.5, y - 0.5, 1, STEEL_LIGHT)
    lay.outline(1.6)
    save(lay.final(), "world", "piston.png")


def make_saw():
    # Circular saw: slanted red teeth round a bright disc and a dark hub. The teeth are red
    # because the whole blade kills.
    lay = Layer(128, 128)
    teeth = []
    n = 18
    for i in range(n):
        a = 2 * math.pi * i / n
        for r, da in ((50, 0.0), (62, 0.55), (48, 1.0)):
            ang = a + da * 2 * math.pi / n
            teeth.append((64 + r * math.cos(ang), 64 + r * math.sin(ang)))
    lay.poly(teeth, SPIKE_RED)
    lay.circle(64, 64, 50, STEEL)
    lay.ring(64, 64, 42, 2.2, STEEL_DARK)
    lay.arc(64, 64, 46, 100, 170, 3, STEEL_LIGHT)
    lay.arc(64, 64, 46, 280, 350, 3, STEEL_LIGHT)
    for i in range(3):
        a = math.radians(90 + 120 * i)
        lay.circle(64 + 28 * math.cos(a), 64 - 28 * math.sin(a), 6, STEEL_DARK)
    lay.circle(64, 64, 15, INK)
    lay.circle(64, 64, 11, STEEL_DARK)
    lay.circle(64, 64, 4.5, STEEL_LIGHT)
    lay.outline(2.2)
    save(lay.final(), "world", "saw.png")

    # The slot a saw runs along: a dark groove between steel lips, the same along its length,
    # stretched by the chamber compiler to the saw's travel.
    lay = Layer(24, 16)
    lay.rect(3, 0, 21, 16, STEEL_DARK)
    lay.rect(5, 0, 19, 16, STEEL)
    lay.rect(8.5, 0, 15.5, 16, INK)
    save(lay.final(), "world", "saw_track.png")
    sidecar("saw_track", pixelsPerUnit=16)


# ----------------------------------------------------------------------------------------------
# Weapons and their shots.


def make_turret():
    # Wall turret facing right: a plate bolted to the wall, a red dome and a steel barrel.
    lay = Layer(64, 64)
    lay.rrect(2, 10, 13, 54, 3, STEEL_DARK)
    lay.rrect(2, 10, 11, 54, 3, STEEL)
    for y in (16, 48):
        lay.circle(7, y, 1.8, STEEL_DARK)
    lay.rrect(22, 23, 56, 41, 3, STEEL_DARK)
    lay.rrect(22, 23, 56, 37, 3, STEEL)
    lay.rect(24, 26, 54, 28.5, STEEL_LIGHT)
    lay.rrect(50, 19.5, 61, 44.5, 3, STEEL_DARK)
    lay.rrect(50, 19.5, 61, 41, 3, STEEL_LIGHT)
    lay.ellipse(12, 32, 17, 18, RED_DARK)
    lay.ellipse(12, 31, 16, 16.5, RED)
    lay.ellipse(16, 22.5, 5.5, 3, RED_LIGHT)
    lay.rect(0, 8, 2, 56, (0, 0, 0, 0))
    lay.outline(1.5)
    save(lay.final(), "world", "cannon.png")

    # The lamp on the dome that brightens as the next shot comes near.
    lay = Layer(32, 32)
    glow = lay.like()
    glow.circle(16, 16, 11, WHITE)
    glow.img = glow.img.filter(ImageFilter.GaussianBlur(3 * SS))
    lay.over(glow)
    lay.circle(16, 16, 5, WHITE)
    save(lay.final(white=True), "world", "turret_lamp.png")

    # The sight: a row of dots along the line of fire, fading with distance, 4 units long.
    lay = Layer(256, 16)
    for k in range(12):
        x = 10 + k * 21
        fade = 1.0 - k / 13.0
        lay.circle(x, 8, 3.4, (255, 255, 255, round(255 * fade)))
    save(lay.final(white=True), "world", "sight.png")
    sidecar("sight", pixelsPerUnit=64, pivot=[0.0, 0.5])


def make_shots():
    # Arrow facing right.
    lay = Layer(32, 8)
    lay.rect(6, 3.1, 26, 4.9, (170, 112, 62))
    lay.poly([(23, 0.9), (31.3, 4), (23, 7.1)], STEEL_LIGHT)
    lay.poly([(1, 0.9), (5, 0.9), (9, 4), (5, 7.1), (1, 7.1), (4.2, 4)], RED)
    lay.outline(0.8)
    save(lay.final(), "world", "arrow.png")
    # 0.8 units long: big enough to see coming.
    sidecar("arrow", pixelsPerUnit=40)

    # Throwing star with a hole in the middle.
    lay = Layer(24, 24)
    pts = []
    for i in range(4):
        a = math.radians(-90 + 90 * i)
        b = a + math.radians(45)
        pts += [(12 + 11 * math.cos(a), 12 + 11 * math.sin(a)),
                (12 + 5.2 * math.cos(b + 0.3), 12 + 5.2 * math.sin(b + 0.3))]
    lay.poly(pts, STEEL)
    half = lay.like()
    half.poly([(12, 12)] + pts[0:3], STEEL_LIGHT)
    half.poly([(12, 12)] + pts[4:7], STEEL_LIGHT)
    lay.over(half, lay.alpha())
    hole = lay.like()
    hole.circle(12, 12, 2.2, WHITE)
    lay.circle(12, 12, 3.2, STEEL_DARK)
    lay.erase(hole.alpha())
    lay.outline(1.1)
    save(lay.final(), "world", "shuriken.png")


def main():
    make_spikes_and_pads()
    make_beams()
    make_crusher()
    make_piston()
    make_saw()
    make_turret()
    make_shots()


if __name__ == "__main__":
    main()
