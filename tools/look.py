#!/usr/bin/env python3
"""Takes the pictures a person looks at before and after an art or layout change: the title menu,
the level list, free play, a turn, a death, the continue panel, the ad, game over, level complete
and levels 1, 25, 50, 75 and 100; every screen of the menus (the ninja's card, the designer and
its effects, the unlock panel, the coins it lacks, the on-screen keyboard, settings, controls,
the leaderboard, its word lists, the daily reward, the reminder banner, the exit panel) and of
the game (pause, its settings and controls, the debug overlay), each at 800x480, 1280x720,
2560x1080 and the narrow 640x960.

Usage:  python3 tools/look.py OUT_DIR [--exe build/release/quarterturn] [--only NAME,...]
        [--sizes 800x480,1280x720] [--list]

The runs are headless (software renderer, dummy audio) and use a fresh data folder each, so the
pictures are the same on every machine. A contact sheet of each moment at every size is written
as OUT_DIR/sheet_<moment>.png when Pillow is installed.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "scenarios"))
import run_scenario  # noqa: E402

SIZES = ["800x480", "1280x720", "2560x1080", "640x960"]


def tap(frame, x, y):
    return [{"frame": frame, "type": "touch_down", "x": x, "y": y},
            {"frame": frame + 2, "type": "touch_up"}]


def key(frame, name, hold=2):
    return [{"frame": frame, "type": "key_down", "key": name},
            {"frame": frame + hold, "type": "key_up", "key": name}]


def pad(frame, button):
    return [{"frame": frame, "type": "pad_down", "pad": 0, "button": button},
            {"frame": frame + 2, "type": "pad_up", "pad": 0, "button": button}]


def pads(*steps):
    """Pad presses as (frame, button) pairs: the menus are walked with the pad, so that the
    same presses reach the same screens at every window size."""
    return [e for frame, b in steps for e in pad(frame, b)]


PLACE = tap(30, 0.5, 0.5)
# Level 1: out of the cradle along the well's hall, then up through the flooded well.
LEVEL_1_RUN = PLACE + key(60, "Left") + key(64, "R") + key(160, "R")
SAWS = ["--scene", "../../tests/fixtures/flock/game_with_saws", "--rng-seed", "7"]

# name: (arguments, replay events, {frame: picture name})
MOMENTS = {
    "title": ([], [], {40: "title"}),
    # With the pad, as the menu's buttons sit elsewhere on a tall screen.
    "level_list": ([], pads((40, "DpadDown"), (52, "DpadRight"), (64, "A")), {110: "level_list"}),
    "free_play": (["--free", "--rng-seed", "11"], PLACE + key(70, "Right", 30),
                  {20: "free_start", 60: "free_spawn", 90: "free_walk"}),
    "turn": (["--free", "--rng-seed", "11"],
             PLACE + key(70, "Left", 12) + key(110, "R"),
             {120: "turn_mid", 290: "turned"}),
    "death": (SAWS, tap(30, 0.5, 0.5) + tap(170, 0.5, 0.444) + tap(380, 0.92, 0.08),
              {100: "death_moment", 160: "continue_panel", 250: "ad", 450: "grace",
               580: "final_death", 680: "game_over"}),
    "pause": (["--free", "--rng-seed", "11"], PLACE + key(60, "Escape"), {90: "pause"}),
    "dizzy": (["--level", "1", "--rng-seed", "5"],
              PLACE + key(40, "Left") + key(50, "R") + key(56, "R") + key(62, "R")
              + key(66, "Right") + key(72, "R") + key(90, "R"), {130: "dizzy"}),
    "level_complete": (["--level", "1"], LEVEL_1_RUN, {790: "level_complete"}),
}

# The menus' screens, walked with the pad from the title menu. A fourth entry sets up the data
# folder: "prefs", "files" (JSON files by name) and "save" (the savetool's form).
def profile(coins):
    designs = [{"_name": n, "_spriteIndex": 0, "_effectIndex": 0}
               for n in ("Kuro", "Hana", "Jin", "Mika", "Sora", "Taro", "Yuki", "Ren", "Aki",
                         "Nori")]
    return {"values": [{"key": "profile_data", "type": "Profile", "value": {
        "_coins": coins, "Score": 0, "HighScore": 0,
        "_unlockedCostumes": [True] + [False] * 5, "_unlockedEffects": [True] + [False] * 3,
        "bipedDesigns": designs}}]}


NO_FIRST_RUN = {"prefs": {"fsttime": 1}}
RICH = {"prefs": {"fsttime": 1}, "save": profile(40)}
TO_DESIGNER = ((40, "DpadDown"), (52, "DpadDown"), (64, "A"), (96, "A"))
TO_AZURE = TO_DESIGNER + ((128, "DpadDown"), (140, "DpadRight"), (152, "A"))
REMINDER = {"channels": [{"id": "chan_1", "name": "Local Schedule",
                          "description": "Generic notifications", "importance": 3}],
            "scheduled": [{"id": 1, "title": "Daily Reward", "text": "Ready!",
                           "channel": "chan_1", "fireTime": 1000}],
            "banners": [], "nextId": 2}
MOMENTS.update({
    "designs": ([], pads(*TO_DESIGNER[:3]), {90: "designs"}, NO_FIRST_RUN),
    "designer": ([], pads(*TO_DESIGNER, (128, "DpadDown"), (140, "DpadRight"), (152, "DpadUp"),
                          (164, "DpadRight"), (176, "A")),
                 {125: "designer", 205: "designer_effects"}, NO_FIRST_RUN),
    "unlock": ([], pads(*TO_AZURE, (184, "A"), (216, "A")),
               {180: "unlock", 205: "bought", 250: "worn"}, RICH),
    "need_coins": ([], pads(*TO_AZURE, (184, "A")), {215: "need_coins"}, NO_FIRST_RUN),
    "keyboard": ([], pads(*TO_DESIGNER, (128, "DpadDown"), (140, "DpadDown"),
                          (152, "DpadLeft"), (164, "A"), (196, "A"), (208, "DpadRight"),
                          (220, "A")),
                 {192: "keyboard", 240: "keyboard_typed"}, NO_FIRST_RUN),
    "settings": ([], pads((40, "DpadUp"), (52, "DpadLeft"), (64, "A"), (96, "DpadDown"),
                          (108, "DpadLeft"), (120, "DpadDown"), (132, "DpadDown"),
                          (144, "DpadDown"), (156, "DpadDown"), (168, "DpadDown"),
                          (180, "DpadDown"), (192, "A"), (230, "A")),
                 {100: "settings", 225: "controls", 262: "controls_waiting"}, NO_FIRST_RUN),
    "leaderboard": ([], pads((40, "DpadDown"), (52, "DpadDown"), (64, "DpadRight"), (76, "A"),
                             (118, "DpadLeft"), (130, "A")),
                    {112: "leaderboard", 165: "word_lists"}, NO_FIRST_RUN),
    "daily_reward": ([], pads((40, "DpadDown"), (52, "DpadDown"), (64, "DpadRight"),
                              (76, "DpadRight"), (88, "A"), (130, "A")),
                     {125: "daily_reward", 170: "daily_claimed"}, NO_FIRST_RUN),
    "reminder": (["--backend-lockstep"], [], {40: "reminder_banner"},
                 {"prefs": {"fsttime": 1}, "files": {"notifications.json": REMINDER}}),
    "exit_panel": ([], key(40, "Escape"), {70: "exit_panel"}, NO_FIRST_RUN),
    "debug_overlay": (["--free", "--rng-seed", "11"], PLACE + key(60, "F3"),
                      {110: "debug_overlay"}, {}),
    "game_settings": (["--free", "--rng-seed", "11"],
                      PLACE + key(60, "Escape") + key(90, "Down") + key(100, "Right")
                      + key(110, "Return"),
                      {140: "game_settings"}, {}),
})
# The hazards, as their scenario tests play them: every run of tests/scenarios/hazard_*.json
# with its pictures.
for scenario in sorted(os.listdir(os.path.join(ROOT, "tests", "scenarios"))):
    if not (scenario.startswith("hazard_") and scenario.endswith(".json")):
        continue
    with open(os.path.join(ROOT, "tests", "scenarios", scenario)) as f:
        runs = json.load(f)["runs"]
    for i, r in enumerate(runs):
        if r.get("screenshots"):
            MOMENTS["%s_%d" % (scenario[:-5], i + 1)] = (
                r["args"], r["replay"]["events"],
                {frame: pic[:-4] for frame, pic in r["screenshots"]})
for n in (1, 25, 50, 75, 100):
    MOMENTS["level_%d" % n] = (["--level", str(n), "--rng-seed", "3"], PLACE,
                               {100: "level_%d" % n})


def prepare(exe, data, setup, work):
    """Writes the moment's preferences, files and save file into its fresh data folder, as a
    scenario's are."""
    error = run_scenario.fill_data_folder(exe, setup, data, work)
    if error:
        raise SystemExit("look.py: " + error)


def run(exe, name, size, out_dir):
    args, events, shots = MOMENTS[name][:3]
    setup = MOMENTS[name][3] if len(MOMENTS[name]) > 3 else {}
    with tempfile.TemporaryDirectory() as tmp:
        prepare(exe, os.path.join(tmp, "data"), setup, tmp)
        replay = os.path.join(tmp, "replay.json")
        with open(replay, "w") as f:
            json.dump({"events": events}, f)
        cmd = [exe, "--headless", "--window", size, "--data-dir", os.path.join(tmp, "data"),
               "--replay", replay, "--frames", str(max(shots) + 1)]
        pictures = []
        for frame, pic in sorted(shots.items()):
            path = os.path.join(out_dir, "%s_%s.png" % (pic, size))
            cmd += ["--screenshot", "%d:%s" % (frame, path)]
            pictures.append(path)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   SDL_RENDER_DRIVER="software")
        proc = subprocess.run(cmd + args, env=env, capture_output=True, text=True, cwd=ROOT)
        if proc.returncode != 0:
            sys.stderr.write("%s at %s failed (%d):\n%s\n" % (name, size, proc.returncode,
                                                              proc.stderr[-2000:]))
        return pictures


def sheet(out_dir, name, sizes):
    try:
        from PIL import Image
    except ImportError:
        return
    shots = MOMENTS[name][2]
    rows = []
    for _, pic in sorted(shots.items()):
        row = []
        for size in sizes:
            path = os.path.join(out_dir, "%s_%s.png" % (pic, size))
            if os.path.exists(path):
                img = Image.open(path).convert("RGB")
                img.thumbnail((900, 420))
                row.append(img)
        if row:
            rows.append(row)
    if not rows:
        return
    w = max(sum(i.width for i in r) + 10 * (len(r) - 1) for r in rows)
    h = sum(max(i.height for i in r) for r in rows) + 10 * (len(rows) - 1)
    out = Image.new("RGB", (w, h), (40, 40, 40))
    y = 0
    for r in rows:
        x = 0
        for img in r:
            out.paste(img, (x, y))
            x += img.width + 10
        y += max(i.height for i in r) + 10
    out.save(os.path.join(out_dir, "sheet_%s.png" % name))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "release", "quarterturn"))
    ap.add_argument("--only", default="")
    ap.add_argument("--sizes", default=",".join(SIZES))
    ap.add_argument("--list", action="store_true", help="print the moments' names and stop")
    a = ap.parse_args()
    if a.list:
        print("\n".join(MOMENTS))
        return
    names = [n for n in MOMENTS if not a.only or n in a.only.split(",")]
    sizes = a.sizes.split(",")
    os.makedirs(a.out, exist_ok=True)
    exe = os.path.abspath(a.exe)
    total = len(names) * len(sizes)
    start = time.time()
    done = 0
    for name in names:
        for size in sizes:
            run(exe, name, size, os.path.abspath(a.out))
            done += 1
            left = (time.time() - start) / done * (total - done)
            print("[%d/%d] %s %s, about %ds left" % (done, total, name, size, left), flush=True)
        sheet(os.path.abspath(a.out), name, sizes)


if __name__ == "__main__":
    main()
