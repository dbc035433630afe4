#!/usr/bin/env python3
"""Runs one scenario: the real game, headless, driven by a replay, then checks the run's report
and log against the scenario's expectations.

A scenario file is one JSON object:
  {"args": ["--free"],                 extra command-line options (optional)
   "frames": 600,                      frames to run (optional; the replay's quit event also ends it)
   "prefs": {"level_reached": 3},      preferences written into the fresh data folder (optional)
   "replay": {"events": [...]},        the replay itself (format: engine/input/Replay.h)
   "expect": {"score": 1, "gameOver": false},        report fields that must match exactly
   "expectAtLeast": {"chambersSpawned": 4},           numeric fields that must be >= the value
   "expectAtMost": {"bipedY": -5.9},                  numeric fields that must be <= the value
   "expectLog": ["MYTAG AddPoints 1"],                lines that must appear in the log
   "expectNoLog": ["[assets]"],                       texts that must not appear
   "expectStderr": ["[scene] loaded"],                texts the terminal (stderr) must show
   "expectNoStderr": ["ALSA"],                        texts it must not show
   "expectQuiet": true,                               nothing at all on stderr
   "env": {"SDL_AUDIODRIVER": null},                  environment changes (null removes one)
   "defaultLog": true,                                no --log: read the data folder's log
   "screenshots": [[300, "name.png"]],                pictures to write into the output folder
   "expectLogOnce": ["[ghosts] ghost_001.json"],       texts exactly one log line holds
   "record": true,                                    --record the run (record.json in the output)
   "expectRecordedAtLeast": {"turns": 1}}             figures of the recorded bot run ("autoplay")
"replay": null runs without --replay (the bot plays with --autoplay, or nobody does).
A scenario may instead hold "runs": a list of such objects (without "prefs"), run one after the
other on the same data folder, as a player quits and starts the game again; each run checks its
own expectations. Top-level "prefs" are written before the first run, and so are top-level
  "files": {"ads.json": {"failToShow": true}}        JSON files written into the data folder
(a plain name each, as the game looks them up there; a string value is written as it is, for
damaged files), and
  "save": {"values": [{"key": "profile_data", "type": "Profile", "value": {...}}]}
a save file written before the first run by the savetool beside the game (the shape of
"savetool dump"), so a run can start with coins collected in an earlier one. Any run may also hold
  "expectPrefs": {"level_reached": 2}                preferences that must hold after it
A scenario may start the leaderboard server for its runs (the program named by
$QT_SERVER_EXE, on a free loopback port, in the scenario's folder):
  "server": {"store": "sqlite"}                     "{backend}" in any run's args becomes its URL
and a run may stop it first with "stopServer": true (the game must then play on as before).
"{deadBackend}" in args is the URL of a loopback port nobody listens on.
Usage: run_scenario.py QUARTERTURN SCENARIO.json OUTPUT_DIR
"""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_check  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """quarterturn-server on a free port with its own store and secret, stopped at the end."""

    def __init__(self, spec, folder):
        exe = os.environ.get("QT_SERVER_EXE")
        if not exe:
            raise RuntimeError("the scenario needs the server: set QT_SERVER_EXE")
        os.makedirs(folder, exist_ok=True)
        port_file = os.path.join(folder, "port")
        store = spec.get("store", "sqlite")
        if store != "sqlite":
            raise RuntimeError("scenario servers use the sqlite store")
        cmd = [exe, "--listen", "127.0.0.1:0", "--port-file", port_file,
               "--store", "sqlite:" + os.path.join(folder, "board.db")]
        env = dict(os.environ, QT_SERVER_SECRET="scenario-secret-0123456789abcdef")
        self.log = open(os.path.join(folder, "server.log"), "w")
        self.proc = subprocess.Popen(cmd, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 30
        while not os.path.exists(port_file):
            if time.time() > deadline or self.proc.poll() is not None:
                self.stop()
                raise RuntimeError("the server did not start (see %s)" % self.log.name)
            time.sleep(0.02)
        with open(port_file) as f:
            self.url = "http://127.0.0.1:%d" % int(f.read().strip())

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def run_once(exe, sc, work, data, suffix):
    """Runs the game once; returns the failures and (command, report, stderr)."""
    replay = os.path.join(work, "replay%s.json" % suffix)
    events = sc.get("replay", {"events": []})
    if events is not None:
        with open(replay, "w") as f:
            json.dump(events, f)
    report = os.path.join(work, "report%s.json" % suffix)
    if sc.get("defaultLog", False):
        log = os.path.join(data, "quarterturn.log")
        log_args = []
    else:
        log = os.path.join(work, "run%s.log" % suffix)
        log_args = ["--log", log]
    cmd = [exe, "--headless", "--data-dir", data] + \
        (["--replay", replay] if events is not None else []) + ["--report", report] + \
        log_args + ["--frames", str(sc.get("frames", 600))]
    recorded = os.path.join(work, "record%s.json" % suffix)
    if sc.get("record", False):
        cmd += ["--record", recorded]
    if not sc.get("render", False):
        cmd.append("--no-render")
    for frame, pic in sc.get("screenshots", []):
        cmd += ["--screenshot", "%d:%s" % (frame, os.path.join(work, pic))]
    cmd += sc.get("args", [])
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               SDL_RENDER_DRIVER="software")
    for k, v in sc.get("env", {}).items():
        if v is None:
            env.pop(k, None)
        else:
            env[k] = v
    proc = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=600)
    failures = []
    if proc.returncode != 0:
        failures.append("exit code %d" % proc.returncode)
    try:
        with open(report) as f:
            rep = json.load(f)
    except (OSError, ValueError) as e:
        rep = {}
        failures.append("no report: %s" % e)
    try:
        with open(log) as f:
            lines = f.read().splitlines()
    except OSError:
        lines = []
    for k, v in sc.get("expect", {}).items():
        if rep.get(k, "<missing>") != v:
            failures.append("report %s = %r, expected %r" % (k, rep.get(k, "<missing>"), v))
    for k, v in sc.get("expectAtLeast", {}).items():
        got = rep.get(k)
        if not isinstance(got, (int, float)) or got < v:
            failures.append("report %s = %r, expected at least %r" % (k, got, v))
    for k, v in sc.get("expectAtMost", {}).items():
        got = rep.get(k)
        if not isinstance(got, (int, float)) or got > v:
            failures.append("report %s = %r, expected at most %r" % (k, got, v))
    for text in sc.get("expectLogOnce", []):
        n = sum(1 for l in lines if text in l)
        if n != 1:
            failures.append("log has %d lines with %r, expected one" % (n, text))
    if "expectRecordedAtLeast" in sc:
        try:
            with open(recorded) as f:
                figures = json.load(f).get("autoplay", {})
        except (OSError, ValueError) as e:
            figures = {}
            failures.append("no recorded run: %s" % e)
        for k, v in sc["expectRecordedAtLeast"].items():
            got = figures.get(k)
            if not isinstance(got, (int, float)) or got < v:
                failures.append("recorded %s = %r, expected at least %r" % (k, got, v))
    stderr_lines = proc.stderr.splitlines()
    for what, got_lines, has, lacks in (("log", lines, "expectLog", "expectNoLog"),
                                        ("stderr", stderr_lines, "expectStderr",
                                         "expectNoStderr")):
        for text in sc.get(has, []):
            if not any(text in l for l in got_lines):
                failures.append("%s lacks %r" % (what, text))
        for text in sc.get(lacks, []):
            bad = [l for l in got_lines if text in l]
            if bad:
                failures.append("%s has %r: %s" % (what, text, bad[0]))
    if sc.get("expectQuiet", False) and stderr_lines:
        failures.append("stderr is not empty: %s" % stderr_lines[0])
    width, height = png_check.window_size(sc.get("args", []))
    for frame, pic in sc.get("screenshots", []):
        path = os.path.join(work, pic)
        if not os.path.exists(path):
            failures.append("no screenshot %s" % pic)
            continue
        why = png_check.problem(path, width, height)
        if why:
            failures.append("screenshot %s: %s" % (pic, why))
    if "expectPrefs" in sc:
        try:
            with open(os.path.join(data, "prefs.json")) as f:
                prefs = json.load(f)
        except (OSError, ValueError) as e:
            prefs = {}
            failures.append("no prefs: %s" % e)
        for k, v in sc["expectPrefs"].items():
            if prefs.get(k, "<missing>") != v:
                failures.append("pref %s = %r, expected %r" % (k, prefs.get(k, "<missing>"), v))
    return failures, (cmd, rep, proc.stderr)


def fill_data_folder(exe, sc, data, work):
    """Makes the fresh data folder `data` with the "prefs", "files" and "save" of `sc` (the
    save written by the savetool beside `exe`, through a file in `work`). Returns what went
    wrong, or None. tools/look.py sets up its moments with it too."""
    os.makedirs(data)
    if "prefs" in sc:
        with open(os.path.join(data, "prefs.json"), "w") as f:
            json.dump(sc["prefs"], f)
    for fname, content in sc.get("files", {}).items():
        if os.path.basename(fname) != fname or fname in ("", ".", ".."):
            return "bad file name %r" % fname
        with open(os.path.join(data, fname), "w") as f:
            if isinstance(content, str):
                f.write(content)
            else:
                json.dump(content, f)
    if "save" in sc:
        tool = os.path.join(os.path.dirname(os.path.abspath(exe)), "savetool")
        source = os.path.join(work, "save.json")
        with open(source, "w") as f:
            json.dump(sc["save"], f)
        proc = subprocess.run([tool, "--data-dir", data, "write", source,
                               os.path.join(data, "save.dat")], capture_output=True, text=True)
        if proc.returncode != 0:
            return "savetool failed: %s" % proc.stderr.strip()
    return None


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    exe, scenario_path, out_dir = sys.argv[1:]
    with open(scenario_path) as f:
        sc = json.load(f)
    name = os.path.splitext(os.path.basename(scenario_path))[0]
    work = os.path.join(out_dir, name)
    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    error = fill_data_folder(exe, sc, data, work)
    if error:
        print("scenario %s: %s" % (name, error))
        return 2
    runs = sc["runs"] if "runs" in sc else [sc]
    server = Server(sc["server"], os.path.join(work, "server")) if "server" in sc else None
    dead = "http://127.0.0.1:%d" % free_port()
    failures, outputs = [], []
    for i, run in enumerate(runs):
        if run.get("stopServer") and server:
            server.stop()
        url = server.url if server else ""
        run = dict(run, args=[a.replace("{backend}", url).replace("{deadBackend}", dead)
                              for a in run.get("args", [])])
        # A single run keeps the plain file names; several runs are numbered from 1.
        suffix = "" if "runs" not in sc else "-%d" % (i + 1)
        got, output = run_once(exe, run, work, data, suffix)
        failures += [("run %d: " % (i + 1) if suffix else "") + f for f in got]
        outputs.append(output)
        if got:
            break
    if server:
        server.stop()
    if failures:
        print("scenario %s FAILED" % name)
        cmd, rep, stderr = outputs[-1]
        print("command: " + " ".join(cmd))
        for f in failures:
            print("  - " + f)
        print("report: %s" % json.dumps(rep))
        print("--- stderr (last 40 lines) ---")
        print("\n".join(stderr.splitlines()[-40:]))
        return 1
    print("scenario %s passed" % name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
