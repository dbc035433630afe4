#!/usr/bin/env python3
"""Draws every picture under assets/art from code.

Run from anywhere:  python3 tools/gen_art.py   (needs Pillow: Debian package python3-pil)

Everything is drawn at SS times the final size and box-filtered down, which gives clean
anti-aliased edges without ringing. The output is deterministic, so running the script again
rewrites identical files.
"""

import json
import math
import os
import random
import sys

try:
    from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont, ImageMath
except ImportError:
    sys.exit("gen_art.py needs Pillow: apt-get install python3-pil, "
             "then run it with /usr/bin/python3")

SS = 4
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART = os.path.join(ROOT, "assets", "art")
FONT_BOLD = os.path.join(ROOT, "assets", "fonts", "DejaVuSans-Bold.ttf")
FONT_DISPLAY = os.path.join(ROOT, "assets", "fonts", "Quicksand-Bold.ttf")

# One palette for everything, so sprites drawn by different functions still look like one game.
INK = (27, 24, 43)
WHITE = (255, 255, 255)
SKIN = (255, 222, 192)
SKIN_SHADE = (238, 190, 160)
GOLD = (255, 196, 36)
GOLD_LIGHT = (255, 230, 120)
GOLD_DARK = (214, 138, 16)
STEEL = (196, 204, 218)
STEEL_LIGHT = (236, 240, 248)
STEEL_DARK = (128, 138, 158)
HAZARD = (255, 200, 40)
RED = (236, 64, 72)


# ----------------------------------------------------------------------------------------------
# Drawing helpers. A Layer is a supersampled RGBA picture addressed in output-pixel coordinates
# (floats), optionally magnified by `unit` so one drawing function can render at several sizes.


class Layer:
    def __init__(self, w, h, unit=1.0, ox=0.0, oy=0.0):
        self.w, self.h = w, h
        self.k = SS * unit
        self.ox, self.oy = ox, oy
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.img)

    def like(self):
        other = Layer(self.w, self.h)
        other.k, other.ox, other.oy = self.k, self.ox, self.oy
        return other

    def p(self, x, y):
        return ((x + self.ox) * self.k, (y + self.oy) * self.k)

    def ps(self, pts):
        return [self.p(x, y) for x, y in pts]

    def ellipse(self, cx, cy, rx, ry, fill):
        x0, y0 = self.p(cx - rx, cy - ry)
        x1, y1 = self.p(cx + rx, cy + ry)
        self.draw.ellipse([x0, y0, x1, y1], fill=rgba(fill))

    def circle(self, cx, cy, r, fill):
        self.ellipse(cx, cy, r, r, fill)

    def ring(self, cx, cy, r, width, fill):
        x0, y0 = self.p(cx - r, cy - r)
        x1, y1 = self.p(cx + r, cy + r)
        self.draw.ellipse([x0, y0, x1, y1], outline=rgba(fill), width=max(1, round(width * self.k)))

    def rrect(self, x0, y0, x1, y1, r, fill):
        a = self.p(x0, y0)
        b = self.p(x1, y1)
        self.draw.rounded_rectangle([a[0], a[1], b[0] - 1, b[1] - 1], radius=r * self.k,
                                    fill=rgba(fill))

    def rect(self, x0, y0, x1, y1, fill):
        a = self.p(x0, y0)
        b = self.p(x1, y1)
        self.draw.rectangle([a[0], a[1], b[0] - 1, b[1] - 1], fill=rgba(fill))

    def poly(self, pts, fill):
        self.draw.polygon(self.ps(pts), fill=rgba(fill))

    def line(self, pts, width, fill, caps=True):
        """Polyline with round joints and caps, width in design pixels."""
        w = width * self.k
        pp = self.ps(pts)
        self.draw.line(pp, fill=rgba(fill), width=max(1, round(w)), joint="curve")
        if caps:
            for x, y in (pp[0], pp[-1]):
                self.draw.ellipse([x - w / 2, y - w / 2, x + w / 2, y + w / 2], fill=rgba(fill))

    def arc(self, cx, cy, r, a0, a1, width, fill, caps=True):
        """Thick arc from a0 to a1 degrees (0 = right, counter-clockwise on screen), drawn as one
        band polygon so wide strokes have no seams between segments."""
        steps = max(8, int(abs(a1 - a0) / 2))
        outer, inner = [], []
        for i in range(steps + 1):
            a = math.radians(a0 + (a1 - a0) * i / steps)
            c, s = math.cos(a), -math.sin(a)
            outer.append((cx + (r + width / 2) * c, cy + (r + width / 2) * s))
            inner.append((cx + (r - width / 2) * c, cy + (r - width / 2) * s))
        self.poly(outer + inner[::-1], fill)
        if caps:
            for a in (a0, a1):
                self.circle(cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a)),
                            width / 2, fill)

    def over(self, other, mask=None):
        """Composites another layer on top, optionally clipped by a mask (L image)."""
        src = other.img if isinstance(other, Layer) else other
        if mask is not None:
            src = clip(src, mask)
        self.img = Image.alpha_composite(self.img, src)
        self.draw = ImageDraw.Draw(self.img)

    def under(self, other):
        src = other.img if isinstance(other, Layer) else other
        self.img = Image.alpha_composite(src, self.img)
        self.draw = ImageDraw.Draw(self.img)

    def alpha(self):
        return self.img.getchannel("A")

    def erase(self, mask):
        """Cuts the mask out of this layer."""
        a = ImageChops.subtract(self.alpha(), mask)
        self.img.putalpha(a)
        self.draw = ImageDraw.Draw(self.img)

    def outline(self, width, colour=INK):
        """Puts a rim of `colour` around everything drawn so far (width in design pixels)."""
        rim = dilate(self.alpha(), round(width * self.k))
        under = Image.new("RGBA", self.img.size, rgba(colour))
        under.putalpha(rim)
        self.under(under)

    def shadow(self, dx, dy, blur, colour=(0, 0, 0, 90)):
        s = Image.new("RGBA", self.img.size, rgba(colour))
        a = self.alpha().filter(ImageFilter.GaussianBlur(blur * self.k))
        a = ImageChops.multiply(a, Image.new("L", a.size, rgba(colour)[3]))
        s.putalpha(a)
        shifted = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        shifted.paste(s, (round(dx * self.k), round(dy * self.k)))
        self.under(shifted)

    def rotated(self, deg, cx, cy):
        """Rotates the content about a design point, counter-clockwise on screen."""
        out = self.like()
        out.img = self.img.rotate(deg, resample=Image.BICUBIC, center=self.p(cx, cy))
        out.draw = ImageDraw.Draw(out.img)
        return out

    def final(self, white=False):
        small = self.img.convert("RGBa").reduce(SS).convert("RGBA")
        return whiten(small) if white else bleed(small)


def rgba(c):
    return tuple(c) if len(c) == 4 else (c[0], c[1], c[2], 255)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def clip(img, mask):
    out = img.copy()
    out.putalpha(ImageChops.multiply(img.getchannel("A"), mask))
    return out


def dilate(mask, r):
    """Grows a mask by r pixels; alternating square and cross steps keep the rim nearly round."""
    for i in range(r):
        if i % 2 == 0:
            out = mask.copy()
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                shifted = Image.new("L", mask.size, 0)
                shifted.paste(mask, (dx, dy))
                out = ImageChops.lighter(out, shifted)
            mask = out
        else:
            mask = mask.filter(ImageFilter.MaxFilter(3))
    return mask


def whiten(img):
    """Pictures meant to be tinted: pure white colour everywhere, shape only in alpha."""
    out = Image.new("RGBA", img.size, (255, 255, 255, 255))
    out.putalpha(img.getchannel("A"))
    return out


def bleed(img):
    """Gives transparent pixels the colour of their visible neighbours so that bilinear
    filtering at run time never pulls a dark fringe in from fully transparent black."""
    r, g, b, a = img.split()
    blur = ImageFilter.GaussianBlur(2)
    ab = a.filter(blur)
    chans = []
    for c in (r, g, b):
        pc = ImageChops.multiply(c, a).filter(blur)
        spread = ImageMath.eval("convert(min(p * 255 / max(q, 1), 255), 'L')", p=pc, q=ab)
        keep = a.point(lambda v: 255 if v > 0 else 0)
        chans.append(Image.composite(c, spread, keep))
    out = Image.merge("RGBA", chans + [a])
    return out


def save(img, *path):
    full = os.path.join(ART, *path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    img.save(full, optimize=True)
    return full


def star_points(cx, cy, r_out, r_in, n, rot_deg=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot_deg + 180.0 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def backdrop(size, colour):
    """The soft rounded tile behind shop previews: a light tint of the item's colour."""
    lay = Layer(size, size)
    top = mix(colour, WHITE, 0.78)
    bottom = mix(colour, WHITE, 0.55)
    grad = Image.new("RGBA", lay.img.size)
    gd = ImageDraw.Draw(grad)
    hh = lay.img.size[1]
    for y in range(hh):
        gd.line([(0, y), (lay.img.size[0], y)], fill=rgba(mix(top, bottom, y / hh)))
    m = size * 0.0625
    shape = Layer(size, size)
    shape.rrect(m, m, size - m, size - m, size * 0.19, WHITE)
    lay.over(grad, shape.alpha())
    glow = Layer(size, size)
    glow.ellipse(size / 2, size * 0.42, size * 0.34, size * 0.3, (255, 255, 255, 120))
    glow.img = glow.img.filter(ImageFilter.GaussianBlur(size * 0.08 * SS))
    lay.over(glow, shape.alpha())
    floor = Layer(size, size)
    floor.ellipse(size / 2, size * 0.83, size * 0.26, size * 0.045, mix(colour, INK, 0.45) + (70,))
    floor.img = floor.img.filter(ImageFilter.GaussianBlur(SS * 1.5))
    lay.over(floor, shape.alpha())
    return lay


# ----------------------------------------------------------------------------------------------
# Ninja. Designed on a 96x96 grid, facing right, the feet standing on y = NINJA_FEET; the figure
# is NINJA_TALL design units from the feet to the top of the hood. Every frame of every costume
# shares the grid, the pivot and the scale, so frames can be swapped without a jump.

NINJA_GRID = 96
NINJA_FEET = 92.0
NINJA_TALL = 64.0
NINJA_UNIT = 1.5            # texture pixels per design unit (144x144 pictures)
NINJA_WORLD_TALL = 1.25     # world units from the feet to the top of the hood
COLLIDER_BOTTOM = -0.48     # the biped collider's bottom edge below its object's origin

COSTUMES = {
    # suit, suit shade, suit highlight, then the accessory: a headband colour, a crown or a hat
    "classic": dict(suit=(58, 60, 84), shade=(38, 39, 58), hi=(96, 100, 132),
                    band=(236, 52, 60)),
    "crimson": dict(suit=(218, 52, 62), shade=(168, 32, 48), hi=(246, 112, 112),
                    band=(40, 36, 52)),
    "azure": dict(suit=(46, 124, 234), shade=(30, 88, 184), hi=(110, 176, 252),
                  band=(250, 250, 255)),
    "ghost": dict(suit=(242, 244, 252), shade=(196, 202, 222), hi=(255, 255, 255),
                  band=(142, 148, 164)),
    "gold": dict(suit=(250, 190, 38), shade=(210, 138, 18), hi=(255, 228, 120),
                 band=None, crown=True),
    "jade": dict(suit=(48, 172, 98), shade=(30, 126, 72), hi=(118, 218, 146),
                 band=None, hat=True),
}

# A pose moves the parts of the figure from the standing pose (all offsets in design units):
#   bob         the whole body and head down
#   lean        degrees the head tilts (positive leans back, against the facing)
#   feet        ((dx, lift), (dx, lift)) of the back and front foot
#   hands       ((dx, dy), (dx, dy)) of the back and front hand from its rest place
#   tails       degrees the headband tails turn up (positive) or down
#   eyes        "open", "closed", "wide" or "dizzy"
#   sway        the head's sideways shift
POSE_REST = dict(bob=0.0, lean=0.0, feet=((0, 0), (0, 0)), hands=((0, 0), (0, 0)), tails=0.0,
                 eyes="open", sway=0.0, spin=0.0)


def walk_pose(i, n=6):
    """One of n walk frames: feet swing in opposite phase, the body bobs twice a stride."""
    a = 2 * math.pi * i / n
    s, c = math.sin(a), math.cos(a)
    front = (6.5 * s, max(0.0, 3.6 * c))
    back = (-6.5 * s, max(0.0, -3.6 * c))
    return dict(POSE_REST, bob=1.3 * abs(c) - 0.4, lean=-3.0, feet=(back, front),
                hands=((5 * s, -0.5), (-5 * s, -0.5)), tails=6 + 8 * math.sin(2 * a))


NINJA_FRAMES = [
    ("idle_0", dict(POSE_REST)),
    ("idle_1", dict(POSE_REST, bob=1.1, hands=((0, 0.8), (0, 0.8)), tails=-4)),
] + [("walk_%d" % i, walk_pose(i)) for i in range(6)] + [
    ("jump", dict(POSE_REST, bob=-1.5, lean=-4, feet=((-3, 6), (4, 7.5)),
                  hands=((-3, -19), (13, -21)), tails=-22, eyes="open")),
    ("fall", dict(POSE_REST, bob=-0.5, lean=4, feet=((-5, 2.5), (5, 1)),
                  hands=((-9, -17), (10, -17)), tails=34, eyes="wide")),
    ("dizzy_0", dict(POSE_REST, bob=0.8, lean=9, sway=-1.8, feet=((-1.5, 0), (2, 0)),
                     hands=((-3, 2), (4, 1)), tails=-12, eyes="dizzy", spin=0)),
    ("dizzy_1", dict(POSE_REST, bob=0.8, lean=-9, sway=1.8, feet=((-2.5, 0), (1, 0)),
                     hands=((-4, 1), (3, 2)), tails=-8, eyes="dizzy", spin=90)),
]

# Animation rates, frames per second (walk: frames per world unit walked, so feet do not slide).
NINJA_STATES = {
    "idle": dict(frames=["idle_0", "idle_1"], fps=1.6),
    "walk": dict(frames=["walk_%d" % i for i in range(6)], framesPerUnit=4.2, fps=10),
    "jump": dict(frames=["jump"], fps=1),
    "fall": dict(frames=["fall"], fps=1),
    "dizzy": dict(frames=["dizzy_0", "dizzy_1"], fps=3.5),
}


def spiral(lay, cx, cy, r, turn, width, fill):
    pts = []
    steps = 40
    for i in range(steps + 1):
        t = i / steps
        a = math.radians(turn) + t * 2.6 * math.pi
        rr = r * (0.15 + 0.85 * t)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    lay.line(pts, width, fill)


def ninja_figure(costume, pose, unit=NINJA_UNIT, ox=0.0, oy=0.0, px=None):
    """The ninja in a pose on a px x px picture (the design grid magnified by `unit` texture
    pixels per design unit and shifted by ox, oy design units)."""
    size = px or round(NINJA_GRID * unit)
    c = COSTUMES[costume]
    suit, shade, hi = c["suit"], c["shade"], c["hi"]
    band = c.get("band")
    p = dict(POSE_REST, **pose)
    L = lambda: Layer(size, size, unit, ox, oy)
    fy = NINJA_FEET
    bob = p["bob"]
    cx = 46.0                       # the body's centre line
    body_top, body_bot = fy - 31 + bob, fy - 6.5 + bob * 0.5
    head_cx, head_cy = cx + 2 + p["sway"], fy - NINJA_TALL + 17.5 + bob
    neck = (cx + 1, body_top + 1)

    lay = L()
    # Legs: short strokes from the hips to the feet, in the suit's shade.
    (bdx, blift), (fdx, flift) = p["feet"]
    hips = [(cx - 5, body_bot - 3), (cx + 5, body_bot - 3)]
    feet = [(cx - 6 + bdx, fy - 3.6 - blift), (cx + 7 + fdx, fy - 3.6 - flift)]
    lay.line([hips[0], feet[0]], 6.4, shade)
    lay.ellipse(feet[0][0] + 1, feet[0][1], 6.0, 3.8, mix(shade, INK, 0.2))
    # The back hand sits behind the body.
    (bhx, bhy), (fhx, fhy) = p["hands"]
    back_shoulder = (cx - 8, body_top + 7)
    back_hand = (cx - 11 + bhx, body_top + 14 + bhy)
    lay.line([back_shoulder, back_hand], 5.6, shade)
    lay.circle(back_hand[0], back_hand[1], 3.8, mix(shade, INK, 0.15))

    # Body with a belt, shaded on the back side.
    body = L()
    body.rrect(cx - 10.5, body_top, cx + 10.5, body_bot, 8, WHITE)
    bl = L()
    bl.rect(cx - 14, body_top - 2, cx + 14, body_bot + 2, shade)
    bl.rrect(cx - 8.5, body_top - 1, cx + 12, body_bot - 2, 7, suit)
    bl.ellipse(cx + 5, body_top + 5, 3.5, 2.2, hi)
    bl.rect(cx - 14, body_bot - 10.5, cx + 14, body_bot - 6.5, band if band else shade)
    bl.rect(cx - 14, body_bot - 7.5, cx + 14, body_bot - 6.5, mix(band if band else shade, INK, 0.3))
    lay.over(bl, body.alpha())
    # Front leg and foot over the body's bottom.
    lay.line([hips[1], feet[1]], 6.4, suit)
    lay.ellipse(feet[1][0] + 1.2, feet[1][1], 6.2, 3.9, shade)
    lay.ellipse(feet[1][0] + 2.4, feet[1][1] - 1.2, 3.2, 1.4, mix(shade, WHITE, 0.25))

    # Headband tails fly out behind the head; `tails` turns them about the knot.
    knot = (head_cx - 16.5, head_cy - 6)
    if band:
        tl = L()
        a = p["tails"]
        for k, (length, width, droop) in enumerate(((16, 5.0, -14), (12.5, 4.4, 24))):
            ang = math.radians(180 - a - droop * 1.2)
            mid = (knot[0] + math.cos(ang) * length * 0.55,
                   knot[1] - math.sin(ang) * length * 0.55 + (1.5 if k else -1.0))
            end = (knot[0] + math.cos(ang) * length, knot[1] - math.sin(ang) * length + droop * 0.3)
            tl.line([knot, mid, end], width, band)
            tl.line([(mid[0], mid[1] + width * 0.25), end], width * 0.35, mix(band, INK, 0.22))
        lay.over(tl)

    # Head: a big round hood, shaded toward the back and bottom, on its own layer so it tilts.
    head = L()
    head.ellipse(head_cx, head_cy + 0.8, 18.9, 17.4, mix(shade, INK, 0.55))
    hood = L()
    hood.ellipse(head_cx, head_cy, 18.5, 17, WHITE)
    hl = L()
    hl.ellipse(head_cx, head_cy, 18.5, 17, shade)
    hl.ellipse(head_cx + 2.5, head_cy - 2, 17.5, 16, suit)
    hl.ellipse(head_cx + 7, head_cy - 11.5, 6, 3, hi)
    # Face opening, shifted toward the facing side.
    hl.rrect(head_cx - 7, head_cy - 5.5, head_cx + 20, head_cy + 7, 6, SKIN)
    hl.rect(head_cx - 7, head_cy + 4.5, head_cx + 20, head_cy + 7, SKIN_SHADE)
    if band:
        hl.rect(head_cx - 20, head_cy - 13, head_cx + 20, head_cy - 7.5, band)
        hl.rect(head_cx - 20, head_cy - 9, head_cx + 20, head_cy - 7.5, mix(band, INK, 0.25))
    head.over(hl, hood.alpha())
    if band:
        head.circle(knot[0] + 1.5, knot[1] + 1, 3.2, band)
    # Eyes look ahead, with a highlight each.
    eyes = [(head_cx + 5, head_cy + 0.5, 2.5), (head_cx + 13.5, head_cy + 0.5, 2.3)]
    for k, (ex, ey, rx) in enumerate(eyes):
        if p["eyes"] == "closed":
            head.arc(ex, ey + 0.5, rx + 0.4, 200, 340, 1.3, INK)
        elif p["eyes"] == "dizzy":
            spiral(head, ex, ey, rx + 1.4, p["spin"] + 140 * k, 1.0, INK)
        else:
            wide = p["eyes"] == "wide"
            head.ellipse(ex, ey, rx + (0.5 if wide else 0), 3.4 + (0.9 if wide else 0), INK)
            head.circle(ex + 0.8, ey - 1.3, 1.0, WHITE)
    if c.get("crown"):
        crown = L()
        x0, y0 = head_cx - 12, head_cy - 12
        pts = [(x0, y0), (x0 - 1, y0 - 11), (x0 + 5, y0 - 6), (x0 + 12, y0 - 13.5), (x0 + 19, y0 - 6),
               (x0 + 25, y0 - 11), (x0 + 24, y0)]
        crown.poly(pts, GOLD_LIGHT)
        crown.rect(x0, y0 - 3, x0 + 24, y0 + 0.5, (255, 206, 60))
        crown.circle(x0 + 12, y0 - 5.5, 2.2, RED)
        crown.circle(x0 + 4.5, y0 - 1.7, 1.3, (80, 170, 255))
        crown.circle(x0 + 19.5, y0 - 1.7, 1.3, (80, 170, 255))
        for x, y in ((x0 - 1, y0 - 11), (x0 + 12, y0 - 13.5), (x0 + 25, y0 - 11)):
            crown.circle(x, y, 1.6, GOLD_LIGHT)
        crown.outline(1.2)
        head.over(crown)
    if c.get("hat"):
        straw, straw_d = (238, 204, 124), (196, 152, 78)
        hat = L()
        top = (head_cx, head_cy - 25.5)
        hat.poly([top, (head_cx + 25, head_cy - 10), (head_cx + 22, head_cy - 7.5),
                  (head_cx - 22, head_cy - 7.5), (head_cx - 25, head_cy - 10)], straw)
        hat.poly([top, (head_cx + 25, head_cy - 10), (head_cx + 22, head_cy - 7.5),
                  (head_cx, head_cy - 7.5)], mix(straw, straw_d, 0.35))
        for t in (0.45, 0.72):
            y = top[1] + 17.5 * t
            hat.line([(head_cx - 25 * t, y), (head_cx + 25 * t, y)], 0.9, straw_d, caps=False)
        hat.rect(head_cx - 13, head_cy - 11, head_cx + 13, head_cy - 7.5, (176, 60, 48))
        hat.outline(1.2)
        head.over(hat)
    if p["lean"]:
        head = head.rotated(p["lean"], *neck)
    lay.over(head)

    # Front arm over everything: a short sleeve ending in a mitten.
    front_shoulder = (cx + 5, body_top + 7)
    front_hand = (cx + 9 + fhx, body_top + 14 + fhy)
    arm = L()
    arm.line([front_shoulder, front_hand], 5.8, suit)
    arm.circle(front_hand[0], front_hand[1], 4.0, suit)
    arm.circle(front_hand[0] + 0.8, front_hand[1] - 1.0, 1.8, hi)
    lay.over(arm)

    lay.outline(1.4)
    return lay


def ninja_sidecar():
    """Pixels per world unit and the pivot that put the feet on the collider's bottom edge."""
    px = NINJA_GRID * NINJA_UNIT
    ppu = NINJA_TALL * NINJA_UNIT / NINJA_WORLD_TALL
    feet_above_bottom = (NINJA_GRID - NINJA_FEET) * NINJA_UNIT
    pivot_y = (feet_above_bottom - COLLIDER_BOTTOM * ppu) / px
    return {"pixelsPerUnit": round(ppu, 4), "pivot": [0.5, round(pivot_y, 4)]}


def write_json(obj, *path):
    full = os.path.join(ART, *path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(json.dumps(obj, indent=1, sort_keys=True) + "\n")


def make_ninjas():
    side = ninja_sidecar()
    side["comment"] = "written by tools/gen_art.py: feet on the biped collider's bottom edge"
    for name, c in COSTUMES.items():
        frames = {}
        for frame, pose in NINJA_FRAMES:
            lay = ninja_figure(name, pose)
            save(lay.final(), "ninja", name, frame + ".png")
            write_json(side, "ninja", name, frame + ".png.json")
            frames[frame] = "art/ninja/%s/%s.png" % (name, frame)
            if frame == "idle_0":
                # The costume's own sprite (the catalogue's) is its idle pose.
                save(lay.final(), "ninja", "ninja_%s.png" % name)
                write_json(side, "ninja", "ninja_%s.png.json" % name)
        states = {k: dict(v, frames=[frames[f] for f in v["frames"]])
                  for k, v in NINJA_STATES.items()}
        write_json({"sprite": "art/ninja/ninja_%s.png" % name, "states": states},
                   "ninja", name, "frames.json")

        prev = backdrop(128, c["suit"] if name != "ghost" else (150, 170, 220))
        u = 1.45
        sprite = ninja_figure(name, POSE_REST, u, (128 / u - NINJA_GRID) / 2,
                              (128 / u - NINJA_GRID) / 2 - 10, px=128)
        prev.over(sprite)
        save(prev.final(), "ninja", "ninja_%s_preview.png" % name)


# ----------------------------------------------------------------------------------------------
# Pick-ups: 48x48, bright, each with a thin dark rim so they read on any theme colour.


def coin_layer(size, unit=1.0, ox=0.0, oy=0.0):
    """A gold coin with a star on a 48x48 design grid."""
    lay = Layer(size, size, unit, ox, oy)
    lay.circle(24, 24, 20, GOLD_DARK)
    lay.circle(24, 23, 19.5, GOLD)
    lay.circle(24, 24, 14.5, GOLD_DARK)
    lay.circle(24, 24.6, 13.8, (255, 208, 64))
    lay.poly(star_points(24, 25.6, 9.8, 4.3, 5), GOLD_DARK)
    lay.poly(star_points(24, 24.6, 9.8, 4.3, 5), (255, 246, 196))
    shine = lay.like()
    shine.arc(24, 23, 16.8, 100, 160, 2.2, (255, 255, 255, 200))
    shine.circle(13.5, 12.5, 1.3, (255, 255, 255, 220))
    lay.over(shine)
    lay.outline(1.3)
    return lay


def make_pickups():
    # Reset: an open ring closing in an arrow, the universal "back to normal" sign.
    lay = Layer(48, 48)
    cyan, cyan_d = (92, 226, 255), (34, 170, 222)
    lay.arc(24, 25, 14.5, 60, 350, 7.5, cyan_d)
    lay.arc(24, 24, 14.5, 60, 350, 7.5, cyan)
    lay.poly([(30.5, 4.5), (41.5, 13.5), (29, 19.5)], cyan)
    lay.arc(24, 24, 14.5, 110, 330, 2.4, WHITE)
    lay.circle(24, 24, 6.5, (255, 255, 255, 235))
    lay.circle(24, 24, 3.2, cyan)
    lay.outline(1.3)
    save(lay.final(), "pickups", "pickup_normal.png")

    # Speed: an orange lightning bolt.
    lay = Layer(48, 48)
    bolt = [(28, 2.5), (10, 27), (22, 27), (16.5, 45.5), (38, 19), (26, 19), (35, 2.5)]
    lay.poly(bolt, (255, 128, 24))
    hi = lay.like()
    hi.poly([(28, 2.5), (10, 27), (22, 27), (20.5, 32), (31, 13.5), (35, 2.5)], (255, 200, 56))
    lay.over(hi, lay.alpha())
    lay.line([(28.5, 6), (15, 24.5)], 1.6, (255, 246, 200))
    lay.outline(1.4)
    save(lay.final(), "pickups", "pickup_nitro.png")

    # Size: four purple arrows bursting out of a square.
    lay = Layer(48, 48)
    purple, purple_d, purple_l = (178, 92, 246), (124, 52, 200), (222, 170, 255)
    lay.rrect(17, 17, 31, 31, 3.5, purple_d)
    lay.rrect(18.5, 18.5, 29.5, 29.5, 2.5, purple_l)
    for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        tip = (24 + sx * 20, 24 + sy * 20)
        base = (24 + sx * 10.5, 24 + sy * 10.5)
        lay.line([base, (24 + sx * 16, 24 + sy * 16)], 5.2, purple)
        lay.poly([tip, (tip[0] - sx * 11.5, tip[1]), (tip[0], tip[1] - sy * 11.5)], purple)
    lay.outline(1.3)
    save(lay.final(), "pickups", "pickup_normous.png")

    # Extra ninjas: a green ninja head with a plus.
    lay = Layer(48, 48)
    green, green_d, green_l = (56, 200, 96), (32, 148, 70), (130, 232, 150)
    lay.circle(21, 27, 16.5, green_d)
    lay.circle(22.5, 25.5, 15.5, green)
    lay.ellipse(27, 16, 5, 2.5, green_l)
    face = lay.like()
    face.rrect(14, 21, 40, 33, 6, SKIN)
    face.rect(14, 30.5, 40, 33, SKIN_SHADE)
    head = lay.like()
    head.circle(21, 27, 16.5, WHITE)
    lay.over(face, head.alpha())
    for ex in (24.5, 32):
        lay.ellipse(ex, 27, 2.3, 3.1, INK)
        lay.circle(ex + 0.7, 25.8, 0.9, WHITE)
    lay.outline(1.3)
    plus = lay.like()
    plus.rrect(34, 3, 41, 22, 2, WHITE)
    plus.rrect(28, 9, 47, 16, 2, WHITE)
    plus.outline(1.3)
    lay.over(plus)
    save(lay.final(), "pickups", "pickup_new.png")

    save(coin_layer(48).final(), "pickups", "coin.png")


# ----------------------------------------------------------------------------------------------
# Particle textures: 32x32, white on transparent, tinted by the particle systems.


def radial(size, fn):
    """A white picture whose alpha is fn(distance from centre / half size)."""
    img = Image.new("L", (size, size))
    c = (size - 1) / 2
    img.putdata([round(255 * max(0.0, min(1.0, fn(math.hypot(x - c, y - c) / (size / 2)))))
                 for y in range(size) for x in range(size)])
    out = Image.new("RGBA", (size, size), (255, 255, 255, 255))
    out.putalpha(img)
    return out


def puff_layer(lay, cx, cy, r, fill):
    for dx, dy, rr in ((-0.38, 0.12, 0.56), (0.34, 0.16, 0.6), (0.0, -0.22, 0.66),
                       (-0.1, 0.3, 0.58), (0.42, -0.22, 0.42), (-0.44, -0.22, 0.4)):
        lay.circle(cx + dx * r, cy + dy * r, rr * r, fill)


def confetti_piece(lay, cx, cy, s, angle, fill):
    piece = Layer(lay.w, lay.h)
    piece.k, piece.ox, piece.oy = lay.k, lay.ox, lay.oy
    piece.rrect(cx - s, cy - s * 0.7, cx + s, cy + s * 0.7, s * 0.3, fill)
    lay.over(piece.rotated(angle, cx, cy))


def make_fx():
    save(radial(32, lambda d: (1 - d * d) ** 2 if d < 1 else 0),
         "fx", "soft_dot.png")

    lay = Layer(32, 32)
    lay.circle(16, 16, 14, WHITE)
    save(lay.final(white=True), "fx", "circle.png")

    lay = Layer(32, 32)
    puff_layer(lay, 16, 17, 14, WHITE)
    lay.img = lay.img.filter(ImageFilter.GaussianBlur(0.6 * SS))
    save(lay.final(white=True), "fx", "puff.png")

    lay = Layer(32, 32)
    lay.poly(star_points(16, 16, 15, 3.4, 4), WHITE)
    save(lay.final(white=True), "fx", "spark.png")

    lay = Layer(32, 32)
    lay.poly(star_points(16, 17, 15, 6.6, 5), WHITE)
    save(lay.final(white=True), "fx", "star.png")

    lay = Layer(32, 32)
    lay.rrect(6, 6, 26, 26, 4.5, WHITE)
    save(lay.final(white=True), "fx", "square.png")

    # The bubble keeps a faint body so it still reads as a sphere when tinted.
    lay = Layer(32, 32)
    lay.circle(16, 16, 14, (255, 255, 255, 56))
    lay.ring(16, 16, 14, 2.2, WHITE)
    lay.arc(16, 16, 9.5, 105, 160, 2.4, WHITE)
    lay.circle(21, 10.5, 1.6, WHITE)
    save(lay.final(), "fx", "bubble.png")

    lay = Layer(32, 32)
    lay.circle(16, 20.5, 9.5, WHITE)
    lay.poly([(16, 2), (7.3, 17), (24.7, 17)], WHITE)
    save(lay.final(white=True), "fx", "drop.png")

    # A thin soft ring for shock waves: it grows over its lifetime and fades.
    img = radial(64, lambda d: math.exp(-((d - 0.82) / 0.09) ** 2) if d < 1 else 0)
    save(img, "fx", "ring.png")

    # A paper bit: a rectangle with a fold line, white so each piece takes its own colour.
    lay = Layer(32, 32)
    lay.rrect(6, 10, 26, 22, 1.5, WHITE)
    fold = lay.like()
    fold.rect(15.4, 10, 16.6, 22, (255, 255, 255, 255))
    lay.erase(fold.alpha().point(lambda v: v // 3))
    save(lay.final(), "fx", "paper.png")

    make_effect_previews()


def make_effect_previews():
    rnd = random.Random(7)

    # Puff: a ring of soft clouds, each shaded underneath.
    lay = backdrop(128, (150, 160, 190))
    clouds = [(64, 62, 17)]
    for i in range(7):
        a = math.radians(90 + i * 360 / 7 + rnd.uniform(-10, 10))
        d = rnd.uniform(30, 36)
        clouds.append((64 + d * math.cos(a), 62 - d * math.sin(a), rnd.uniform(9, 12)))
    fx = Layer(128, 128)
    for cx, cy, r in clouds:
        puff_layer(fx, cx, cy, r, (200, 208, 230))
    light = Layer(128, 128)
    for cx, cy, r in clouds:
        puff_layer(light, cx - r * 0.08, cy - r * 0.16, r * 0.94, WHITE)
    fx.over(light, fx.alpha())
    fx.outline(1.5, (88, 96, 130))
    # The shock ring and the pebbles the effect throws out with its clouds.
    ring = Layer(128, 128)
    ring.ring(64, 62, 48, 2.2, (255, 255, 255, 150))
    lay.over(ring)
    pebbles = Layer(128, 128)
    for i in range(6):
        a = math.radians(20 + i * 60 + rnd.uniform(-12, 12))
        d = rnd.uniform(44, 52)
        pebbles.circle(64 + d * math.cos(a), 62 - d * math.sin(a), rnd.uniform(2, 3), WHITE)
    pebbles.outline(1.0, (88, 96, 130))
    lay.over(pebbles)
    lay.over(fx)
    save(lay.final(), "fx", "effect_puff_preview.png")

    # Sparks: hot streaks flying out from a flash, thin at the core and wide where they fly.
    lay = backdrop(128, (255, 150, 40))
    fx = Layer(128, 128)
    for i in range(10):
        a = math.radians(i * 36 + 18 + rnd.uniform(-6, 6))
        d0, d1 = 17, rnd.uniform(42, 50)
        c, s = math.cos(a), math.sin(a)
        nx, ny = -s, -c
        w = 3.2
        fx.poly([(64 + c * d0, 62 - s * d0), (64 + c * d1 + nx * w, 62 - s * d1 + ny * w),
                 (64 + c * (d1 + 3), 62 - s * (d1 + 3)),
                 (64 + c * d1 - nx * w, 62 - s * d1 - ny * w)],
                (255, 160, 36))
        fx.line([(64 + c * (d1 - 10), 62 - s * (d1 - 10)), (64 + c * d1, 62 - s * d1)], 2,
                (255, 236, 150))
    fx.poly(star_points(64, 62, 22, 6, 4, -90), (255, 206, 56))
    fx.poly(star_points(64, 62, 13, 3.6, 4, -45), (255, 250, 220))
    fx.outline(1.4, (150, 60, 10))
    lay.over(fx)
    save(lay.final(), "fx", "effect_sparks_preview.png")

    # Stars: a burst of golden stars.
    lay = backdrop(128, (120, 120, 240))
    fx = Layer(128, 128)
    for i in range(8):
        a = math.radians(i * 45 + 22 + rnd.uniform(-6, 6))
        d = rnd.uniform(30, 42)
        r = rnd.uniform(7, 11)
        fx.poly(star_points(64 + d * math.cos(a), 62 - d * math.sin(a), r, r * 0.45, 5,
                            -90 + rnd.uniform(-25, 25)), GOLD)
    fx.poly(star_points(64, 62, 19, 8.5, 5), GOLD)
    fx.poly(star_points(64, 61, 12, 5.4, 5), GOLD_LIGHT)
    fx.outline(1.5)
    ring = Layer(128, 128)
    ring.ring(64, 62, 50, 2.4, GOLD_LIGHT + (170,))
    for i in range(5):
        a = math.radians(i * 72 + 40)
        ring.poly(star_points(64 + 52 * math.cos(a), 62 - 52 * math.sin(a), 4.5, 1.2, 4), WHITE)
    lay.over(ring)
    lay.over(fx)
    save(lay.final(), "fx", "effect_stars_preview.png")

    # Confetti: bright paper bits.
    lay = backdrop(128, (90, 200, 160))
    fx = Layer(128, 128)
    colours = [(255, 90, 110), (255, 200, 40), (70, 180, 255), (120, 220, 90), (200, 110, 255),
               (255, 150, 50)]
    placed = []
    while len(placed) < 17:
        a = rnd.uniform(0, 2 * math.pi)
        d = 42 * math.sqrt(rnd.uniform(0.0, 1))
        x, y = 64 + d * math.cos(a), 60 - d * math.sin(a)
        if all(math.hypot(x - px, y - py) > 15 for px, py in placed):
            placed.append((x, y))
    for i, (x, y) in enumerate(placed):
        confetti_piece(fx, x, y, rnd.uniform(5, 6.5), rnd.uniform(0, 180),
                       colours[i % len(colours)])
    fx.outline(1.2)
    lay.over(fx)
    save(lay.final(), "fx", "effect_confetti_preview.png")


# ----------------------------------------------------------------------------------------------
# Sky layers: white silhouettes tinted by the level theme. Every outline is periodic over the
# width (whole sine periods, wrapped distances, clouds drawn again one width either side), so the
# left edge meets the right edge when the layer repeats.

SKY_W, SKY_H = 1024, 256


def skyline(lay, height_fn):
    n = SKY_W * SS
    pts = [(i / SS, SKY_H - height_fn(i / SS)) for i in range(0, n + 1, 2)]
    lay.poly([(0, SKY_H + 1)] + pts + [(SKY_W, SKY_H + 1)], WHITE)


def cloud(lay, cx, cy, w):
    for dx in (-SKY_W, 0, SKY_W):
        x = cx + dx
        if x + w < -10 or x - w > SKY_W + 10:
            continue
        lay.rrect(x - w, cy - w * 0.1, x + w, cy + w * 0.22, w * 0.16, WHITE)
    bumps = [(-0.55, 0.0, 0.3), (-0.15, -0.12, 0.42), (0.3, -0.05, 0.34), (0.62, 0.06, 0.22)]
    for bx, by, br in bumps:
        for dx in (-SKY_W, 0, SKY_W):
            lay.circle(cx + dx + bx * w, cy + by * w, br * w, WHITE)


def make_sky():
    lay = Layer(SKY_W, SKY_H)

    # Clean triangular peaks (distance wraps around the width) with a little periodic roughness.
    peaks = [(40, 150, 0.9), (170, 112, 0.8), (300, 176, 0.95), (420, 120, 0.75), (560, 160, 1.0),
             (690, 104, 0.8), (820, 186, 0.9), (940, 126, 0.85)]

    def mountains(x):
        h = 40.0
        for px, ph, slope in peaks:
            d = abs(x - px)
            d = min(d, SKY_W - d)
            h = max(h, ph - slope * d)
        return (h + 3 * math.sin(2 * math.pi * 23 * x / SKY_W)
                + 2 * math.sin(2 * math.pi * 57 * x / SKY_W))

    skyline(lay, mountains)
    save(lay.final(white=True), "sky", "sky_back.png")

    lay = Layer(SKY_W, SKY_H)

    def hills(x):
        return (58 + 22 * math.sin(2 * math.pi * 2 * x / SKY_W + 0.7)
                + 14 * math.sin(2 * math.pi * 5 * x / SKY_W + 2.1)
                + 6 * math.sin(2 * math.pi * 11 * x / SKY_W))

    skyline(lay, hills)
    for cx, cy, w in ((90, 74, 80), (350, 46, 58), (590, 100, 92), (830, 56, 66), (1000, 128, 44)):
        cloud(lay, cx, cy, w)
    save(lay.final(white=True), "sky", "sky_front.png")


# ----------------------------------------------------------------------------------------------
# World objects: flag, hazards and the beam parts.


def make_world():
    # Finish flag: a waving chequered flag on a pole with a gold knob.
    lay = Layer(48, 96)
    lay.rrect(6, 88, 20, 95, 2.5, STEEL_DARK)
    lay.rrect(11, 9, 15, 90, 2, STEEL_LIGHT)
    lay.rect(13.5, 9, 15, 90, STEEL)
    flag = lay.like()
    cols, rows = 6, 4
    x0, x1, y0, y1 = 14, 46.5, 12, 40

    def fp(u, v):
        x = x0 + (x1 - x0) * u
        y = y0 + (y1 - y0) * v + 2.6 * math.sin(u * 2 * math.pi * 1.1) * u ** 0.7
        return (x, y)

    for i in range(cols):
        for j in range(rows):
            colour = INK if (i + j) % 2 else WHITE
            top = [fp((i + t / 6) / cols, j / rows) for t in range(7)]
            bottom = [fp((i + 1 - t / 6) / cols, (j + 1) / rows) for t in range(7)]
            flag.poly(top + bottom, colour)
    lay.over(flag)
    lay.circle(13, 7, 4.2, GOLD)
    lay.circle(12, 6, 1.5, GOLD_LIGHT)
    lay.outline(1.4)
    save(lay.final(), "world", "level_flag.png")

    # The hazards' pictures (saws, crushers, turrets, shots, beams) are drawn by
    # tools/gen_hazard_art.py.


# ----------------------------------------------------------------------------------------------
# UI: white shapes tinted at run time (the coin icon is the one coloured exception).


def round_poly(lay, pts, r, fill):
    """A polygon grown by r with round corners (the Minkowski sum with a disc)."""
    lay.poly(pts, fill)
    lay.line(pts + [pts[0]], 2 * r, fill)
    for x, y in pts:
        lay.circle(x, y, r, fill)


def arrow_head(lay, tip, angle_deg, length, width, r, fill):
    """A rounded triangular head pointing along angle_deg (0 = right, counter-clockwise)."""
    a = math.radians(angle_deg)
    dx, dy = math.cos(a), -math.sin(a)
    nx, ny = -dy, dx
    tx, ty = tip[0] - dx * r * 1.4, tip[1] - dy * r * 1.4
    bx, by = tx - dx * length, ty - dy * length
    round_poly(lay, [(tx, ty), (bx + nx * width / 2, by + ny * width / 2),
                     (bx - nx * width / 2, by - ny * width / 2)], r, fill)


def arc_arrow(lay, cx, cy, r, a0, a1, width, head_len, head_w, fill):
    """An arc stroke from a0 to a1 degrees ending in a head that points along the travel."""
    lay.arc(cx, cy, r, a0, a1, width, fill, caps=False)
    a = math.radians(a0)
    lay.circle(cx + r * math.cos(a), cy - r * math.sin(a), width / 2, fill)
    b = math.radians(a1)
    ex, ey = cx + r * math.cos(b), cy - r * math.sin(b)
    travel = a1 + (90 if a1 > a0 else -90)
    t = math.radians(travel)
    tip = (ex + math.cos(t) * head_len, ey - math.sin(t) * head_len)
    arrow_head(lay, tip, travel, head_len - 4, head_w, 4, fill)


def icon(name, draw_fn):
    lay = Layer(96, 96)
    draw_fn(lay)
    save(lay.final(white=True), "ui", name + ".png")


def make_ui():
    lay = Layer(96, 96)
    lay.rrect(0, 0, 96, 96, 24, WHITE)
    save(lay.final(white=True), "ui", "button.png")
    lay = Layer(128, 128)
    lay.circle(64, 64, 64, WHITE)
    save(lay.final(white=True), "ui", "button_round.png")
    lay = Layer(128, 128)
    lay.rrect(0, 0, 128, 128, 32, WHITE)
    save(lay.final(white=True), "ui", "panel.png")

    W = WHITE
    S = 11  # stroke width shared by the line icons

    icon("icon_left", lambda l: round_poly(l, [(22, 48), (70, 20), (70, 76)], 6, W))
    icon("icon_right", lambda l: round_poly(l, [(74, 48), (26, 20), (26, 76)], 6, W))
    icon("icon_play", lambda l: round_poly(l, [(76, 48), (32, 20), (32, 76)], 6, W))
    icon("icon_back", lambda l: l.line([(58, 18), (30, 48), (58, 78)], 14, W))
    icon("icon_next", lambda l: l.line([(38, 18), (66, 48), (38, 78)], 14, W))
    def close(l):
        l.line([(24, 24), (72, 72)], 14, W)
        l.line([(72, 24), (24, 72)], 14, W)
    icon("icon_close", close)
    icon("icon_check", lambda l: l.line([(18, 50), (38, 70), (78, 26)], 14, W))

    def jump(l):
        l.line([(48, 82), (48, 40)], 16, W)
        arrow_head(l, (48, 12), 90, 26, 50, 5, W)
    icon("icon_jump", jump)

    def rotate(l):
        # A quarter of a turn around the block it turns.
        arc_arrow(l, 50, 60, 32, 180, 90, S, 24, 34, W)
        sq = l.like()
        sq.rrect(45, 57, 69, 81, 5, W)
        l.over(sq.rotated(-20, 57, 69))
    icon("icon_rotate", rotate)

    def pause(l):
        l.rrect(24, 18, 42, 78, 6, W)
        l.rrect(54, 18, 72, 78, 6, W)
    icon("icon_pause", pause)

    def restart(l):
        arc_arrow(l, 48, 52, 29, 15, -270, S, 22, 32, W)
    icon("icon_restart", restart)

    def home(l):
        round_poly(l, [(48, 14), (82, 44), (14, 44)], 4, W)
        l.rrect(22, 40, 74, 82, 5, W)
        door = l.like()
        door.rrect(40, 56, 56, 83, 4, W)
        l.erase(door.alpha())
    icon("icon_home", home)

    def video(l):
        l.rrect(10, 18, 86, 72, 10, W)
        cut = l.like()
        cut.rrect(19, 27, 77, 63, 5, W)
        l.erase(cut.alpha())
        round_poly(l, [(60, 45), (41, 34), (41, 56)], 3, W)
        l.rrect(34, 78, 62, 84, 3, W)
    icon("icon_video", video)

    def lock(l):
        l.arc(48, 40, 17, 0, 180, S, W, caps=False)
        l.rect(31 - S / 2, 40, 31 + S / 2, 50, W)
        l.rect(65 - S / 2, 40, 65 + S / 2, 50, W)
        l.rrect(20, 44, 76, 86, 9, W)
        hole = l.like()
        hole.circle(48, 60, 6, W)
        hole.poly([(44.5, 62), (51.5, 62), (53, 75), (43, 75)], W)
        l.erase(hole.alpha())
    icon("icon_lock", lock)

    icon("icon_star", lambda l: round_poly(l, star_points(48, 51, 36, 16, 5), 4, W))

    def trophy(l):
        l.arc(22, 36, 11, 95, 265, 7, W)
        l.arc(74, 36, 11, -85, 85, 7, W)
        l.poly([(24, 16), (72, 16), (70, 36), (64, 50), (54, 58), (42, 58), (32, 50), (26, 36)], W)
        l.rrect(22, 12, 74, 22, 4, W)
        l.rect(42, 56, 54, 70, W)
        l.rrect(30, 68, 66, 76, 3, W)
        l.rrect(24, 76, 72, 86, 4, W)
        shine = l.like()
        shine.poly(star_points(48, 35, 10, 4.2, 5), W)
        l.erase(shine.alpha())
    icon("icon_trophy", trophy)

    def gift(l):
        l.rrect(16, 34, 80, 48, 4, W)
        l.rrect(21, 50, 75, 84, 5, W)
        gap = l.like()
        gap.rect(44, 30, 52, 90, W)
        gap.rect(10, 47.5, 90, 51, W)
        l.erase(gap.alpha())
        l.rect(45.5, 34, 50.5, 84, W)
        l.ellipse(36, 25, 11, 7.5, W)
        l.ellipse(60, 25, 11, 7.5, W)
        holes = l.like()
        holes.ellipse(37, 25.5, 5, 2.8, W)
        holes.ellipse(59, 25.5, 5, 2.8, W)
        l.erase(holes.alpha())
        l.circle(48, 28, 5, W)
    icon("icon_gift", gift)

    def shop(l):
        l.arc(48, 36, 15, 0, 180, 8, W, caps=False)
        round_poly(l, [(20, 38), (76, 38), (80, 80), (16, 80)], 5, W)
        fold = l.like()
        fold.rect(10, 44, 86, 47.5, W)
        l.erase(fold.alpha())
    icon("icon_shop", shop)

    def dice(l):
        l.rrect(14, 14, 82, 82, 14, W)
        pips = l.like()
        for x, y in ((31, 31), (65, 31), (48, 48), (31, 65), (65, 65)):
            pips.circle(x, y, 6.5, W)
        l.erase(pips.alpha())
    icon("icon_dice", dice)

    u = 1.85
    coin = coin_layer(96, u, (96 / u - 48) / 2, (96 / u - 48) / 2)
    save(coin.final(), "ui", "icon_coin.png")


# ----------------------------------------------------------------------------------------------
# Title logo: the name in the display face, white with a dark rim, and a quarter-turn arrow.


def make_logo():
    w, h = 900, 200
    lay = Layer(w, h)
    text = "QUARTERTURN"
    target_w = 740
    probe = ImageFont.truetype(FONT_DISPLAY, 100 * SS)
    size = 100 * target_w / (sum(probe.getlength(ch) for ch in text) / SS - 3 * (len(text) - 1))
    font = ImageFont.truetype(FONT_DISPLAY, round(size * SS))
    # Letters sit on a gentle wave so the word feels like it is being turned.
    widths = [font.getlength(ch) for ch in text]
    spacing = -3 * SS
    total = sum(widths) + spacing * (len(text) - 1)
    x = (w * SS - total) / 2
    top = (h * SS - (font.getbbox("Q")[3] + font.getbbox("Q")[1])) / 2
    letters = lay.like()
    for i, ch in enumerate(text):
        y = top + 5 * math.sin(i * 0.9) * SS
        letter = Image.new("RGBA", lay.img.size, (0, 0, 0, 0))
        ImageDraw.Draw(letter).text((x, y), ch, font=font, fill=rgba(WHITE))
        angle = 4 * math.sin(i * 0.9 + 1.2)
        bbox = font.getbbox(ch)
        cx = x + (bbox[0] + bbox[2]) / 2
        cy = y + (bbox[1] + bbox[3]) / 2
        letter = letter.rotate(angle, resample=Image.BICUBIC, center=(cx, cy))
        if i == 0:
            q_centre = (cx / SS, cy / SS)
        letters.img = Image.alpha_composite(letters.img, letter)
        x += widths[i] + spacing
    lay.over(letters)
    # The quarter-turn arrow wraps the first letter from below to the top.
    arrow = lay.like()
    r = size * 0.66
    arc_arrow(arrow, q_centre[0], q_centre[1], r, 240, 118, size * 0.1, size * 0.26, size * 0.36,
              WHITE)
    lay.over(arrow)
    # Centre the whole mark, arrow included, before the rim goes on.
    x0, y0, x1, y1 = lay.alpha().getbbox()
    centred = Image.new("RGBA", lay.img.size, (0, 0, 0, 0))
    shift = ((lay.img.size[0] - x1 - x0) // 2, (lay.img.size[1] - y1 - y0) // 2 - 3 * SS)
    centred.paste(lay.img, shift)
    lay.img = centred
    lay.outline(7)
    lay.shadow(0, 6, 1.5, INK + (120,))
    save(lay.final(), "title_logo.png")


# ----------------------------------------------------------------------------------------------
# Chamber hazards (spikes, bounce pads and the rest) are drawn by tools/gen_hazard_art.py.


# ----------------------------------------------------------------------------------------------
# Feel: the marks of play's moments. A gold star for a finished level (drawn in its colours, so
# a white tint shows it as it is), the dizzy star that circles a ninja's head, and the badges of
# the active power-ups in the heads-up display.


def make_feel():
    lay = Layer(96, 96)
    round_poly(lay, star_points(48, 51, 38, 17, 5), 5, GOLD_DARK)
    round_poly(lay, star_points(48, 51, 31, 13.5, 5), 4, GOLD)
    shine = lay.like()
    round_poly(shine, star_points(44, 45, 13, 5.5, 5), 2, GOLD_LIGHT)
    lay.over(shine)
    save(lay.final(), "ui", "icon_star_gold.png")

    lay = Layer(48, 48)
    round_poly(lay, star_points(24, 25, 20, 8.5, 5), 3, (255, 236, 120))
    lay.outline(2.5, (120, 80, 10))
    save(lay.final(), "fx", "dizzy_star.png")

    def nitro(l):
        # A bolt.
        round_poly(l, [(56, 8), (22, 54), (44, 54), (36, 88), (74, 38), (52, 38), (62, 8)], 3,
                   WHITE)
    icon("icon_nitro", nitro)

    def normous(l):
        # Four arrows pointing out of a square.
        l.rrect(34, 34, 62, 62, 5, WHITE)
        for ax, ay in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
            tip = (48 + ax * 38, 48 + ay * 38)
            base = (48 + ax * 22, 48 + ay * 22)
            l.line([base, tip], 9, WHITE)
            arrow_head(l, tip, math.degrees(math.atan2(-ay, ax)), 18, 24, 3, WHITE)
    icon("icon_normous", normous)


def main():
    only = sys.argv[1:]
    if only:
        for name in only:
            globals()["make_" + name]()
        return
    make_ninjas()
    make_pickups()
    make_fx()
    make_sky()
    make_world()
    make_ui()
    make_logo()
    make_feel()


if __name__ == "__main__":
    main()
