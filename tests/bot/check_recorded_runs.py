#!/usr/bin/env python3
"""A run recorded with --record replays to the same report.

  check_recorded_runs.py QUARTERTURN OUTPUT_DIR

Runs of two kinds are recorded, then replayed from the recording in a fresh data folder, and
the two reports must be the same in every field: the people's runs of the scenario tests
(touches on menus and in play, keys, held keys, the pad: every scenario with one run, its
replay and arguments, and its preferences and files set up alike both times), and the bot's
run of level 1 (--autoplay). Exit 1 with one line per difference.
"""
import glob
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCENARIOS = os.path.join(os.path.dirname(HERE), "scenarios")


def env():
    return dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                SDL_RENDER_DRIVER="software")


def fresh_data(folder, sc):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    if "prefs" in sc:
        with open(os.path.join(folder, "prefs.json"), "w") as f:
            json.dump(sc["prefs"], f)
    for name, content in sc.get("files", {}).items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(content if isinstance(content, str) else json.dumps(content))


def run(exe, work, tag, sc, args):
    data = os.path.join(work, tag + "-data")
    fresh_data(data, sc)
    report = os.path.join(work, tag + "-report.json")
    cmd = [exe, "--headless", "--no-render", "--data-dir", data, "--log",
           os.path.join(work, tag + ".log"), "--report", report] + args + sc.get("args", [])
    p = subprocess.run(cmd, env=env(), capture_output=True, text=True, timeout=900)
    if p.returncode != 0:
        return None, "exit %d: %s" % (p.returncode, p.stderr.strip()[-200:])
    with open(report) as f:
        return json.load(f), None


def check(exe, work, name, sc, first_args):
    recorded = os.path.join(work, name + "-recorded.json")
    a, error = run(exe, work, name + "-first", sc, first_args + ["--record", recorded])
    if error:
        return ["%s: the recorded run failed: %s" % (name, error)]
    b, error = run(exe, work, name + "-replayed", sc, ["--replay", recorded])
    if error:
        return ["%s: the replay of the recording failed: %s" % (name, error)]
    return ["%s: report %s is %r after the replay, %r in the recorded run" % (name, k, b.get(k),
                                                                            a.get(k))
            for k in sorted(set(a) | set(b)) if a.get(k) != b.get(k)]


def main():
    exe, out = sys.argv[1], sys.argv[2]
    work = os.path.join(out, "recorded-runs")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    problems, count = [], 0
    for path in sorted(glob.glob(os.path.join(SCENARIOS, "*.json"))):
        with open(path) as f:
            sc = json.load(f)
        if "runs" in sc or "server" in sc or "save" in sc or sc.get("replay", {}) is None:
            continue
        name = os.path.splitext(os.path.basename(path))[0]
        replay = os.path.join(work, name + "-replay.json")
        with open(replay, "w") as f:
            json.dump(sc.get("replay", {"events": []}), f)
        frames = ["--frames", str(sc.get("frames", 600))]
        problems += check(exe, work, name, sc, ["--replay", replay] + frames)
        count += 1
    problems += check(exe, work, "bot_level_1", {"args": ["--level", "1"]}, ["--autoplay"])
    count += 1
    for p in problems:
        print(p)
    print("%d recorded runs, %d differences" % (count, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
