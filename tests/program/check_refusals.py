#!/usr/bin/env python3
"""Bad input to the program and its tools: each case must end with its exit code and one clear
message, and leave nothing behind that looks like success.

Usage: check_refusals.py BUILD_DIR
Each case runs one command in a fresh temporary folder (the data folder is <tmp>/data) and
checks its exit code, a text in its standard error, and the files it must or must not leave.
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


def game(*args):
    return [GAME, "--headless", "--no-render", "--frames", "2", "--data-dir", "{tmp}/data"] + list(args)


def profile_with(**fields):
    p = dict(PROFILE)
    p.update(fields)
    return {"values": [{"key": "profile_data", "type": "Profile", "value": p}]}


CASES = [
    # name, command, exit code, text in stderr, {file: content} to write first,
    # files that must exist afterwards, files that must not
    ("data dir empty", [GAME, "--headless", "--no-render", "--frames", "1", "--data-dir", ""],
     2, "--data-dir: an empty folder name", {}, [], []),
    ("seed text word", game("--free", "--seed", '{"s0":"5","s1":6,"s2":7,"s3":8}'),
     2, "--seed: s0: expected an integer", {}, [], []),
    ("seed fraction", game("--free", "--seed", '{"s0":1.5,"s1":6,"s2":7,"s3":8}'),
     2, "--seed: s0: expected an integer", {}, [], []),
    ("seed too large", game("--free", "--seed", '{"s0":5,"s1":6,"s2":7,"s3":4294967296}'),
     2, "--seed: s3: expected an integer from -2147483648 to 2147483647", {}, [], []),
    ("seed missing word", game("--free", "--seed", '{"s0":5,"s1":6,"s2":7}'),
     2, "--seed: s3: missing", {}, [], []),
    ("seed extra word", game("--free", "--seed", '{"s0":5,"s1":6,"s2":7,"s3":8,"s4":9}'),
     2, "--seed: s4: unknown field", {}, [], []),
    ("seed all zero", game("--free", "--seed", '{"s0":0,"s1":0,"s2":0,"s3":0}'),
     2, "--seed: four zeros", {}, [], []),
    ("seed not an object", game("--free", "--seed", "[5,6,7,8]"),
     2, "--seed: expected a JSON object", {}, [], []),
    ("seed good", game("--free", "--seed", GOOD_SEED), 0, "", {}, [], []),
    ("savetool profile field of the wrong type",
     [SAVETOOL, "--data-dir", "{tmp}/data", "write", "{tmp}/in.json", "{tmp}/save.dat"],
     1, 'values[0]: "value": _coins: expected an integer',
     {"in.json": profile_with(_coins="100")}, [], ["save.dat"]),
    ("savetool design field of the wrong type",
     [SAVETOOL, "--data-dir", "{tmp}/data", "write", "{tmp}/in.json", "{tmp}/save.dat"],
     1, "bipedDesigns[0]._spriteIndex: expected an integer",
     {"in.json": profile_with(bipedDesigns=[{"_name": "Ken", "_spriteIndex": "0"}])},
     [], ["save.dat"]),
    ("savetool unknown profile field",
     [SAVETOOL, "--data-dir", "{tmp}/data", "write", "{tmp}/in.json", "{tmp}/save.dat"],
     1, "_coinz: unknown field", {"in.json": profile_with(_coinz=5)}, [], ["save.dat"]),
    ("savetool float beyond single precision",
     [SAVETOOL, "--data-dir", "{tmp}/data", "write", "{tmp}/in.json", "{tmp}/save.dat"],
     1, "does not fit a 32-bit float",
     {"in.json": {"values": [{"key": "f", "type": "float", "value": 1e39}]}}, [], ["save.dat"]),
    ("savetool good profile",
     [SAVETOOL, "--data-dir", "{tmp}/data", "write", "{tmp}/in.json", "{tmp}/save.dat"],
     0, "", {"in.json": profile_with()}, ["save.dat"], []),
    ("savetool data dir empty", [SAVETOOL, "--data-dir", "", "dump", "{tmp}/x"],
     2, "--data-dir needs a folder", {}, [], []),
]


def run_case(name, cmd, code, text, files, present, absent):
    tmp = tempfile.mkdtemp(prefix="qt-refusal-")
    try:
        os.makedirs(os.path.join(tmp, "data"))
        for rel, content in files.items():
            with open(os.path.join(tmp, rel), "w") as f:
                f.write(content if isinstance(content, str) else json.dumps(content))
        argv = [a.replace("{tmp}", tmp) for a in cmd]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   SDL_RENDER_DRIVER="software")
        proc = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=120)
        problems = []
        if proc.returncode != code:
            problems.append("exit code %d, expected %d" % (proc.returncode, code))
        if text and text not in proc.stderr:
            problems.append("stderr lacks %r" % text)
        for rel in present:
            if not os.path.exists(os.path.join(tmp, rel)):
                problems.append("%s was not written" % rel)
        for rel in absent:
            if os.path.exists(os.path.join(tmp, rel)):
                problems.append("%s was left behind" % rel)
        if problems:
            print("FAIL %s: %s\n  command: %s\n  stderr: %s" % (
                name, "; ".join(problems), " ".join(argv), proc.stderr.strip()[-2000:]))
            return False
        print("ok   %s" % name)
        return True
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    failed = [c[0] for c in CASES if not run_case(*c)]
    if failed:
        print("%d of %d cases failed" % (len(failed), len(CASES)))
        return 1
    print("all %d cases passed" % len(CASES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
