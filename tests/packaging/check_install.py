#!/usr/bin/env python3
"""Installs the game into a temporary prefix and checks it as a desktop would see it.

The installed tree must pass desktop-file-validate and appstreamcli's checks, hold the icons
in every hicolor size and a readable man page, and the installed program must start and play
from its installed assets (it fails once one of them is taken away, so it does not quietly
read the source tree's).

Usage: check_install.py BUILD_DIR
"""
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

APP_ID = "org.quarterturn.Quarterturn"
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=300, **kw)


def main():
    build = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory(prefix="qt-install-") as tmp:
        prefix = os.path.join(tmp, "usr")
        r = run(["cmake", "--install", build, "--prefix", prefix])
        if r.returncode != 0:
            print(r.stdout + r.stderr)
            return "cmake --install failed"
        share = os.path.join(prefix, "share")
        desktop = os.path.join(share, "applications", APP_ID + ".desktop")
        metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
        for path in [desktop, metainfo, os.path.join(prefix, "bin", "quarterturn")]:
            if not os.path.isfile(path):
                failures.append("not installed: " + os.path.relpath(path, tmp))
        for size in ICON_SIZES:
            icon = os.path.join(share, "icons", "hicolor", "%dx%d" % (size, size), "apps",
                                APP_ID + ".png")
            if not os.path.isfile(icon):
                failures.append("no %dx%d icon" % (size, size))
            else:
                with open(icon, "rb") as f:
                    head = f.read(24)
                w, h = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
                if head[:8] != b"\x89PNG\r\n\x1a\n" or (w, h) != (size, size):
                    failures.append("the %dx%d icon is %dx%d or no PNG" % (size, size, w, h))
        if failures:
            return "; ".join(failures)

        r = run(["desktop-file-validate", desktop])
        if r.returncode != 0 or r.stdout.strip():
            failures.append("desktop-file-validate: " + (r.stdout + r.stderr).strip())
        r = run(["appstreamcli", "validate", "--no-net", metainfo])
        if r.returncode != 0:
            failures.append("appstreamcli validate: " + (r.stdout + r.stderr).strip())
        # The tree as a software centre reads it: metainfo, desktop file and icon together.
        r = run(["appstreamcli", "validate-tree", "--no-net", tmp])
        if r.returncode != 0:
            failures.append("appstreamcli validate-tree: " + (r.stdout + r.stderr).strip())

        man = os.path.join(share, "man", "man6", "quarterturn.6.gz")
        try:
            with gzip.open(man, "rt") as f:
                page = f.read()
            r = run(["groff", "-man", "-ww", "-z"], input=page)
            if r.returncode != 0 or r.stderr.strip():
                failures.append("the man page has faults: " + r.stderr.strip())
        except OSError as e:
            failures.append("no man page: %s" % e)

        exe = os.path.join(prefix, "bin", "quarterturn")
        env = {k: v for k, v in os.environ.items() if k != "QT_ASSETS"}
        env.update(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        play = [exe, "--headless", "--no-render", "--frames", "60", "--free",
                "--data-dir", os.path.join(tmp, "data")]
        r = run(play, env=env)
        if r.returncode != 0:
            failures.append("the installed game did not run (%d): %s" %
                            (r.returncode, r.stderr.strip()[-500:]))
        # Without one of its installed assets it must stop: it reads them, not the sources.
        os.remove(os.path.join(share, "quarterturn", "assets", "settings", "build.json"))
        r = run(play, env=env)
        if r.returncode == 0 or "settings/build.json" not in r.stderr:
            failures.append("the installed game does not read its installed assets")
    return "; ".join(failures)


if __name__ == "__main__":
    problem = main()
    if problem:
        print("FAIL " + problem)
        sys.exit(1)
    print("the installed game is complete and starts")
