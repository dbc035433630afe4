#!/usr/bin/env python3
"""Bad input to the program and its tools, and outputs that cannot be written: each case must
end with its exit code and one clear message, and leave nothing behind that looks like success.

Usage: check_refusals.py BUILD_DIR
Each case runs one command in a fresh temporary folder {tmp} (the data folder is {tmp}/data)
and checks its exit code, a text in its standard error and the files it must or must not leave.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build/asan"
GAME = os.path.join(BUILD, "quarterturn")
SAVETOOL = os.path.join(BUILD, "savetool")
GOOD_SEED = '{"s0":5,"s1":6,"s2":7,"s3":8}'
PROFILE = {"_coins": 12, "Score": 0, "HighScore": 3, "_unlockedCostumes": [True, False],
           "_unlockedEffects": [True], "bipedDesigns": [
               {"_name": "Ken", "_spriteIndex": 0, "_effectIndex": 0}]}
DATA = "{tmp}/data"


def game(*args, render=False):
    cmd = [GAME, "--headless", "--frames", "2", "--data-dir", DATA]
    if not render:
        cmd.append("--no-render")
    return cmd + list(args)


def savetool_write(profile_fields=None, values=None):
    if values is None:
        p = dict(PROFILE)
        p.update(profile_fields or {})
        values = [{"key": "profile_data", "type": "Profile", "value": p}]
    return dict(cmd=[SAVETOOL, "--data-dir", DATA, "write", "{tmp}/in.json", "{tmp}/save.dat"],
                files={"in.json": {"values": values}})


def case(name, cmd, code, stderr="", files=None, links=None, sparse=None, present=(), absent=()):
    return dict(name=name, cmd=cmd, code=code, stderr=stderr, files=files or {},
                links=links or {}, sparse=sparse or {}, present=present, absent=absent)


CASES = [
    # The command line.
    case("data dir empty", [GAME, "--headless", "--no-render", "--frames", "1", "--data-dir", ""],
         2, "--data-dir: an empty folder name"),
    case("seed text word", game("--free", "--seed", '{"s0":"5","s1":6,"s2":7,"s3":8}'),
         2, "--seed: s0: expected an integer"),
    case("seed fraction", game("--free", "--seed", '{"s0":1.5,"s1":6,"s2":7,"s3":8}'),
         2, "--seed: s0: expected an integer"),
    case("seed too large", game("--free", "--seed", '{"s0":5,"s1":6,"s2":7,"s3":4294967296}'),
         2, "--seed: s3: expected an integer from -2147483648 to 2147483647"),
    case("seed missing word", game("--free", "--seed", '{"s0":5,"s1":6,"s2":7}'),
         2, "--seed: s3: missing"),
    case("seed extra word", game("--free", "--seed", '{"s0":5,"s1":6,"s2":7,"s3":8,"s4":9}'),
         2, "--seed: s4: unknown field"),
    case("seed all zero", game("--free", "--seed", '{"s0":0,"s1":0,"s2":0,"s3":0}'),
         2, "--seed: four zeros"),
    case("seed not an object", game("--free", "--seed", "[5,6,7,8]"),
         2, "--seed: expected a JSON object"),
    case("seed good", game("--free", "--seed", GOOD_SEED), 0),

    # Files the game reads: each has a cap, and nothing endless is read at all.
    case("replay endless", game("--replay", "/dev/zero"), 1, "/dev/zero: not a regular file"),
    case("replay too large", game("--replay", "{tmp}/big.json"), 1,
         "a replay file larger than 67108864 bytes", sparse={"big.json": 65 << 20}),
    case("prefs pointing at an endless file", game(), 0,
         "prefs.json is not a regular file; starting with empty preferences",
         links={"data/prefs.json": "/dev/zero"}),
    case("save file pointing at an endless file", game(), 0,
         "save.dat is not a regular file; starting with an empty store",
         links={"data/save.dat": "/dev/zero"}),
    case("key bindings pointing at an endless file", game(), 0,
         "input.json is not a regular file (ignored)", links={"data/input.json": "/dev/zero"}),

    # Outputs the program promises: a failure is a message and a non-zero exit.
    case("report to a full device", game("--report", "/dev/full"), 1,
         "the report was not written: cannot write /dev/full: No space left on device"),
    case("report to a folder", game("--report", "{tmp}"), 1, "the report was not written"),
    case("report to a missing folder", game("--report", "{tmp}/no/r.json"), 1,
         "the report was not written"),
    case("report written", game("--report", "{tmp}/r.json"), 0, present=["r.json"]),
    case("log to a full device", game("--log", "/dev/full"), 1,
         "the log file /dev/full is incomplete: cannot write /dev/full: No space left on device"),
    case("log to a missing folder", game("--log", "{tmp}/no/run.log"), 2,
         "cannot open {tmp}/no/run.log"),
    case("screenshot to a full device", game("--screenshot", "1:/dev/full", render=True), 1,
         "cannot write screenshot /dev/full: cannot write /dev/full: No space left on device"),
    case("screenshot written", game("--screenshot", "1:{tmp}/s.png", render=True), 0,
         present=["s.png"]),

    # The next start sweeps what killed saves left, and nothing else.
    case("stale temporaries", game(), 0,
         files={"data/.save.dat.tmp.Ab3xYz": "half", "data/.prefs.json.tmp.Zz9yX1": "half",
                "data/prefs.json.Qw3rTy": "half", "data/.save.dat.Po9iU8": "half",
                "data/device_id.tmp.4242": "half", "data/notes.tmp.Ab3xYz": "mine",
                "data/.save.dat.tmp.long123": "mine", "data/prefs.json.bak": "mine"},
         present=["data/notes.tmp.Ab3xYz", "data/.save.dat.tmp.long123", "data/prefs.json.bak"],
         absent=["data/.save.dat.tmp.Ab3xYz", "data/.prefs.json.tmp.Zz9yX1",
                 "data/prefs.json.Qw3rTy", "data/.save.dat.Po9iU8", "data/device_id.tmp.4242"]),

    # savetool write refuses what it cannot write faithfully.
    case("savetool profile field of the wrong type", code=1,
         stderr='values[0]: "value": _coins: expected an integer', absent=["save.dat"],
         **savetool_write({"_coins": "100"})),
    case("savetool design field of the wrong type", code=1,
         stderr="bipedDesigns[0]._spriteIndex: expected an integer", absent=["save.dat"],
         **savetool_write({"bipedDesigns": [{"_name": "Ken", "_spriteIndex": "0"}]})),
    case("savetool unknown profile field", code=1, stderr="_coinz: unknown field",
         absent=["save.dat"], **savetool_write({"_coinz": 5})),
    case("savetool float beyond single precision", code=1,
         stderr="does not fit a 32-bit float", absent=["save.dat"],
         **savetool_write(values=[{"key": "f", "type": "float", "value": 1e39}])),
    case("savetool good profile", code=0, present=["save.dat"], **savetool_write()),
    case("savetool data dir empty", [SAVETOOL, "--data-dir", "", "dump", "{tmp}/x"],
         2, "--data-dir needs a folder"),
    case("savetool dump of an endless file", [SAVETOOL, "--data-dir", DATA, "dump", "/dev/zero"],
         1, "/dev/zero is not a regular file"),
]


def run_case(c):
    tmp = tempfile.mkdtemp(prefix="qt-refusal-")
    fill = lambda s: s.replace("{tmp}", tmp)
    try:
        os.makedirs(os.path.join(tmp, "data"))
        for rel, content in c["files"].items():
            with open(os.path.join(tmp, rel), "w") as f:
                f.write(content if isinstance(content, str) else json.dumps(content))
        for rel, target in c["links"].items():
            os.symlink(target, os.path.join(tmp, rel))
        for rel, size in c["sparse"].items():
            with open(os.path.join(tmp, rel), "wb") as f:
                f.truncate(size)
        argv = [fill(a) for a in c["cmd"]]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   SDL_RENDER_DRIVER="software")
        proc = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=300)
        problems = []
        if proc.returncode != c["code"]:
            problems.append("exit code %d, expected %d" % (proc.returncode, c["code"]))
        if c["stderr"] and fill(c["stderr"]) not in proc.stderr:
            problems.append("stderr lacks %r" % fill(c["stderr"]))
        for rel in c["present"]:
            if not os.path.lexists(os.path.join(tmp, rel)):
                problems.append("%s is missing" % rel)
        for rel in c["absent"]:
            if os.path.lexists(os.path.join(tmp, rel)):
                problems.append("%s was left behind" % rel)
        if problems:
            print("FAIL %s: %s\n  command: %s\n  stderr: %s" % (
                c["name"], "; ".join(problems), " ".join(argv), proc.stderr.strip()[-2000:]))
            return False
        print("ok   %s" % c["name"])
        return True
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    failed = [c["name"] for c in CASES if not run_case(c)]
    if failed:
        print("%d of %d cases failed" % (len(failed), len(CASES)))
        return 1
    print("all %d cases passed" % len(CASES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
