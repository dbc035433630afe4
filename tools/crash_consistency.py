#!/usr/bin/env python3
"""Kills the game's save code at random moments, many times, and checks what is left.

  tools/crash_consistency.py [--kills N] [--build-dir build/release] [--max-delay-ms 8]

Each round starts save_writer (tools/save_writer.cpp: the save store and the preferences
written as the game writes them, over and over, each round numbered), lets it save for a random
moment and kills it with SIGKILL. Then:
  - save.dat must carry a valid checksum (read by savetool, not by the writer) and
    prefs.json must parse: no torn file;
  - each must hold the round acknowledged last or the one being written (save.dat is written
    before prefs.json): every file is the old or the new complete version, nothing is lost;
  - the game is started once ("the next start": quarterturn --headless --no-render --frames 1)
    and afterwards no temporary of an interrupted save may be left in the data folder, and the
    files must still be whole.
Progress and the time left are shown; the figures end the run. Exit 1 on any failed check.
"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEMPORARY = re.compile(r"^\.(save\.dat|prefs\.json)\.tmp\.[A-Za-z0-9]{6}$")


def fmt_time(sec):
    sec = int(max(0, sec))
    return "%d:%02d:%02d" % (sec // 3600, sec // 60 % 60, sec % 60)


class Writer:
    """A save_writer process and the last round it acknowledged."""

    def __init__(self, exe, data):
        self.acked, self.first = None, threading.Event()
        self.proc = subprocess.Popen([exe, "--data-dir", data], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            if line.strip().lstrip("-").isdigit():
                self.acked = int(line)
                self.first.set()
        self.first.set()


def read_state(build, data, env):
    """(save round, prefs round, problems): -1 where a file holds no round yet."""
    problems = []
    save_round = -1
    save = os.path.join(data, "save.dat")
    if os.path.exists(save):
        p = subprocess.run([os.path.join(build, "savetool"), "--data-dir", data, "dump", save],
                           capture_output=True, text=True, env=env)
        try:
            dump = json.loads(p.stdout)
        except ValueError:
            dump = {"state": "unreadable"}
        if dump.get("state") == "valid":
            for v in dump.get("values", []):
                if v.get("key") == "profile_data":
                    save_round = v["value"]["_coins"]
        elif dump.get("state") != "empty":
            problems.append("save.dat is %s: %s" % (dump.get("state"), dump.get("message")))
    prefs_round = -1
    prefs = os.path.join(data, "prefs.json")
    if os.path.exists(prefs):
        try:
            with open(prefs) as f:
                prefs_round = json.load(f).get("save_writer_round", -1)
        except (ValueError, OSError) as e:
            problems.append("prefs.json does not parse: %s" % e)
    return save_round, prefs_round, problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kills", type=int, default=1000)
    ap.add_argument("--build-dir", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--max-delay-ms", type=float, default=8.0,
                    help="longest wait between the first acknowledged round and the kill")
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args()
    build = os.path.abspath(args.build_dir)
    for exe in ("save_writer", "savetool", "quarterturn"):
        if not os.path.exists(os.path.join(build, exe)):
            print("crash_consistency: no %s in %s (build the project there first)" % (exe, build),
                  file=sys.stderr)
            return 2
    rng = random.Random(args.seed)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               SDL_RENDER_DRIVER="software")
    data = tempfile.mkdtemp(prefix="qt-crash-")
    failures, figures = [], dict(kills=0, mid_write=0, both_old=0, save_new=0, both_new=0,
                                 temporaries_before_start=0, temporaries_after_start=0,
                                 rounds=0)
    state = (-1, -1)
    began = time.time()
    last_progress = 0
    try:
        for kill in range(args.kills):
            w = Writer(os.path.join(build, "save_writer"), data)
            w.first.wait(timeout=60)
            time.sleep(rng.uniform(0, args.max_delay_ms) / 1000.0)
            w.proc.send_signal(signal.SIGKILL)
            w.proc.wait()
            w.reader.join()
            figures["kills"] += 1
            # The round being written when the kill came: after the last acknowledged one, or
            # the first of this life.
            before = state if w.acked is None else (w.acked, w.acked)
            if w.acked is not None:
                figures["rounds"] = w.acked + 1
            writing = max(before) + 1
            temps = [n for n in os.listdir(data) if TEMPORARY.match(n)]
            figures["temporaries_before_start"] += len(temps)
            if temps:
                figures["mid_write"] += 1
            save_round, prefs_round, problems = read_state(build, data, env)
            now = (save_round, prefs_round)
            if now == before:
                figures["both_old"] += 1
            elif now == (writing, before[1]):
                figures["save_new"] += 1
            elif now == (writing, writing):
                figures["both_new"] += 1
            else:
                problems.append("save.dat holds round %d and prefs.json %d; after round %s "
                                "only %s, %s or %s can be" % (
                                    save_round, prefs_round, before, before,
                                    (writing, before[1]), (writing, writing)))
            # The next start sweeps what the kill left. It may save (a first start sets up the
            # player's profile), so what it leaves is read again.
            p = subprocess.run([os.path.join(build, "quarterturn"), "--headless", "--no-render",
                                "--frames", "1", "--data-dir", data], capture_output=True,
                               text=True, env=env)
            if p.returncode != 0:
                problems.append("the next start failed (%d): %s" % (p.returncode,
                                                                     p.stderr.strip()[-300:]))
            left = [n for n in os.listdir(data) if ".tmp." in n or re.match(r"^\.save\.dat\.", n)]
            figures["temporaries_after_start"] += len(left)
            if left:
                problems.append("after the next start these are left: %s" % left)
            save_round, prefs_round, after_start = read_state(build, data, env)
            problems += ["after the next start " + pr for pr in after_start]
            state = (save_round, prefs_round)
            for pr in problems:
                failures.append("kill %d: %s" % (kill + 1, pr))
                print("FAIL kill %d: %s" % (kill + 1, pr))
            # A terminal gets one line kept up to date each second; a log a line per 50 kills.
            tty = sys.stdout.isatty()
            due = time.time() - last_progress >= 1 if tty else (kill + 1) % 50 == 0
            if not args.quiet and (due or kill + 1 == args.kills):
                last_progress = time.time()
                done = kill + 1
                per = (time.time() - began) / done
                line = ("kills %d/%d, %d mid-write, %d failures, %s elapsed, %s left" % (
                    done, args.kills, figures["mid_write"], len(failures),
                    fmt_time(time.time() - began), fmt_time(per * (args.kills - done))))
                if tty:
                    sys.stdout.write("\r" + line + "\033[K")
                    sys.stdout.flush()
                else:
                    print(line, flush=True)
        if not args.quiet and sys.stdout.isatty():
            print()
    finally:
        shutil.rmtree(data, ignore_errors=True)
    print("kills: %d (%d while a temporary was on disk, mid-write); rounds saved: %d" % (
        figures["kills"], figures["mid_write"], figures["rounds"]))
    print("after a kill: both files old %d, save.dat new and prefs.json old %d, both new %d; "
          "torn or lost: %d" % (figures["both_old"], figures["save_new"], figures["both_new"],
                                len(failures)))
    print("temporaries left by kills: %d; left after the next start: %d" % (
        figures["temporaries_before_start"], figures["temporaries_after_start"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
