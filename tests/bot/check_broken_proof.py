#!/usr/bin/env python3
"""A proof that stops completing its level fails the check, naming the level.

  check_broken_proof.py BUILD_DIR

Makes a proof of level 1 with the bot (tools/proofs.py make) into a fresh folder and checks it
(it must pass), then cuts its run short after the ninja is placed (the level no longer
completes) and checks again: the check must fail and say "level 1" and why.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "proofs.py")


def proofs(command, build, folder):
    return subprocess.run([sys.executable, TOOL, command, "--levels", "1", "--jobs", "2",
                           "--minutes", "5", "--build", build, "--proofs", folder],
                          capture_output=True, text=True, timeout=1200)


def main():
    build = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="qt-proofs-")
    try:
        made = proofs("make", build, folder)
        if made.returncode != 0:
            print("the bot made no proof of level 1:\n" + made.stdout + made.stderr)
            return 1
        good = proofs("check", build, folder)
        if good.returncode != 0 or "level 1: complete" not in good.stdout:
            print("a sound proof failed the check:\n" + good.stdout + good.stderr)
            return 1
        path = os.path.join(folder, "level_001.json")
        with open(path) as f:
            proof = json.load(f)
        proof["events"] = [e for e in proof["events"] if e["type"].startswith("touch")]
        with open(path, "w") as f:
            json.dump(proof, f)
        bad = proofs("check", build, folder)
        out = bad.stdout + bad.stderr
        wanted = "level 1: the proof no longer completes the level"
        if bad.returncode != 1 or wanted not in out or "remake" not in out:
            print("a broken proof was not named (exit %d):\n%s" % (bad.returncode, out))
            return 1
        print("the broken proof of level 1 was named: " +
              next(l for l in out.splitlines() if wanted in l))
        return 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
