#!/usr/bin/env python3
"""Checks that game/ folders include each other in one direction only.

Each folder may include its own files, the folders of lower layers and the root's files below
them all (game/Enums.h, game/UISignal.h), which include nothing of the game but each other. A
lower folder that must tell a higher one something raises an event the higher one listens to.
Usage: check_layers.py [SOURCE_ROOT]        (exit 1 and one line per wrong include)
"""
import os
import re
import sys

# Lowest first. Folders on one line are on one layer and do not include each other.
LAYERS = [
    ["geometry", "input", "persistence", "diagnostics"],
    ["sandbox"],  # the world angle and the scene-wide settings
    ["bipeds"],
    ["camera"],
    ["world"],
    ["generation"],
    ["gameplay"],  # the player, scoring, game over, the application manager, the report
    ["services"],
    ["ui"],  # screens and widgets read the whole game
    ["bot"],  # the autoplay bot watches the whole game (it plays only through input)
]

# The root of game/ holds the files below every folder: the shared types and the UI's inbox,
# through which game logic on any layer reaches the screen. Its other files (the registration
# list, the report, the reset of the game's state) sit above every folder.
BELOW = {"Enums", "UISignal"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"game/([^"]+)"')


def layer_of(folder):
    for i, names in enumerate(LAYERS):
        if folder in names:
            return i
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    game = os.path.join(root, "game")
    problems = []
    for dirpath, _, files in os.walk(game):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, game)
            folder = rel.split(os.sep)[0] if os.sep in rel else None
            below = folder is None and os.path.splitext(rel)[0] in BELOW
            if folder is None and not below:
                continue  # GameRegistration, RunReport, GameState at the top include anything
            own = -1 if below else layer_of(folder)
            if own is None:
                problems.append("game/%s: folder %s has no layer in tools/check_layers.py" %
                                (rel, folder))
                continue
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    where = "game/%s:%d" % (rel, number)
                    if "/" not in target:
                        if os.path.splitext(target)[0] not in BELOW:
                            problems.append("%s: %s includes game/%s, which sits above the folders"
                                            % (where, folder or "the root's " + rel, target))
                        continue
                    other = target.split("/")[0]
                    if below:
                        problems.append("%s: game/%s, below every folder, includes game/%s"
                                        % (where, rel, target))
                        continue
                    if other == folder:
                        continue
                    theirs = layer_of(other)
                    if theirs is None:
                        problems.append("%s: game/%s is in no layer" % (where, target))
                    elif theirs >= own:
                        problems.append("%s: %s includes game/%s from the same or a higher layer"
                                        % (where, folder, target))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
