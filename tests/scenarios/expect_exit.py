#!/usr/bin/env python3
"""Runs a command and passes only when it exits with the given code (a crash or another failure
does not pass). Usage: expect_exit.py CODE COMMAND [ARGS...]"""
import subprocess
import sys


def main():
    want = int(sys.argv[1])
    p = subprocess.run(sys.argv[2:], capture_output=True, text=True, timeout=120)
    if p.returncode == want:
        return 0
    print("exit code %d, expected %d" % (p.returncode, want))
    print(p.stderr[-2000:])
    return 1


if __name__ == "__main__":
    sys.exit(main())
