#!/usr/bin/env python3
"""Proofs that every level can be completed: one replay per level, made by the bot.

  tools/proofs.py make   [--levels 1-100] [--jobs 6] [--build build/release]
  tools/proofs.py check  [--levels 1-100] [--jobs 6] [--build build/release]
  tools/proofs.py remake [--levels 1-100] [--jobs 6] [--build build/release]
  tools/proofs.py figures [--check]

make     lets the bot play each level (quarterturn --autoplay --level N --record ...), replays
         what it recorded in a fresh run of the game and keeps it as assets/proofs/level_NNN.json
         only when that replay completes the level too (three tries per level).
check    replays every proof (quarterturn --level N --replay proof) and names each level whose
         proof no longer ends with the level complete; exit 1 if there is one.
remake   check, then make again exactly the proofs that broke (after chamber content changed).
figures  the difficulty table (assets/proofs/difficulty.md) and plot (difficulty.png) from the
         figures the bot wrote into the proofs; --check only checks that the levels get harder
         as they go (exit 1 if not) and writes nothing.

A proof is a replay file like any other (engine/input/Replay.h) with three more members: the
bot's figures ("autoplay": frames to finish, turns, jumps, deaths avoided, steps tried), the
ninja's path ("path", drawn by chain_preview --path) and the window it was made in ("window":
proofs replay at that size, 1280x720). Several levels run at once; each bot run uses
--jobs / levels-at-once simulations. Progress and the time left are shown as it goes.
"""
import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import plot_canvas

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROOFS = os.path.join(ROOT, "assets", "proofs")
LEVELS = os.path.join(ROOT, "assets", "settings", "levels.json")
TRIES = 3


def proof_path(folder, level):
    return os.path.join(folder, "level_%03d.json" % level)


def chambers_of_levels():
    with open(LEVELS) as f:
        table = json.load(f)["level_level_table"]
    return {n: table[n] + 1 for n in range(1, len(table))}


def parse_levels(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    bad = [n for n in out if not 1 <= n <= 100]
    if bad:
        raise SystemExit("proofs: no level %d (levels are 1 to 100)" % bad[0])
    return sorted(set(out))


def fmt_time(sec):
    sec = int(max(0, sec))
    return "%d:%02d" % (sec // 60, sec % 60) if sec < 3600 else "%d:%02d:%02d" % (
        sec // 3600, sec // 60 % 60, sec % 60)


def game_env():
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               SDL_RENDER_DRIVER="software")
    return env


class Progress:
    """One line per finished level, and a status line with the time left, weighted by the
    levels' chamber counts (a long level takes longer)."""

    def __init__(self, verb, levels, weights):
        self.verb, self.total = verb, len(levels)
        self.weights = weights
        self.left = sum(weights[n] for n in levels)
        self.done_weight, self.done = 0, 0
        self.started = time.time()
        self.lock = threading.Lock()
        self.tty = sys.stderr.isatty()

    def finished(self, level, line):
        with self.lock:
            self.done += 1
            self.done_weight += self.weights[level]
            self.left -= self.weights[level]
            elapsed = time.time() - self.started
            rate = elapsed / max(1, self.done_weight)
            status = "[%d/%d] %s, %s so far, about %s left" % (
                self.done, self.total, self.verb, fmt_time(elapsed), fmt_time(rate * self.left))
            if self.tty:
                sys.stderr.write("\r\033[K")
            print(line, flush=True)
            sys.stderr.write(status + ("" if self.tty else "\n"))
            sys.stderr.flush()

    def end(self):
        if self.tty:
            sys.stderr.write("\n")


def replay(build, level, proof, work):
    """Plays a proof in a fresh game; returns (report or None, error line or None)."""
    data = os.path.join(work, "replay-data")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    report = os.path.join(work, "replay-report.json")
    # A proof ends with its quit event; one that lost it must still end.
    try:
        with open(proof) as f:
            last = max([e.get("frame", 0) for e in json.load(f).get("events", [])] or [0])
    except (OSError, ValueError, TypeError, AttributeError):
        last = 0
    cmd = [os.path.join(build, "quarterturn"), "--headless", "--no-render", "--data-dir", data,
           "--log", os.path.join(work, "replay.log"), "--level", str(level), "--replay", proof,
           "--report", report, "--frames", str(last + 600)]
    p = subprocess.run(cmd, env=game_env(), capture_output=True, text=True, timeout=1800)
    if p.returncode != 0:
        return None, "the game exited with %d: %s" % (p.returncode, p.stderr.strip()[-300:])
    try:
        with open(report) as f:
            return json.load(f), None
    except (OSError, ValueError) as e:
        return None, "no report: %s" % e


def verdict(level, rep):
    """None when the report shows the level completed without a death, else why not."""
    if rep.get("levelComplete") is True and not rep.get("gameOver") and rep.get("levelNo") == level:
        return None
    where = "chamber %s of the level, score %s, frame %s" % (
        rep.get("currentChamber"), rep.get("score"), rep.get("frames"))
    if rep.get("scene") != "game_base":
        return "the run left the level (scene %s)" % rep.get("scene")
    if rep.get("timeScale") == 0 and not rep.get("levelComplete"):
        return "the ninja died (%s)" % where
    return "the level was not completed (%s)" % where


def check_one(build, level, folder):
    proof = proof_path(folder, level)
    if not os.path.exists(proof):
        return "level %d: no proof (%s)" % (level, os.path.relpath(proof, ROOT))
    work = tempfile.mkdtemp(prefix="qt-proof-%03d-" % level)
    try:
        rep, error = replay(build, level, proof, work)
        if error:
            return "level %d: the proof did not replay: %s" % (level, error)
        why = verdict(level, rep)
        return None if why is None else "level %d: the proof no longer completes the level: %s" % (
            level, why)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def make_one(build, level, folder, jobs, minutes):
    """Lets the bot play the level; keeps its recording when a fresh replay completes it too.
    Returns (figures, None) or (None, error)."""
    last = "no try"
    for attempt in range(1, TRIES + 1):
        work = tempfile.mkdtemp(prefix="qt-bot-%03d-" % level)
        try:
            data = os.path.join(work, "data")
            os.makedirs(data)
            recorded = os.path.join(work, "run.json")
            cmd = [os.path.join(build, "quarterturn"), "--headless", "--no-render",
                   "--data-dir", data, "--log", os.path.join(work, "run.log"),
                   "--level", str(level), "--autoplay", "--autoplay-jobs", str(jobs),
                   "--autoplay-minutes", str(minutes), "--record", recorded,
                   "--report", os.path.join(work, "report.json")]
            p = subprocess.run(cmd, env=game_env(), capture_output=True, text=True,
                               timeout=minutes * 60 + 600)
            if p.returncode != 0:
                tail = [l for l in p.stderr.splitlines() if l.strip()]
                last = "the bot found no run (%s)" % (tail[-1] if tail else "exit %d" % p.returncode)
                continue
            rep, error = replay(build, level, recorded, work)
            if error or verdict(level, rep):
                last = "its run did not replay to the end (%s)" % (error or verdict(level, rep))
                continue
            with open(recorded) as f:
                run = json.load(f)
            run_text = open(recorded).read()
            figures = run.get("autoplay", {})
            header = ('{"comment": "Level %d played through by the bot (tools/proofs.py make): '
                      'quarterturn --level %d --replay this file completes the level.",\n'
                      ' "level": %d,\n' % (level, level, level))
            os.makedirs(folder, exist_ok=True)
            tmp = proof_path(folder, level) + ".tmp"
            with open(tmp, "w") as f:
                f.write(header + run_text.lstrip()[1:])
            os.replace(tmp, proof_path(folder, level))
            figures["attempts"] = attempt
            return figures, None
        except subprocess.TimeoutExpired:
            last = "the bot took too long"
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return None, "level %d: no proof made: %s" % (level, last)


def run_parallel(levels, at_once, work):
    """Runs work(level) for each level, at most at_once at a time; returns {level: result}."""
    results, lock = {}, threading.Lock()
    queue = list(levels)

    def worker():
        while True:
            with lock:
                if not queue:
                    return
                level = queue.pop(0)
            r = work(level)
            with lock:
                results[level] = r

    threads = [threading.Thread(target=worker) for _ in range(max(1, min(at_once, len(levels))))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return results


def cmd_check(args, levels=None):
    levels = levels or parse_levels(args.levels)
    weights = chambers_of_levels()
    progress = Progress("proofs replayed", levels, weights)
    build = os.path.abspath(args.build)

    def work(level):
        error = check_one(build, level, args.proofs)
        progress.finished(level, error or "level %d: complete" % level)
        return error

    results = run_parallel(levels, args.jobs, work)
    progress.end()
    broken = sorted(n for n, e in results.items() if e)
    if broken:
        print("%d of %d proofs no longer complete their level: %s" % (
            len(broken), len(levels), " ".join(str(n) for n in broken)))
        print("remake them with: tools/proofs.py remake")
    else:
        print("all %d proofs complete their level" % len(levels))
    return broken


def cmd_make(args, levels=None):
    levels = levels or parse_levels(args.levels)
    weights = chambers_of_levels()
    # Long levels first: the last ones to finish are then the short ones.
    levels = sorted(levels, key=lambda n: -weights[n])
    at_once = max(1, args.jobs // 2) if len(levels) > 1 else 1
    per_run = max(1, args.jobs // at_once)
    progress = Progress("levels proven", levels, weights)
    build = os.path.abspath(args.build)

    def work(level):
        figures, error = make_one(build, level, args.proofs, per_run, args.minutes)
        if error:
            progress.finished(level, error)
        else:
            progress.finished(level, "level %d: proven in %.1f s (%d frames, %d turns, %d jumps, "
                                     "%d deaths avoided)" % (
                                         level, figures.get("searchSeconds", 0),
                                         figures.get("frames", 0), figures.get("turns", 0),
                                         figures.get("jumps", 0),
                                         figures.get("deathsAvoided", 0)))
        return error

    results = run_parallel(levels, at_once, work)
    progress.end()
    failed = sorted(n for n, e in results.items() if e)
    if failed:
        print("no proof for %d levels: %s" % (len(failed), " ".join(str(n) for n in failed)))
    return failed


def cmd_remake(args):
    broken = cmd_check(args)
    if not broken:
        return []
    print("remaking %d proofs" % len(broken))
    return cmd_make(args, broken)


# ---- Difficulty figures ----------------------------------------------------------------------

FIELDS = [("frames", "frames to finish"), ("turns", "turns"), ("jumps", "jumps"),
          ("deathsAvoided", "deaths avoided")]


def load_figures(folder):
    rows, chambers = [], chambers_of_levels()
    for n in range(1, 101):
        path = proof_path(folder, n)
        if not os.path.exists(path):
            continue
        with open(path) as f:
            fig = json.load(f).get("autoplay", {})
        rows.append(dict(level=n, chambers=chambers[n], **{k: fig.get(k, 0) for k, _ in FIELDS},
                         steps=fig.get("stepsTried", 0), seconds=fig.get("searchSeconds", 0)))
    return rows


def ranks(values):
    order = sorted(range(len(values)), key=lambda i: values[i])
    r = [0.0] * len(values)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and values[order[j + 1]] == values[order[i]]:
            j += 1
        for k in range(i, j + 1):
            r[order[k]] = (i + j) / 2.0
        i = j + 1
    return r


def spearman(xs, ys):
    rx, ry = ranks(xs), ranks(ys)
    n = len(xs)
    mx, my = sum(rx) / n, sum(ry) / n
    cov = sum((a - mx) * (b - my) for a, b in zip(rx, ry))
    sx = math.sqrt(sum((a - mx) ** 2 for a in rx))
    sy = math.sqrt(sum((b - my) ** 2 for b in ry))
    return cov / (sx * sy) if sx and sy else 0.0


def growth_problems(rows):
    """The levels must get harder as they go: frames to finish rank with the level number, and
    every quarter of the levels takes longer on average than the one before."""
    problems = []
    if len(rows) < 8:
        return ["only %d proofs: too few to tell" % len(rows)]
    levels = [r["level"] for r in rows]
    frames = [r["frames"] for r in rows]
    rho = spearman(levels, frames)
    if rho < 0.6:
        problems.append("frames to finish hardly grow with the level (rank correlation %.2f)" % rho)
    q = len(rows) // 4
    means = [sum(frames[i * q:(i + 1) * q]) / q for i in range(4)]
    for i in range(1, 4):
        if means[i] <= means[i - 1]:
            problems.append("quarter %d of the levels takes no longer than quarter %d "
                            "(%.0f against %.0f frames)" % (i + 1, i, means[i], means[i - 1]))
    return problems


def write_table(rows, path):
    lines = ["# Difficulty of the 100 levels, as the bot found it", "",
             "Written by `tools/proofs.py figures` from the proofs in this folder. Frames to "
             "finish count from the program's first frame at 60 frames a second; deaths avoided "
             "are the steps one step off the bot's run that would have killed the ninja.", "",
             "| level | chambers | frames to finish | turns | jumps | deaths avoided |",
             "|---:|---:|---:|---:|---:|---:|"]
    for r in rows:
        lines.append("| %d | %d | %d | %d | %d | %d |" % (r["level"], r["chambers"], r["frames"],
                                                         r["turns"], r["jumps"],
                                                         r["deathsAvoided"]))
    q = len(rows) // 4
    if q:
        lines += ["", "| levels | mean chambers | mean frames | mean turns | mean jumps | "
                      "mean deaths avoided |", "|---|---:|---:|---:|---:|---:|"]
        for i in range(4):
            part = rows[i * q:(i + 1) * q if i < 3 else len(rows)]
            mean = lambda k: sum(r[k] for r in part) / len(part)
            lines.append("| %d-%d | %.1f | %.0f | %.1f | %.1f | %.1f |" % (
                part[0]["level"], part[-1]["level"], mean("chambers"), mean("frames"),
                mean("turns"), mean("jumps"), mean("deathsAvoided")))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_plot(rows, path):
    W, H = 1400, 900
    made = plot_canvas.canvas("proofs", W, H, "Difficulty across the 100 levels (the bot's proofs)",
                              16, 24)
    if not made:
        return False
    img, d, font = made
    panels = [("frames", "frames to finish", (200, 60, 70), 70, 440),
              (None, "turns / jumps / deaths avoided", None, 500, 860)]
    left, right = 90, W - 40
    x_of = lambda n: left + (n - 1) / 99.0 * (right - left)
    for key, label, colour, top, bottom in panels:
        series = [(key, colour)] if key else [("turns", (40, 110, 200)), ("jumps", (40, 160, 90)),
                                               ("deathsAvoided", (220, 140, 20))]
        vmax = max(max(r[k] for r in rows) for k, _ in series) or 1
        # Five to ten grid lines, at 1, 2 or 5 times a power of ten.
        step = 1
        for m in (1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000):
            step = m
            if vmax / m <= 8:
                break
        vmax = math.ceil(vmax / step) * step
        y_of = lambda v: bottom - v / vmax * (bottom - top - 20)
        d.rectangle([left, top, right, bottom], outline=(190, 195, 210))
        for i in range(0, int(vmax / step) + 1):
            v = i * step
            y = y_of(v)
            d.line([left, y, right, y], fill=(228, 230, 238))
            d.text((left - 8, y), "%d" % v, fill=(60, 64, 80), font=font, anchor="rm")
        for n in range(10, 101, 10):
            x = x_of(n)
            d.line([x, bottom, x, bottom + 5], fill=(120, 124, 140))
            d.text((x, bottom + 8), str(n), fill=(60, 64, 80), font=font, anchor="mt")
        d.text((left + 8, top + 6), label, fill=(20, 24, 40), font=font)
        for k, (name, c) in enumerate(series):
            pts = [(x_of(r["level"]), y_of(r[name])) for r in rows]
            if key:
                for x, y in pts:
                    d.rectangle([x - 4, y, x + 4, bottom], fill=c + (0,) if False else c)
            else:
                d.line(pts, fill=c, width=2)
                for x, y in pts:
                    d.ellipse([x - 3, y - 3, x + 3, y + 3], fill=c)
                lx = left + 320 + k * 200
                d.rectangle([lx, top + 10, lx + 14, top + 20], fill=c)
                d.text((lx + 20, top + 6), dict(FIELDS)[name], fill=(20, 24, 40), font=font)
        # The trend of the top panel: a moving mean over ten levels.
        if key:
            mean = []
            for i in range(len(rows)):
                part = rows[max(0, i - 5):i + 5]
                mean.append((x_of(rows[i]["level"]), y_of(sum(r[key] for r in part) / len(part))))
            d.line(mean, fill=(30, 30, 60), width=3)
            d.text((right - 8, top + 6), "line: mean of ten levels", fill=(30, 30, 60), font=font,
                   anchor="ra")
    d.text(((left + right) / 2, H - 18), "level", fill=(20, 24, 40), font=font, anchor="mm")
    img.save(path)
    return True


def cmd_figures(args):
    rows = load_figures(args.proofs)
    problems = growth_problems(rows)
    if not args.check:
        write_table(rows, os.path.join(args.proofs, "difficulty.md"))
        write_plot(rows, os.path.join(args.proofs, "difficulty.png"))
        print("wrote %s and difficulty.png (%d levels)" % (
            os.path.relpath(os.path.join(args.proofs, "difficulty.md"), ROOT), len(rows)))
    for p in problems:
        print("the levels do not get harder as they go: " + p)
    if not problems:
        frames = [r["frames"] for r in rows]
        print("levels get harder as they go: rank correlation of level and frames to finish %.2f"
              % spearman([r["level"] for r in rows], frames))
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("command", choices=["make", "check", "remake", "figures"])
    ap.add_argument("--levels", default="1-100", help="levels, e.g. 1-100 or 3,7,20-25")
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1),
                    help="processes at once (default: the cores, up to 6)")
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"),
                    help="build folder with quarterturn (default build/release)")
    ap.add_argument("--proofs", default=PROOFS, help="folder of the proofs (default assets/proofs)")
    ap.add_argument("--minutes", type=int, default=20, help="the bot's time per level")
    ap.add_argument("--check", action="store_true", help="figures: only check the growth")
    args = ap.parse_args()
    if args.command != "figures" and not os.path.exists(os.path.join(args.build, "quarterturn")):
        raise SystemExit("proofs: no quarterturn in %s (build it first, or give --build)" %
                         args.build)
    if args.command == "check":
        return 1 if cmd_check(args) else 0
    if args.command == "make":
        return 1 if cmd_make(args) else 0
    if args.command == "remake":
        return 1 if cmd_remake(args) else 0
    return 1 if cmd_figures(args) else 0


if __name__ == "__main__":
    sys.exit(main())
