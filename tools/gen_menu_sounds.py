#!/usr/bin/env python3
"""Synthesises the menus' own sounds under assets/sounds with the helpers of gen_sounds.py:
the focus tick, the menu splash, a purchase and a refusal.

Run from anywhere:  python3 tools/gen_menu_sounds.py   (standard library only; deterministic)
"""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_sounds import (bandpass, bell, env_exp, env_shape, glide, highpass, lowpass, mix,  # noqa
                        noise, note, osc, write)


def sfx_ui_focus():
    # Softer and shorter than the click, so walking a menu with the pad does not tire the ear.
    tone = env_exp(osc(2400, 0.03), 160, 0.001)
    tick = env_exp(highpass(noise(0.008, 31), 3000), 500, 0.0005)
    return mix((0, 0.5, tone), (0, 0.3, tick))


def sfx_menu_splash():
    # A rising whoosh that opens into a bright chord.
    sec = 0.55
    whoosh = bandpass(noise(sec, 32), glide(500, 4200, sec, 0.8), 1.8)
    whoosh = env_shape(whoosh, [(0, 0), (0.25, 0.8), (0.4, 0.3), (sec, 0)])
    chord = [(0.22 + 0.03 * i, 0.5, bell(note(n), 0.5, 7))
             for i, n in enumerate(("C6", "E6", "G6", "C7"))]
    return mix((0, 0.8, whoosh), *chord)


def sfx_purchase():
    # Coins poured into the till, then the ring of the drawer.
    rnd = random.Random(33)
    clinks = [(i * 0.035 + rnd.uniform(0, 0.01), 0.35,
               bell(rnd.uniform(2600, 3600), 0.08, 40)) for i in range(6)]
    ring = bell(note("E7"), 0.45, 8)
    ding = bell(note("B6"), 0.45, 8)
    return mix(*clinks, (0.24, 0.8, ding), (0.27, 0.6, ring))


def sfx_ui_deny():
    sec = 0.22
    buzz = lowpass(osc(glide(220, 170, sec), sec, "square"), 900)
    buzz = env_shape(buzz, [(0, 0), (0.01, 1), (0.09, 0.4), (0.1, 0.9), (sec, 0)])
    return buzz


SOUNDS = {
    "ui_focus": sfx_ui_focus,
    "menu_splash": sfx_menu_splash,
    "purchase": sfx_purchase,
    "ui_deny": sfx_ui_deny,
}


def main():
    for name, make in SOUNDS.items():
        print("wrote", write(name, make()))


if __name__ == "__main__":
    main()
