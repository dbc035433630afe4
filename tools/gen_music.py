#!/usr/bin/env python3
"""Renders the music under assets/music from the scores in assets/music/src/*.json.

Run from anywhere:  python3 tools/gen_music.py [NAME ...]   (standard library; needs oggenc from
Debian's vorbis-tools to write the OGG files the game streams)

A score is plain data: a tempo, the instruments (a waveform and an envelope each), short
patterns written as note tokens, and the song, a list of sections naming one pattern per
instrument. The renderer is deterministic (noise from fixed seeds), and the echo tail of the
last bar is folded back onto the first, so the piece loops without a seam.

Score format:
  {"bpm": 112, "stepsPerBeat": 4, "volume": 0.8,
   "echo": {"steps": 3, "feedback": 0.3, "mix": 0.25},
   "instruments": {"lead": {"wave": "pulse", "attack": 0.01, "decay": 0.2, "sustain": 0.6,
                            "release": 0.1, "volume": 0.5, "pan": -0.2, "vibrato": 0.1,
                            "octave": 0}},
   "patterns": {"a": "e5 . g5 . a5:2 - r:4 c5+e5:4"},
   "song": [{"lead": "a", "bass": "b", "repeat": 2}, ...]}
Tokens of a pattern, one step each unless a length follows a colon:
  c4 d#5 bb3   a note (name, optional # or b, octave)      c4+e4+g4   a chord
  r or .       a rest                                       -          holds the note before
  k s h o p    drum hits (kick, snare, closed hat, open hat, shaker) for a "drums" instrument
A section's length is its longest pattern; shorter ones repeat to fill it. Bars are only a way
of reading: "|" in a pattern is ignored.
"""

import array
import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import wave
import zlib

RATE = 44100
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "assets", "music", "src")
OUT = os.path.join(ROOT, "assets", "music")
TABLE = 2048
TAU = 2 * math.pi

NOTE = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}


def midi_of(tok):
    name = tok[0].lower()
    if name not in NOTE:
        raise ValueError("not a note: " + tok)
    i, semi = 1, NOTE[name]
    while i < len(tok) and tok[i] in "#b":
        semi += 1 if tok[i] == "#" else -1
        i += 1
    return 12 * (int(tok[i:]) + 1) + semi


def freq_of(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


# ----------------------------------------------------------------------------------------------
# Waveforms as one-cycle tables, band-limited by the number of harmonics they carry.


def table(harmonics):
    out = array.array("f", [0.0] * TABLE)
    for k, amp in harmonics:
        for i in range(TABLE):
            out[i] += amp * math.sin(TAU * k * i / TABLE)
    peak = max(abs(v) for v in out) or 1.0
    for i in range(TABLE):
        out[i] /= peak
    return out


WAVES = {
    "sine": table([(1, 1.0)]),
    "triangle": table([(k, (1 if (k // 2) % 2 == 0 else -1) / (k * k)) for k in (1, 3, 5, 7, 9)]),
    "pulse": table([(k, 1.0 / k) for k in (1, 3, 5, 7, 9, 11)]),
    "saw": table([(k, 1.0 / k) for k in range(1, 12)]),
    "organ": table([(1, 1.0), (2, 0.5), (3, 0.3), (4, 0.18), (6, 0.1)]),
    "flute": table([(1, 1.0), (2, 0.22), (3, 0.12), (4, 0.04)]),
    "bell": table([(1, 1.0), (2, 0.35), (3, 0.12), (5, 0.1)]),
}


def envelope(n, ins, held):
    """Attack, decay to sustain while held, then release; `held` in samples."""
    a = max(1, int(ins.get("attack", 0.01) * RATE))
    d = max(1, int(ins.get("decay", 0.2) * RATE))
    s = ins.get("sustain", 0.6)
    r = max(1, int(ins.get("release", 0.1) * RATE))
    pluck = ins.get("pluck", 0.0)  # extra exponential fade per second while held
    env = array.array("f", [0.0] * n)
    level = 0.0
    for i in range(n):
        if i < held:
            if i < a:
                level = i / a
            elif i < a + d:
                level = 1.0 - (1.0 - s) * (i - a) / d
            else:
                level = s
            if pluck:
                level *= math.exp(-pluck * i / RATE)
            env[i] = level
            last = level
        else:
            j = i - held
            env[i] = last * (1.0 - j / r) if j < r else 0.0
    return env


_note_cache = {}


def render_note(name, ins, midi, steps, step_sec):
    key = (name, midi, steps)
    if key in _note_cache:
        return _note_cache[key]
    f = freq_of(midi + 12 * ins.get("octave", 0))
    held = int(steps * step_sec * RATE * ins.get("gate", 0.92))
    n = held + int(ins.get("release", 0.1) * RATE) + 1
    env = envelope(n, ins, held)
    tab = WAVES[ins.get("wave", "sine")]
    second = WAVES[ins["layer"]] if "layer" in ins else None
    detune = ins.get("detune", 0.0)
    vib, vib_rate = ins.get("vibrato", 0.0), ins.get("vibratoRate", 5.5)
    out = array.array("f", [0.0] * n)
    ph = ph2 = 0.0
    inc = f * TABLE / RATE
    inc2 = f * (1 + detune) * TABLE / RATE
    vib_delay = int(0.12 * RATE)
    for i in range(n):
        v = tab[int(ph) % TABLE]
        if second is not None:
            v = 0.6 * v + 0.4 * second[int(ph2) % TABLE]
        out[i] = v * env[i]
        m = 1.0
        if vib and i > vib_delay:
            m = 1.0 + vib * 0.01 * math.sin(TAU * vib_rate * i / RATE)
        ph += inc * m
        ph2 += inc2 * m
    _note_cache[key] = out
    return out


def render_drum(kind, seed):
    rnd = random.Random(seed)
    if kind == "k":
        n = int(0.32 * RATE)
        out = array.array("f", [0.0] * n)
        ph = 0.0
        for i in range(n):
            t = i / RATE
            f = 45 + 110 * math.exp(-t * 28)
            ph += f / RATE
            out[i] = math.sin(TAU * ph) * math.exp(-t * 9) * 1.1
        return out
    if kind == "s":
        n = int(0.22 * RATE)
        out = array.array("f", [0.0] * n)
        prev = 0.0
        for i in range(n):
            t = i / RATE
            w = rnd.uniform(-1, 1)
            hp = w - prev
            prev = w
            out[i] = (0.55 * hp * math.exp(-t * 16) + 0.45 * math.sin(TAU * 185 * t)
                      * math.exp(-t * 30))
        return out
    if kind in "hop":
        length = {"h": 0.05, "o": 0.22, "p": 0.09}[kind]
        n = int(length * RATE)
        out = array.array("f", [0.0] * n)
        prev = 0.0
        amp = {"h": 0.32, "o": 0.3, "p": 0.2}[kind]
        speed = {"h": 70, "o": 14, "p": 40}[kind]
        for i in range(n):
            t = i / RATE
            w = rnd.uniform(-1, 1)
            out[i] = (w - prev) * amp * math.exp(-t * speed)
            prev = w
        return out
    raise ValueError("unknown drum " + kind)


def parse(pattern):
    """Pattern text -> list of (start step, length in steps, [midi...] or drum letter)."""
    events, step = [], 0
    for tok in pattern.replace("|", " ").split():
        length = 1
        if ":" in tok:
            tok, num = tok.split(":")
            length = int(num)
        if tok in ("r", "."):
            pass
        elif tok == "-":
            if events and events[-1][0] + events[-1][1] == step:
                s, l, what = events[-1]
                events[-1] = (s, l + length, what)
        elif tok in ("k", "s", "h", "o", "p"):
            events.append((step, length, tok))
        else:
            events.append((step, length, [midi_of(t) for t in tok.split("+")]))
        step += length
    return events, step


def render(score, name):
    bpm = score["bpm"]
    spb = score.get("stepsPerBeat", 4)
    step_sec = 60.0 / bpm / spb
    instruments = score["instruments"]
    patterns = {k: parse(v) for k, v in score["patterns"].items()}

    # Lay out the song: every section starts where the one before ended.
    timeline = []  # (instrument, step, length, what)
    at = 0
    for section in score["song"]:
        parts = {k: v for k, v in section.items() if k in instruments}
        length = section.get("steps") or max(patterns[p][1] for p in parts.values())
        for _ in range(section.get("repeat", 1)):
            for ins_name, pat in parts.items():
                events, plen = patterns[pat]
                for offset in range(0, length, plen):
                    for s, l, what in events:
                        if offset + s < length:
                            timeline.append((ins_name, at + offset + s, l, what))
            at += length
    total_steps = at
    n = int(round(total_steps * step_sec * RATE))
    tail = int(4.0 * RATE)
    left = array.array("f", [0.0] * (n + tail))
    right = array.array("f", [0.0] * (n + tail))

    drum_cache = {}
    for ins_name, step, length, what in timeline:
        ins = instruments[ins_name]
        vol = ins.get("volume", 0.5)
        pan = ins.get("pan", 0.0)
        gl = vol * math.sqrt((1 - pan) / 2) * math.sqrt(2)
        gr = vol * math.sqrt((1 + pan) / 2) * math.sqrt(2)
        start = int(round(step * step_sec * RATE))
        if ins.get("wave") == "drums":
            # A little variation between hits, from a seed fixed per position.
            key = (what, step % 3)
            if key not in drum_cache:
                drum_cache[key] = render_drum(what, zlib.crc32(("%s %s %d" % (name, what, step % 3)).encode()))
            bufs = [drum_cache[key]]
            dpan = ins.get("drumPan", {}).get(what, 0.0)
            gl = vol * math.sqrt((1 - dpan) / 2) * math.sqrt(2)
            gr = vol * math.sqrt((1 + dpan) / 2) * math.sqrt(2)
        else:
            bufs = [render_note(ins_name, ins, m, length, step_sec) for m in what]
            if len(bufs) > 1:
                gl /= math.sqrt(len(bufs))
                gr /= math.sqrt(len(bufs))
        for buf in bufs:
            end = min(len(buf), len(left) - start)
            for i in range(end):
                v = buf[i]
                left[start + i] += v * gl
                right[start + i] += v * gr

    echo = score.get("echo")
    if echo:
        d = int(round(echo["steps"] * step_sec * RATE))
        fb, mix = echo.get("feedback", 0.3), echo.get("mix", 0.25)
        # Ping-pong: each repeat crosses to the other side.
        el = array.array("f", [0.0] * len(left))
        er = array.array("f", [0.0] * len(left))
        for i in range(d, len(left)):
            el[i] = right[i - d] * mix + er[i - d] * fb
            er[i] = left[i - d] * mix + el[i - d] * fb
        for i in range(len(left)):
            left[i] += el[i]
            right[i] += er[i]

    # Fold the tail onto the beginning so the loop point is seamless.
    for i in range(tail):
        left[i] += left[n + i]
        right[i] += right[n + i]
    del left[n:]
    del right[n:]

    peak = max(max(abs(v) for v in left), max(abs(v) for v in right)) or 1.0
    gain = score.get("volume", 0.8) / peak
    pcm = array.array("h", [0] * (2 * n))
    for i in range(n):
        # A gentle soft clip keeps peaks round instead of flat.
        pcm[2 * i] = int(32767 * math.tanh(left[i] * gain * 1.1) / math.tanh(1.1))
        pcm[2 * i + 1] = int(32767 * math.tanh(right[i] * gain * 1.1) / math.tanh(1.1))
    return pcm, n / RATE


def write_ogg(pcm, path, quality):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "piece.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm.tobytes())
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", "1", "-o", path, wav],
                       check=True)


def main():
    if not shutil.which("oggenc"):
        sys.exit("gen_music.py needs oggenc: apt-get install vorbis-tools")
    names = sys.argv[1:] or sorted(f[:-5] for f in os.listdir(SRC) if f.endswith(".json"))
    start = time.time()
    for k, name in enumerate(names):
        with open(os.path.join(SRC, name + ".json")) as f:
            score = json.load(f)
        _note_cache.clear()
        t0 = time.time()
        pcm, sec = render(score, name)
        out = os.path.join(OUT, name + ".ogg")
        write_ogg(pcm, out, score.get("quality", 3))
        done = k + 1
        left = (time.time() - start) / done * (len(names) - done)
        print("wrote assets/music/%s.ogg (%.1f s of music, %.1f s to render; about %d s left)"
              % (name, sec, time.time() - t0, left), flush=True)


if __name__ == "__main__":
    main()
