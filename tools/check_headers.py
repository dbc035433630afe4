#!/usr/bin/env python3
"""Compiles every header of engine/ and game/ on its own, so each one includes what it uses.

Usage: check_headers.py --compiler CXX --out DIR [--include DIR ...] [--jobs N] [SOURCE_ROOT]
One line per header that does not compile alone, with the compiler's first error; exit 1 then.
Compiles through ccache when it is installed, so only changed headers cost time again.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), ".."))
    ap.add_argument("--compiler", required=True)
    ap.add_argument("--out", required=True, help="a folder for the generated sources")
    ap.add_argument("--include", action="append", default=[])
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    a = ap.parse_args()
    root = os.path.abspath(a.root)
    os.makedirs(a.out, exist_ok=True)
    headers = []
    for top in ("engine", "game"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            headers += [os.path.relpath(os.path.join(dirpath, f), root)
                        for f in files if f.endswith(".h")]
    headers.sort()
    launcher = [shutil.which("ccache")] if shutil.which("ccache") else []
    includes = [d for arg in a.include for d in arg.split(";") if d]  # CMake hands lists joined
    flags = ["-std=c++20", "-O0", "-w", "-I" + root] + ["-I" + d for d in includes]

    def check(header):
        src = os.path.join(a.out, header.replace(os.sep, "_") + ".cpp")
        text = '#include "%s"\n' % header
        if not os.path.exists(src) or open(src).read() != text:
            with open(src, "w") as f:
                f.write(text)
        cmd = launcher + [a.compiler] + flags + ["-c", src, "-o", src + ".o"]
        p = subprocess.run(cmd, capture_output=True, text=True)
        if p.returncode == 0:
            return None
        first = next((l for l in p.stderr.splitlines() if "error" in l), p.stderr.strip())
        return "%s: %s" % (header, first)

    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        problems = [r for r in pool.map(check, headers) if r]
    for p in problems:
        print(p)
    print("%d headers, %d do not compile alone" % (len(headers), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
