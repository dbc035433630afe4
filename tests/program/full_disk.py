#!/usr/bin/env python3
"""The game on a full disk: on a small file system that has no room left, every output the
run promises (report, log, screenshot, preferences, save file) fails with a clear message and
a non-zero exit; the files already there stay whole and no temporary is left behind; once there
is room again, the next run saves.

Usage: full_disk.py BUILD_DIR
Needs a file system of its own: a small tmpfs mounted in a private mount namespace
(`unshare`). Where the machine does not allow that, the test says so and is skipped (exit 77).
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
SIZE_KIB = 2048


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def temporaries(folder):
    return sorted(n for n in os.listdir(folder) if ".tmp." in n or n.startswith(".save.dat."))


def inside(build, mnt):
    game = os.path.join(build, "quarterturn")
    savetool = os.path.join(build, "savetool")
    data = os.path.join(mnt, "data")
    os.makedirs(data)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               SDL_RENDER_DRIVER="software")
    failures = []

    def run(cmd):
        return subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=600)

    def expect(cond, what):
        print(("ok   " if cond else "FAIL ") + what)
        if not cond:
            failures.append(what)

    # What the player already has: preferences and a save with a profile.
    with open(os.path.join(data, "prefs.json"), "w") as f:
        f.write('{"master_volume": 1.0}\n')
    profile = {"_coins": 7, "Score": 0, "HighScore": 0, "_unlockedCostumes": [True],
               "_unlockedEffects": [True],
               "bipedDesigns": [{"_name": "Ken", "_spriteIndex": 0, "_effectIndex": 0}]}
    src = os.path.join(mnt, "save.json")
    with open(src, "w") as f:
        json.dump({"values": [{"key": "profile_data", "type": "Profile", "value": profile}]}, f)
    p = run([savetool, "--data-dir", data, "write", src, os.path.join(data, "save.dat")])
    expect(p.returncode == 0, "a save file is written while there is room")
    replay = os.path.join(mnt, "replay.json")
    with open(replay, "w") as f:
        json.dump({"events": [{"frame": 20, "type": "touch_down", "x": 0.5, "y": 0.5},
                              {"frame": 22, "type": "touch_up"}]}, f)
    before = {n: sha(os.path.join(data, n)) for n in ("prefs.json", "save.dat")}

    # No room left.
    filler = os.path.join(mnt, "filler")
    fd = os.open(filler, os.O_WRONLY | os.O_CREAT)
    try:
        while True:
            os.write(fd, b"\0" * 4096)
    except OSError:
        pass
    os.close(fd)

    # A run that scores a point (the best score goes to the preferences) and asks for a report,
    # a log and a screenshot.
    report, log, shot = (os.path.join(mnt, n) for n in ("report.json", "run.log", "shot.png"))
    p = run([game, "--headless", "--frames", "40", "--level", "1", "--data-dir", data,
             "--replay", replay, "--report", report, "--log", log, "--screenshot",
             "30:" + shot])
    expect(p.returncode != 0, "a run on a full disk does not exit 0 (it exited %d)" % p.returncode)
    for text in ("the report was not written", "the log file %s is incomplete" % log,
                 "cannot write screenshot %s" % shot, "the preferences were not saved",
                 "No space left on device"):
        expect(text in p.stderr, "it says %r" % text)
    expect(not os.path.exists(report), "no report that looks written")
    expect(not os.path.exists(shot), "no empty picture")
    for n, digest in before.items():
        expect(sha(os.path.join(data, n)) == digest, "%s keeps its old content" % n)
    expect(temporaries(data) == [], "no temporary is left in the data folder (%s)" %
           temporaries(data))

    # The save tool on the full disk: refused, the old file untouched.
    profile["_coins"] = 8
    with open(src, "w") as f:
        json.dump({"values": [{"key": "profile_data", "type": "Profile", "value": profile}]}, f)
    p = run([savetool, "--data-dir", data, "write", src, os.path.join(data, "save.dat")])
    expect(p.returncode == 1 and "No space left on device" in p.stderr,
           "savetool write on a full disk fails and says why")
    expect(sha(os.path.join(data, "save.dat")) == before["save.dat"], "save.dat is still whole")
    expect(temporaries(data) == [], "savetool leaves no temporary")

    # Room again: the same run saves its progress and succeeds.
    os.remove(filler)
    p = run([game, "--headless", "--no-render", "--frames", "40", "--level", "1", "--data-dir",
             data, "--replay", replay, "--report", report, "--log", log])
    expect(p.returncode == 0, "with room again the run exits 0 (%d: %s)" % (
        p.returncode, p.stderr.strip()[-500:]))
    with open(os.path.join(data, "prefs.json")) as f:
        expect(json.load(f).get("score") == 1, "the best score is saved")
    expect(os.path.getsize(report) > 0, "the report is written")
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/asan")
    if len(sys.argv) > 2 and sys.argv[2] == "--inside":
        mnt = sys.argv[3]
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk" % SIZE_KIB, "qt-full", mnt],
                       check=True)
        return inside(build, mnt)
    unshare = shutil.which("unshare")
    if not unshare:
        print("skipped: no unshare here, so no small file system of the test's own")
        return SKIP
    mnt = tempfile.mkdtemp(prefix="qt-full-disk-")
    try:
        # A private mount namespace: the tmpfs exists for this test only, and as its root
        # when the machine maps an unprivileged user to root there.
        for flags in (["-rm"], ["-m"]):
            probe = subprocess.run([unshare] + flags + ["sh", "-c", "mount -t tmpfs -o size=64k "
                                                        "probe %s && umount %s" % (mnt, mnt)],
                                   capture_output=True, text=True)
            if probe.returncode == 0:
                return subprocess.run([unshare] + flags + [sys.executable, __file__, build,
                                                           "--inside", mnt]).returncode
        print("skipped: this machine does not allow a private small file system (%s)" %
              probe.stderr.strip())
        return SKIP
    finally:
        shutil.rmtree(mnt, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
