#!/usr/bin/env python3
"""The soak: the bot plays free mode through thousands of streamed chambers in one run.

  tools/soak.py [--chambers 10000] [--seed STATE] [--build build/release] [--jobs 6]
                [--asan-build build/asan] [--asan-chambers 1000] [--out build/soak] [--hours H]

1. The chain of the seed is laid out (quarterturn --dump-chain) and checked: every chamber on
   its predecessor's exit, no two chambers of a window overlapping (tests/fixtures/world/
   check_chain.py); the run's own log must not say that a layout gave up avoiding an overlap.
2. The bot plays it (quarterturn --autoplay --free --seed STATE --chambers N) in the Release
   build, one game process from the first chamber to the last. Its memory (resident set, and
   its peak so far) is read every second; progress and the time left are shown. This run is not
   recorded: a recording keeps every input of the run, which would grow with the chambers.
3. The bot plays --asan-chambers chambers of the seed again, recorded (Release), and that run
   is replayed in the sanitizer build: it must end cleanly, with no report from
   AddressSanitizer or UndefinedBehaviorSanitizer.
The figures go to OUT/soak.json (while it runs, those so far to OUT/soak-so-far.json, once a
minute) and a plot of memory and pace over the chambers to
OUT/soak.png. Exit 1 when a check fails. --asan-build none leaves step 3 out. --hours H ends
the run after H hours and reports the chambers it got to (its memory figures, the plot); so
does Ctrl+C. A run stopped early is not a passed soak and has no sanitizer replay.

The short form in ./test plays a few chambers in the sanitizer build itself.
"""
import argparse
import json
import os
import re
import signal
import subprocess
import sys
import time

import plot_canvas

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_SEED = '{"s0":5,"s1":6,"s2":7,"s3":8}'
MARK = re.compile(r"\[bot\] (\d+) chambers entered by frame (\d+)")
POINT = re.compile(r"^MYTAG AddPoints (\d+)")


def fmt_time(sec):
    sec = int(max(0, sec))
    return "%d:%02d:%02d" % (sec // 3600, sec // 60 % 60, sec % 60)


def env():
    e = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
             SDL_RENDER_DRIVER="software")
    e.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1")
    e.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    return e


def memory_kb(pid):
    """(resident, peak resident) of a process in KiB, or None once it is gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            fields = dict(l.split(":", 1) for l in f if ":" in l)
        return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])
    except (OSError, KeyError, ValueError):
        return None


def check_chain(exe, seed, chambers):
    p = subprocess.run([sys.executable, os.path.join(ROOT, "tests", "fixtures", "world",
                                                     "check_chain.py"),
                        exe, "--free", seed, str(chambers)],
                       capture_output=True, text=True, timeout=3600, env=env())
    return p.returncode == 0, (p.stdout + p.stderr).strip().splitlines()[-1:]


class LogFollower:
    """Reads the game's log as it grows: the chambers entered so far and the frame marks."""

    def __init__(self, path):
        self.path, self.offset, self.rest = path, 0, ""
        self.chambers, self.marks, self.overlaps = 0, {}, []

    def poll(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except OSError:
            return
        self.offset += len(data)
        text = self.rest + data.decode("utf-8", "replace")
        lines = text.split("\n")
        self.rest = lines.pop()
        for line in lines:
            m = POINT.match(line)
            if m:
                self.chambers = max(self.chambers, int(m.group(1)))
            m = MARK.search(line)
            if m:
                self.marks[int(m.group(1))] = int(m.group(2))
            if "the batch is laid out with overlaps" in line:
                self.overlaps.append(line)


def play(args, out, chambers, name, record=False):
    """The bot's run of `chambers` chambers; its files are OUT/NAME.*."""
    exe = os.path.join(os.path.abspath(args.build), "quarterturn")
    data = os.path.join(out, name + "-data")
    os.makedirs(data, exist_ok=True)
    log = os.path.join(out, name + ".log")
    cmd = [exe, "--headless", "--no-render", "--data-dir", data, "--log", log, "--free",
           "--seed", args.seed, "--chambers", str(chambers), "--autoplay",
           "--autoplay-jobs", str(args.jobs), "--autoplay-minutes", str(args.minutes),
           "--report", os.path.join(out, name + "-report.json")]
    if record:
        cmd += ["--record", os.path.join(out, name + ".json")]
    started = time.time()
    proc = subprocess.Popen(cmd, env=env(), stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(out, name + ".stderr"), "w"))
    follow = LogFollower(log)
    samples = []  # (seconds, chambers, rss KiB, peak KiB)
    tty = sys.stderr.isatty()
    last_line = last_saved = 0
    stopped = False
    while proc.poll() is None:
        try:
            time.sleep(1)
        except KeyboardInterrupt:
            stopped = True
        if not stopped and args.hours and time.time() - started > args.hours * 3600:
            stopped = True
        if stopped and not getattr(proc, "asked_to_stop", False):
            # Asked as Ctrl+C asks it; the figures so far are what such a run is kept for.
            proc.asked_to_stop = True
            proc.send_signal(signal.SIGINT)
        follow.poll()
        mem = memory_kb(proc.pid)
        elapsed = time.time() - started
        if mem:
            samples.append((elapsed, follow.chambers, mem[0], mem[1]))
        if samples and elapsed - last_saved >= 60 and not record:
            # A run of hours may be stopped early: what it measured so far stays readable.
            last_saved = elapsed
            write_so_far(out, args, follow, samples, elapsed)
        if elapsed - last_line >= (1 if tty else 30):
            last_line = elapsed
            done = max(1, follow.chambers)
            left = elapsed / done * (chambers - follow.chambers)
            line = "%s: chamber %d/%d, resident %.1f MB (peak %.1f MB), %s so far, about %s left" % (
                name, follow.chambers, chambers, (mem or (0, 0))[0] / 1024.0,
                (mem or (0, 0))[1] / 1024.0, fmt_time(elapsed), fmt_time(left))
            sys.stderr.write(("\r\033[K" if tty else "") + line + ("" if tty else "\n"))
            sys.stderr.flush()
    if tty:
        sys.stderr.write("\n")
    follow.poll()
    return proc.returncode, follow, samples, time.time() - started, stopped


def memory_figures(samples, chambers):
    """Resident memory near the start (by the first hundredth of the run, at least chamber 100)
    and at the last sample, in MB."""
    early = [s for s in samples if s[1] <= max(100, chambers // 100)] or samples[:1]
    return {"residentStartMB": round(early[-1][2] / 1024.0, 1),
            "peakResidentStartMB": round(early[-1][3] / 1024.0, 1),
            "residentEndMB": round(samples[-1][2] / 1024.0, 1),
            "peakResidentEndMB": round(samples[-1][3] / 1024.0, 1),
            "peakGrowthMB": round((samples[-1][3] - early[-1][3]) / 1024.0, 1)}


def write_so_far(out, args, follow, samples, elapsed):
    figures = {"chambers": args.chambers, "chambersEntered": follow.chambers,
               "seconds": round(elapsed), "overlapsLogged": len(follow.overlaps)}
    figures.update(memory_figures(samples, args.chambers))
    tmp = os.path.join(out, "soak-so-far.json.tmp")
    with open(tmp, "w") as f:
        json.dump(figures, f, indent=1)
    os.replace(tmp, os.path.join(out, "soak-so-far.json"))


def asan_replay(args, out, run):
    exe = os.path.join(os.path.abspath(args.asan_build), "quarterturn")
    data = os.path.join(out, "asan-data")
    os.makedirs(data, exist_ok=True)
    report = os.path.join(out, "asan-report.json")
    started = time.time()
    p = subprocess.run([exe, "--headless", "--no-render", "--data-dir", data, "--log",
                        os.path.join(out, "asan.log"), "--free", "--seed", args.seed,
                        "--replay", run, "--report", report],
                       env=env(), capture_output=True, text=True, timeout=6 * 3600)
    sanitizer = [l for l in p.stderr.splitlines()
                 if "Sanitizer" in l or "runtime error" in l or "LeakSanitizer" in l]
    try:
        with open(report) as f:
            chambers = json.load(f).get("score")
    except (OSError, ValueError):
        chambers = None
    return p.returncode, sanitizer, chambers, time.time() - started


def plot(samples, path, title):
    if len(samples) < 2:
        return
    W, H = 1200, 700
    made = plot_canvas.canvas("soak", W, H, title, 15, 22)
    if not made:
        return
    img, d, font = made
    left, right = 90, W - 40
    cmax = max(s[1] for s in samples) or 1
    x_of = lambda c: left + c / cmax * (right - left)
    panels = [("resident memory, MB", lambda s: s[2] / 1024.0, (40, 110, 200), 60, 360),
              ("seconds per 100 chambers", None, (200, 60, 70), 400, 660)]
    for label, value, colour, top, bottom in panels:
        if value:
            pts = [(s[1], value(s)) for s in samples]
        else:
            pts, by = [], {}
            for s in samples:
                by.setdefault(s[1] // 100, s[0])
            keys = sorted(by)
            pts = [(k * 100, by[k] - by[j]) for j, k in zip(keys, keys[1:])]
        if not pts:
            continue
        vmax = max(v for _, v in pts) * 1.15 or 1
        y_of = lambda v: bottom - v / vmax * (bottom - top - 20)
        d.rectangle([left, top, right, bottom], outline=(190, 195, 210))
        for i in range(6):
            v = vmax * i / 5
            d.line([left, y_of(v), right, y_of(v)], fill=(228, 230, 238))
            d.text((left - 8, y_of(v)), "%.0f" % v if vmax > 10 else "%.1f" % v,
                   fill=(60, 64, 80), font=font, anchor="rm")
        for i in range(11):
            c = cmax * i / 10
            d.text((x_of(c), bottom + 6), "%d" % c, fill=(60, 64, 80), font=font, anchor="mt")
        d.text((left + 8, top + 6), label, fill=(20, 24, 40), font=font)
        d.line([(x_of(c), y_of(v)) for c, v in pts], fill=colour, width=2)
    d.text(((left + right) / 2, H - 14), "chambers entered", fill=(20, 24, 40), font=font,
           anchor="mm")
    img.save(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--chambers", type=int, default=10000)
    ap.add_argument("--seed", default=DEFAULT_SEED, help="free-mode generator state (JSON)")
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--asan-build", default=os.path.join(ROOT, "build", "asan"),
                    help="sanitizer build for the replay (none: leave it out)")
    ap.add_argument("--asan-chambers", type=int, default=1000)
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    ap.add_argument("--minutes", type=int, default=24 * 60, help="the bot's time for the run")
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "soak"))
    ap.add_argument("--hours", type=float, default=0, help="stop the run after this long")
    args = ap.parse_args()
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    problems, figures = [], {"chambers": args.chambers, "seed": args.seed}

    exe = os.path.join(os.path.abspath(args.build), "quarterturn")
    ok, tail = check_chain(exe, args.seed, args.chambers + 3)
    figures["chainOverlaps"] = 0 if ok else "see check_chain"
    if not ok:
        problems.append("the chain of the seed does not lay out soundly: " + " ".join(tail))

    rc, follow, samples, seconds, stopped = play(args, out, args.chambers, "soak")
    figures["seconds"] = round(seconds)
    figures["chambersEntered"] = follow.chambers
    if stopped:
        figures["stoppedEarly"] = True
        problems.append("the run was stopped after %d of %d chambers" % (
            follow.chambers, args.chambers))
    elif rc != 0 or follow.chambers < args.chambers:
        problems.append("the bot's run ended (exit %d) after %d of %d chambers (see %s)" % (
            rc, follow.chambers, args.chambers, os.path.join(out, "soak.log")))
    if follow.overlaps:
        problems.append("the run laid out chambers overlapping: " + follow.overlaps[0])
        figures["chainOverlaps"] = len(follow.overlaps)
    if samples:
        mem = memory_figures(samples, args.chambers)
        figures.update(mem)
        # Flat: the peak may settle a little as pools fill, not climb with the chambers.
        if mem["peakGrowthMB"] > max(8, mem["peakResidentStartMB"] * 0.25):
            problems.append("the peak resident memory grew from %.1f MB to %.1f MB" % (
                mem["peakResidentStartMB"], mem["peakResidentEndMB"]))
    plot(samples, os.path.join(out, "soak.png"),
         "Soak: %d chambers of free mode in one run" % follow.chambers)

    if args.asan_build != "none" and not stopped:
        arc, run, _, _, _ = play(args, out, args.asan_chambers, "asan-run", record=True)
        if arc != 0 or run.chambers < args.asan_chambers:
            problems.append("the recorded run for the sanitizer replay ended (exit %d) after %d "
                            "chambers" % (arc, run.chambers))
        else:
            # The recording ends with its own quit, a second after the last chamber.
            arc, sanitizer, chambers, aseconds = asan_replay(
                args, out, os.path.join(out, "asan-run.json"))
            figures.update(asanChambers=chambers, asanSeconds=round(aseconds),
                           sanitizerReports=len(sanitizer))
            if arc != 0 or sanitizer:
                problems.append("the sanitizer replay failed (exit %d): %s" % (
                    arc, sanitizer[0] if sanitizer else "see " + os.path.join(out, "asan.log")))
            elif not chambers or chambers < args.asan_chambers:
                problems.append("the sanitizer replay entered %s chambers, not %d" % (
                    chambers, args.asan_chambers))

    with open(os.path.join(out, "soak.json"), "w") as f:
        json.dump(figures, f, indent=1)
    print(json.dumps(figures))
    for p in problems:
        print("soak: " + p)
    print("soak: %s (figures in %s, plot soak.png)" % ("FAILED" if problems else "passed", out))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
