#!/usr/bin/env python3
"""Synthesises every sound under assets/sounds from code.

Run from anywhere:  python3 tools/gen_sounds.py   (standard library only)

All sounds are 44100 Hz mono 16-bit PCM. Noise comes from fixed seeds, so running the script
again rewrites identical files.
"""

import array
import math
import os
import random
import wave

RATE = 44100
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "sounds")

PEAK = 0.89  # -1 dBFS
RMS_CEILING = 0.27  # keeps noisy sounds from towering over tonal ones at the same peak
FADE_IN_SEC = 0.002
FADE_OUT_SEC = 0.012

TAU = 2 * math.pi


def n_of(sec):
    return int(round(sec * RATE))


def silence(sec):
    return [0.0] * n_of(sec)


# ----------------------------------------------------------------------------------------------
# Oscillators. Frequencies may be functions of time (seconds) for sweeps; the phase is
# accumulated so sweeps stay continuous.


def _freq_fn(f):
    return f if callable(f) else (lambda t: f)


def osc(freq, sec, shape="sine", phase=0.0):
    fn = _freq_fn(freq)
    out = []
    ph = phase
    for i in range(n_of(sec)):
        t = i / RATE
        if shape == "sine":
            v = math.sin(TAU * ph)
        elif shape == "triangle":
            v = 4 * abs(ph - math.floor(ph + 0.5)) - 1
        elif shape == "square":
            # A softened square (few harmonics) so it buzzes without aliasing harshly.
            x = TAU * ph
            v = math.sin(x) + math.sin(3 * x) / 3 + math.sin(5 * x) / 5 + math.sin(7 * x) / 7
            v *= 0.9
        elif shape == "saw":
            x = TAU * ph
            v = sum(math.sin(k * x) / k for k in range(1, 9)) * 0.6
        else:
            raise ValueError(shape)
        out.append(v)
        ph += fn(t) / RATE
    return out


def noise(sec, seed):
    rnd = random.Random(seed)
    return [rnd.uniform(-1, 1) for _ in range(n_of(sec))]


def bell(freq, sec, decay=6.0):
    """A struck tone: a fundamental plus slightly inharmonic partials that die faster."""
    parts = [(1.0, 1.0, 1.0), (2.0, 0.45, 1.8), (2.76, 0.25, 2.6), (5.4, 0.08, 4.0)]
    out = [0.0] * n_of(sec)
    for ratio, amp, speed in parts:
        tone = osc(freq * ratio, sec)
        for i in range(len(out)):
            out[i] += amp * tone[i] * math.exp(-decay * speed * i / RATE)
    return out


# ----------------------------------------------------------------------------------------------
# Envelopes and filters.


def env_exp(sig, decay, attack=0.004):
    """Fast attack, exponential decay (decay in 1/seconds)."""
    na = max(1, n_of(attack))
    out = []
    for i, v in enumerate(sig):
        a = min(1.0, i / na)
        out.append(v * a * math.exp(-decay * i / RATE))
    return out


def env_shape(sig, points):
    """Piecewise-linear envelope through (time sec, gain) points."""
    out = []
    j = 0
    for i, v in enumerate(sig):
        t = i / RATE
        while j < len(points) - 2 and t > points[j + 1][0]:
            j += 1
        (t0, g0), (t1, g1) = points[j], points[j + 1]
        g = g1 if t >= t1 else g0 + (g1 - g0) * max(0.0, (t - t0)) / max(1e-9, t1 - t0)
        out.append(v * g)
    return out


def lowpass(sig, cutoff):
    """One-pole low-pass; cutoff (Hz) may be a function of time."""
    fn = _freq_fn(cutoff)
    out = []
    y = 0.0
    for i, v in enumerate(sig):
        a = 1 - math.exp(-TAU * fn(i / RATE) / RATE)
        y += a * (v - y)
        out.append(y)
    return out


def highpass(sig, cutoff):
    lp = lowpass(sig, cutoff)
    return [v - l for v, l in zip(sig, lp)]


def bandpass(sig, centre, q=2.0):
    """Biquad band-pass (constant peak gain); centre (Hz) may be a function of time."""
    fn = _freq_fn(centre)
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for i, x in enumerate(sig):
        w = TAU * min(fn(i / RATE), RATE * 0.45) / RATE
        alpha = math.sin(w) / (2 * q)
        b0, b2 = alpha, -alpha
        a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1 = x1, x
        y2, y1 = y1, y
        out.append(y)
    return out


def mix(*tracks):
    """Sums (offset_sec, gain, samples) tracks into one buffer."""
    length = max(n_of(off) + len(s) for off, g, s in tracks)
    out = [0.0] * length
    for off, g, s in tracks:
        start = n_of(off)
        for i, v in enumerate(s):
            out[start + i] += g * v
    return out


def glide(f0, f1, sec, curve=1.0):
    """Frequency moving from f0 to f1 over sec, exponentially (musical) by default."""
    def fn(t):
        u = min(1.0, t / sec) ** curve
        return f0 * (f1 / f0) ** u
    return fn


def note(name):
    """Frequency of a note such as 'C5' or 'F#4' (A4 = 440 Hz)."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((semis + 12 * (octave - 4)) / 12)


# ----------------------------------------------------------------------------------------------
# Output.


def finish(sig):
    """Removes DC, fades both ends so nothing clicks, and normalises."""
    if not sig:
        return sig
    mean = sum(sig) / len(sig)
    sig = [v - mean for v in sig]
    fi, fo = n_of(FADE_IN_SEC), n_of(FADE_OUT_SEC)
    for i in range(min(fi, len(sig))):
        sig[i] *= i / fi
    for i in range(min(fo, len(sig))):
        sig[-1 - i] *= i / fo
    peak = max(abs(v) for v in sig) or 1.0
    rms = math.sqrt(sum(v * v for v in sig) / len(sig)) or 1.0
    gain = min(PEAK / peak, RMS_CEILING / rms)
    return [v * gain for v in sig]


def write(name, sig):
    sig = finish(sig)
    data = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in sig))
    if data.itemsize != 2:
        raise RuntimeError("16-bit samples expected")
    if array.array("h", [1]).tobytes()[0] != 1:
        data.byteswap()  # WAV is little-endian
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())
    return path


# ----------------------------------------------------------------------------------------------
# The sounds.


def sfx_jump():
    sec = 0.17
    body = osc(glide(280, 760, sec, 0.7), sec, "triangle")
    body = env_shape(body, [(0, 0), (0.01, 1), (0.09, 0.7), (sec, 0)])
    sparkle = env_exp(osc(glide(560, 1520, sec, 0.7), sec), 22)
    return mix((0, 1, body), (0, 0.25, sparkle))


def sfx_land():
    sec = 0.14
    thud = env_exp(osc(glide(130, 55, sec), sec), 28)
    dust = env_exp(lowpass(noise(sec, 2), 900), 40)
    return mix((0, 1, thud), (0, 0.5, dust))


def sfx_spawn():
    sec = 0.3
    poof = bandpass(noise(sec, 3), glide(500, 2200, sec, 0.5), 1.2)
    poof = env_shape(poof, [(0, 0), (0.02, 1), (0.08, 0.6), (sec, 0)])
    blip = env_exp(osc(glide(520, 1040, 0.12), 0.12, "sine"), 25)
    return mix((0, 1, poof), (0.01, 0.35, blip))


def sfx_death():
    bonk_sec = 0.16
    bonk = env_exp(osc(glide(240, 110, bonk_sec), bonk_sec, "square"), 20)
    knock = env_exp(lowpass(noise(0.05, 4), 1500), 90)
    fall_sec = 0.44
    fall_glide = glide(620, 150, fall_sec)
    fall = osc(lambda t: fall_glide(t) * (1 + 0.03 * math.sin(TAU * 9 * t)), fall_sec, "triangle")
    fall = env_shape(fall, [(0, 0), (0.02, 0.9), (0.3, 0.7), (fall_sec, 0)])
    return mix((0, 1, bonk), (0, 0.6, knock), (0.12, 0.8, fall))


def sfx_revive():
    notes = ["C6", "E6", "G6", "C7"]
    tracks = [(i * 0.075, 1.0 - 0.1 * i, bell(note(n), 0.42, 7)) for i, n in enumerate(notes)]
    shimmer = env_shape(bandpass(noise(0.55, 5), 6000, 3), [(0, 0), (0.3, 0.25), (0.55, 0)])
    return mix(*tracks, (0, 0.6, shimmer))


def sfx_rotate():
    sec = 0.36

    def centre(t):
        u = t / sec
        return 350 + 1500 * math.sin(math.pi * u) ** 1.5

    whoosh = bandpass(noise(sec, 6), centre, 1.6)
    whoosh = env_shape(whoosh, [(0, 0), (0.15, 1), (sec, 0)])
    return whoosh


def sfx_nausea():
    sec = 0.62

    def freq(t):
        return (330 - 120 * t / sec) * (1 + 0.09 * math.sin(TAU * 6.5 * t))

    wob = osc(freq, sec, "triangle")
    wob = [v * (0.7 + 0.3 * math.sin(TAU * 4.5 * i / RATE)) for i, v in enumerate(wob)]
    low = osc(lambda t: freq(t) * 0.5, sec, "sine")
    out = mix((0, 0.8, wob), (0, 0.5, low))
    return env_shape(out, [(0, 0), (0.04, 1), (0.45, 0.8), (sec, 0)])


def sfx_pickup():
    a = bell(note("E6"), 0.3, 8)
    b = bell(note("B6"), 0.34, 7)
    rise = env_exp(osc(glide(700, 1400, 0.08), 0.08, "triangle"), 30)
    return mix((0, 0.4, rise), (0.03, 0.8, a), (0.1, 1, b))


def sfx_nitro():
    sec = 0.36
    zap = osc(glide(180, 1800, sec, 0.8), sec, "saw")
    zap = lowpass(zap, glide(1200, 7000, sec))
    zap = env_shape(zap, [(0, 0), (0.01, 1), (0.25, 0.8), (sec, 0)])
    crackle = env_exp(bandpass(noise(sec, 7), 4500, 1.5), 8)
    return mix((0, 1, zap), (0, 0.35, crackle))


def sfx_normous():
    sec = 0.5
    grow = osc(glide(70, 260, sec, 1.3), sec, "square")
    grow = lowpass(grow, glide(500, 2500, sec))
    grow = env_shape(grow, [(0, 0), (0.03, 1), (0.38, 0.9), (sec, 0)])
    sub = env_shape(osc(glide(45, 130, sec, 1.3), sec), [(0, 0), (0.03, 1), (sec, 0)])
    return mix((0, 1, grow), (0, 0.6, sub))


def sfx_coin():
    pre = env_exp(osc(note("E6"), 0.05, "triangle"), 40)
    ding = bell(note("A6"), 0.36, 9)
    return mix((0, 0.5, pre), (0.045, 1, ding))


def sfx_splash():
    sec = 0.45
    burst = lowpass(noise(sec, 8), glide(6000, 600, sec))
    burst = env_exp(burst, 9, 0.006)
    body = env_exp(bandpass(noise(sec, 9), 900, 1.0), 12)
    rnd = random.Random(10)
    bubbles = []
    for i in range(5):
        f = rnd.uniform(500, 1100)
        s = 0.05
        bubbles.append((0.08 + 0.05 * i + rnd.uniform(0, 0.03), 0.25,
                        env_exp(osc(glide(f, f * 1.8, s), s), 45)))
    return mix((0, 1, burst), (0, 0.6, body), *bubbles)


def sfx_chamber():
    sec = 0.16
    blip = env_shape(osc(note("A5"), sec), [(0, 0), (0.012, 1), (0.05, 0.6), (sec, 0)])
    fifth = env_shape(osc(note("E6"), sec), [(0, 0), (0.03, 0.5), (sec, 0)])
    return mix((0, 1, blip), (0.035, 0.5, fifth))


def pluck(freq, sec, decay=5.0):
    """A round, soft-edged note for the jingles: triangle over a quiet square an octave down."""
    tri = osc(freq, sec, "triangle")
    sq = osc(freq / 2, sec, "square")
    body = [a + 0.18 * b for a, b in zip(tri, sq)]
    return env_exp(body, decay, 0.006)


def sfx_level_complete():
    beat = 0.11
    melody = [("C5", 0), ("E5", 1), ("G5", 2), ("C6", 3), ("E5", 5), ("G5", 6), ("C6", 7)]
    tracks = [(i * beat, 0.8, pluck(note(n), 0.3, 9)) for n, i in melody]
    final = 8 * beat
    chord_sec = 1.5 - final
    for n, g in (("C6", 0.8), ("E6", 0.55), ("G6", 0.45), ("C5", 0.5)):
        tracks.append((final, g, pluck(note(n), chord_sec, 3.2)))
    tracks.append((final, 0.5, bell(note("C7"), chord_sec, 4)))
    return mix(*tracks)


def sfx_game_over():
    # Three falling notes, the last one sagging, played on a muted brassy tone.
    tracks = []
    for start, n, sec, sag in ((0.0, "G4", 0.17, 1.0), (0.18, "E4", 0.17, 1.0),
                               (0.36, "C4", 0.3, 0.94)):
        f = note(n)

        def freq(t, f=f, sec=sec, sag=sag):
            return f * (1 + (sag - 1) * t / sec) * (1 + 0.012 * math.sin(TAU * 5.5 * t))

        tone = lowpass(osc(freq, sec, "saw"), 1400)
        tone = env_shape(tone, [(0, 0), (0.02, 1), (sec * 0.75, 0.8), (sec, 0)])
        tracks.append((start, 1, tone))
    return mix(*tracks)


def sfx_click():
    tick = env_exp(highpass(noise(0.012, 11), 2000), 400, 0.0005)
    tone = env_exp(osc(1800, 0.035), 120, 0.001)
    return mix((0, 0.6, tick), (0, 1, tone))


def sfx_machine_push():
    sec = 0.34
    hiss = bandpass(noise(sec, 12), glide(1200, 3500, sec), 1.5)
    hiss = env_shape(hiss, [(0, 0), (0.03, 1), (0.22, 0.8), (sec, 0)])
    rumble = env_shape(lowpass(noise(sec, 13), 220), [(0, 0), (0.03, 1), (sec, 0)])
    motor = env_shape(osc(glide(90, 140, sec), sec, "square"), [(0, 0), (0.03, 0.4), (sec, 0)])
    return mix((0, 0.7, hiss), (0, 1.6, rumble), (0, 0.5, lowpass(motor, 600)))


def sfx_machine_pull():
    sec = 0.34
    hiss = bandpass(noise(sec, 14), glide(3200, 1000, sec), 1.5)
    hiss = env_shape(hiss, [(0, 0), (0.03, 0.9), (0.22, 0.7), (sec, 0)])
    rumble = env_shape(lowpass(noise(sec, 15), 200), [(0, 0), (0.03, 1), (sec, 0)])
    motor = env_shape(osc(glide(140, 85, sec), sec, "square"), [(0, 0), (0.03, 0.4), (sec, 0)])
    return mix((0, 0.7, hiss), (0, 1.6, rumble), (0, 0.5, lowpass(motor, 600)))


def sfx_machine_hit():
    sec = 0.4
    partials = [(523, 1.0, 9), (1347, 0.6, 13), (2211, 0.4, 17), (3170, 0.25, 22), (4430, 0.15, 30)]
    ring = mix(*[(0, a, env_exp(osc(f, sec), d)) for f, a, d in partials])
    crash = env_exp(highpass(noise(sec, 16), 1500), 45, 0.001)
    thump = env_exp(osc(glide(120, 60, 0.12), 0.12), 30)
    return mix((0, 1, ring), (0, 0.7, crash), (0, 0.8, thump))


def sfx_fire():
    sec = 0.13
    zip_ = env_exp(osc(glide(2400, 380, sec), sec, "triangle"), 16, 0.001)
    air = env_exp(bandpass(noise(sec, 17), glide(5000, 1200, sec), 2), 25, 0.001)
    return mix((0, 1, zip_), (0, 0.5, air))


def sfx_impact():
    sec = 0.16
    thunk = env_exp(osc(glide(170, 70, sec), sec), 24, 0.001)
    wood = env_exp(bandpass(noise(sec, 18), 700, 2.5), 40, 0.001)
    return mix((0, 1, thunk), (0, 0.7, wood))


def sfx_reward():
    scale = ["C6", "D6", "E6", "G6", "A6", "C7", "D7", "E7"]
    rnd = random.Random(19)
    tracks = []
    for i in range(9):
        n = scale[min(len(scale) - 1, i * len(scale) // 9 + rnd.randint(0, 1))]
        tracks.append((i * 0.045, 0.6 + 0.05 * (i % 3), bell(note(n), 0.3, 10)))
    shimmer = env_shape(bandpass(noise(0.65, 20), 7000, 3), [(0, 0), (0.2, 0.3), (0.65, 0)])
    tracks.append((0, 0.6, shimmer))
    return mix(*tracks)


# ----------------------------------------------------------------------------------------------
# Hazards: beams, crushers, saws.


def sfx_beam_on():
    """A beam snapping on: an electric buzz that rises into a steady hum, with a spark."""
    sec = 0.42
    hum = mix((0, 1, osc(glide(90, 120, sec), sec, "square")),
              (0, 0.5, osc(glide(180, 240, sec), sec, "triangle")))
    hum = lowpass(hum, glide(400, 2600, sec))
    hum = env_shape(hum, [(0, 0), (0.02, 1), (0.28, 0.7), (sec, 0)])
    spark = env_exp(highpass(noise(0.08, 31), 3000), 60, 0.0005)
    return mix((0, 1, hum), (0, 0.6, spark))


def sfx_crusher_slam():
    """A heavy block meeting the floor: a deep thud, a metal clank and grit settling."""
    sec = 0.55
    thud = env_exp(osc(glide(95, 38, 0.25), 0.25), 12, 0.001)
    body = env_exp(lowpass(noise(sec, 32), glide(900, 200, sec)), 9, 0.001)
    partials = [(310, 1.0, 14), (745, 0.5, 18), (1290, 0.3, 24)]
    clank = mix(*[(0, a, env_exp(osc(f, sec), d)) for f, a, d in partials])
    grit = env_shape(bandpass(noise(sec, 33), 2500, 1.2), [(0, 0), (0.05, 0.4), (sec, 0)])
    return mix((0, 1.4, thud), (0, 0.9, body), (0.004, 0.45, clank), (0, 0.3, grit))


def sfx_saw_whirr():
    """A saw blade running along its track: a bright whine with a rasp."""
    sec = 0.6
    whine = osc(glide(520, 640, sec), sec, "triangle")
    whine = env_shape(whine, [(0, 0), (0.05, 0.8), (0.45, 0.7), (sec, 0)])
    buzz = bandpass(noise(sec, 34), 1800, 2.0)
    buzz = env_shape(buzz, [(0, 0), (0.05, 1), (0.45, 0.8), (sec, 0)])
    wobble = env_shape(osc(glide(1040, 1280, sec), sec), [(0, 0), (0.05, 0.3), (sec, 0)])
    return mix((0, 0.7, whine), (0, 0.8, buzz), (0, 0.4, wobble))


# ----------------------------------------------------------------------------------------------
# Feel: a new best score, and the view steady again after the dizziness.


def sfx_new_best():
    """A short rising fanfare: four plucked notes and a bell on top."""
    tracks = [(i * 0.075, 0.8, pluck(note(n), 0.35, 8))
              for i, n in enumerate(("G5", "C6", "E6", "G6"))]
    tracks.append((0.3, 0.55, bell(note("C7"), 0.6, 5)))
    tracks.append((0.3, 0.35, pluck(note("C6"), 0.6, 4)))
    return mix(*tracks)


def sfx_steady():
    """Two soft notes settling upward, as the world stops swimming."""
    return mix((0, 0.7, bell(note("E6"), 0.35, 9)), (0.09, 0.8, bell(note("A6"), 0.45, 7)))


SOUNDS = {
    "jump": sfx_jump,
    "land": sfx_land,
    "spawn": sfx_spawn,
    "death": sfx_death,
    "revive": sfx_revive,
    "rotate": sfx_rotate,
    "nausea": sfx_nausea,
    "pickup": sfx_pickup,
    "nitro": sfx_nitro,
    "normous": sfx_normous,
    "coin": sfx_coin,
    "splash": sfx_splash,
    "chamber": sfx_chamber,
    "level_complete": sfx_level_complete,
    "game_over": sfx_game_over,
    "click": sfx_click,
    "machine_push": sfx_machine_push,
    "machine_pull": sfx_machine_pull,
    "machine_hit": sfx_machine_hit,
    "fire": sfx_fire,
    "impact": sfx_impact,
    "reward": sfx_reward,
    "beam_on": sfx_beam_on,
    "crusher_slam": sfx_crusher_slam,
    "saw_whirr": sfx_saw_whirr,
    "new_best": sfx_new_best,
    "steady": sfx_steady,
}


def main():
    for name, make in SOUNDS.items():
        write(name, make())


if __name__ == "__main__":
    main()
