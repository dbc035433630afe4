#!/usr/bin/env python3
"""Writes assets/scenes/title_menu.json, the title menu scene.

The menu has the run-wide managers (the unlockables catalogue, the application manager with
the default profile, the level manager), a camera and two sky layers in the free-mode theme,
and a canvas: the logo, the coin count, free play, the highest level reached, and the level
list, 100 buttons in a scroll view. The bottom band of the screen is left free for the shop
and designer, the leaderboard and the daily reward.

The output is deterministic; run from anywhere:  python3 tools/gen_title_menu.py
"""
import json
import os

NAVY = [0.12, 0.13, 0.22, 1]
WHITE = [1, 1, 1, 1]
CREAM = [0.99, 0.97, 0.91, 1]
GOLD_BUTTON = [1.0, 0.84, 0.36, 1]
BOLD = "fonts/DejaVuSans-Bold.ttf"
# The display face for titles, numbers and buttons; DejaVu stays for small text.
DISPLAY = "fonts/Quicksand-Bold.ttf"
DISPLAY_MIN_SIZE = 20
# Nine-slice borders of the rounded sprites, in texture pixels (their .png.json files).
SLICED = {"art/ui/button.png": 32, "art/ui/panel.png": 40}

# Free-mode theme (level 0 of assets/settings/levels.json).
CAMERA = [0.72, 0.63, 0.03, 1]
SKY_FRONT = [0.62, 0.54, 0.02, 1]
SKY_BACK = [0.67, 0.59, 0.02, 1]

# The level grid inside the scroll view.
COLUMNS, ROWS = 10, 10
CELL, GAP = 78, 16
VIEW_W, VIEW_H = 960, 440
PAD_TOP = 14


def rect(anchor_min, anchor_max, pivot, pos, size):
    return {"transform": "RectTransform", "anchorMin": anchor_min, "anchorMax": anchor_max,
            "pivot": pivot, "anchoredPosition": pos, "sizeDelta": size}


def centred(pos, size):
    return rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], pos, size)


def stretch(left=0, bottom=0, right=0, top=0):
    return rect([0, 0], [1, 1], [0.5, 0.5], [(left - right) / 2.0, (bottom - top) / 2.0],
                [-(left + right), -(bottom + top)])


def obj(name, transform=None, components=(), children=(), **extra):
    o = {"name": name}
    if transform:
        o.update(transform)
    o.update(extra)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def image(sprite=None, color=WHITE, raycast=True, corner=None, **extra):
    """An image; the rounded button and panel sprites are nine-sliced, `corner` canvas units
    per corner (their border by default)."""
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
        border = SLICED.get(sprite)
        if border:
            c["imageType"] = "Sliced"
            if corner:
                c["pixelsPerUnitMultiplier"] = border / float(corner)
    if not raycast:
        c["raycastTarget"] = False
    c.update(extra)
    return c


def text(value, size, color=NAVY, bold=False, align="MiddleCenter"):
    c = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
         "raycastTarget": False, "horizontalOverflow": "Overflow"}
    if bold:
        c["font"] = DISPLAY if size >= DISPLAY_MIN_SIZE else BOLD
    return c


def button(on_click, colors=None):
    c = {"type": "Button", "onClick": on_click}
    if colors:
        c["colors"] = colors
    return c


def click(target, call, **arg):
    l = {"target": target, "call": call}
    l.update(arg)
    return l


def managers():
    costumes = [("Classic", 0, True), ("Crimson", 25, False), ("Azure", 40, False),
                ("Jade", 60, False), ("Ghost", 90, False), ("Gold", 150, False)]
    effects = [("Puff", 0, True), ("Sparks", 30, False), ("Stars", 50, False),
               ("Confetti", 80, False)]
    costume_files = ["classic", "crimson", "azure", "jade", "ghost", "gold"]
    effect_files = ["puff", "sparks", "stars", "confetti"]
    catalogue = obj("InvestmentManager", components=[{
        "type": "InvestmentManager",
        "_unlockableCustumes": [
            {"_name": n, "_price": p, "_unlocked": u, "_allowGift": not u,
             "_preview": "art/ninja/ninja_%s_preview.png" % f}
            for (n, p, u), f in zip(costumes, costume_files)],
        "_custumeSprites": ["art/ninja/ninja_%s.png" % f for f in costume_files],
        "_unlockableEffects": [
            {"_name": n, "_price": p, "_unlocked": u, "_allowGift": not u,
             "_preview": "art/fx/effect_%s_preview.png" % f}
            for (n, p, u), f in zip(effects, effect_files)],
        "_effects": ["@templates/effects/effect_%s.json" % f for f in effect_files],
    }])
    signal = obj("MenuUISignal", components=[{
        "type": "UISignal",
        "_values": [{"sandboxValue": "CoinCount", "stringFormat": "{0}",
                     "text": "Canvas/Coins/Count"}],
    }])
    names = ["Kuro", "Hana", "Jin", "Mika", "Sora", "Taro", "Yuki", "Ren", "Aki", "Nori"]
    manager = obj("GameManager", components=[{
        "type": "GameManager",
        "_menuUISignal": "MenuUISignal",
        "_defaultProfile": {
            "_coins": 0, "Score": 0, "HighScore": 0,
            "_unlockedCostumes": [u for _, _, u in costumes],
            "_unlockedEffects": [u for _, _, u in effects],
            "bipedDesigns": [{"_name": n, "_spriteIndex": 0, "_effectIndex": 0} for n in names],
        },
    }])
    levels = obj("MyLevelManager", components=[{
        "type": "MyLevelManager",
        "text_level_reached": "Canvas/Menu/PlayReached/Number",
        "scrollbar": "Canvas/LevelsPanel/Window/Scrollbar",
        "levelsGo": "Canvas/LevelsPanel",
    }])
    # The menu's own piece; it keeps playing across the level list and the shop.
    music = obj("Music", components=[{"type": "MusicPlayer", "_pieces": ["music/menu.ogg"]}])
    return [catalogue, signal, manager, levels, music]


def world():
    camera = obj("Main Camera", position=[0, 0, -10], components=[
        {"type": "Camera", "orthographicSize": 5, "backgroundColor": CAMERA, "depth": 0}])
    back = obj("Sky back", position=[0, -2.2, 5], scale=[1.45, 1.45, 1], components=[
        {"type": "SpriteRenderer", "sprite": "art/sky/sky_back.png", "color": SKY_BACK,
         "sortingLayer": "Background", "sortingOrder": 0}])
    front = obj("Sky front", position=[1.5, -2.5, 4], scale=[1.3, 1.3, 1], components=[
        {"type": "SpriteRenderer", "sprite": "art/sky/sky_front.png", "color": SKY_FRONT,
         "sortingLayer": "Background", "sortingOrder": 1}])
    ninja = obj("Ninja", position=[-4.6, -3.25, 0], components=[
        {"type": "SpriteRenderer", "sprite": "art/ninja/ninja_classic.png", "sortingOrder": 10}])
    return [camera, back, front, ninja]


def level_button(n):
    row, col = (n - 1) // COLUMNS, (n - 1) % COLUMNS
    grid_w = COLUMNS * CELL + (COLUMNS - 1) * GAP
    x = (VIEW_W - grid_w) / 2.0 + col * (CELL + GAP)
    y = PAD_TOP + row * (CELL + GAP)
    # The object's name is the number in parentheses and one blank, which the button reads.
    name = "(%d) " % n
    path = "Canvas/LevelsPanel/Window/Scroll View/Content/" + name
    return obj(name, rect([0, 1], [0, 1], [0, 1], [x, -y], [CELL, CELL]),
               components=[
                   image("art/ui/button.png", GOLD_BUTTON, corner=18),
                   button([click(path, "ChooseMyLevel.levelClicked")]),
                   {"type": "ChooseMyLevel", "lockedLook": path + "/Locked"}],
               children=[
                   # First child: the completed mark, a faint star until the level is done.
                   obj("Star", rect([1, 1], [1, 1], [0.5, 0.5], [-14, -14], [30, 30]),
                       components=[image("art/ui/icon_star.png", [0.35, 0.25, 0.0, 0.22],
                                         raycast=False)]),
                   obj("Number", stretch(), components=[text(str(n), 28, NAVY, bold=True)]),
                   obj("Locked", stretch(), active=False, children=[
                       obj("Shade", stretch(), components=[
                           image("art/ui/button.png", [0.12, 0.13, 0.22, 0.55], raycast=False, corner=18)]),
                       obj("Padlock", rect([0, 0], [0, 0], [0.5, 0.5], [18, 18], [28, 28]),
                           components=[image("art/ui/icon_lock.png", WHITE, raycast=False)]),
                   ]),
               ])


def levels_panel():
    content_h = PAD_TOP * 2 + ROWS * CELL + (ROWS - 1) * GAP
    buttons = [level_button(n) for n in range(1, 101)]
    scroll = obj("Scroll View",
                 rect([0.5, 0], [0.5, 0], [0.5, 0], [-14, 36], [VIEW_W, VIEW_H]),
                 components=[
                     image(None, [0.12, 0.13, 0.22, 0.07]),
                     {"type": "RectMask2D"},
                     {"type": "ScrollRect", "content": "Canvas/LevelsPanel/Window/Scroll View/Content",
                      "horizontal": False, "vertical": True, "movementType": "Elastic",
                      "scrollSensitivity": 40,
                      "verticalScrollbar": "Canvas/LevelsPanel/Window/Scrollbar"}],
                 children=[obj("Content", rect([0, 1], [1, 1], [0.5, 1], [0, 0], [0, content_h]),
                               children=buttons)])
    bar = obj("Scrollbar", rect([0.5, 0], [0.5, 0], [0.5, 0], [VIEW_W / 2.0 + 10, 36], [18, VIEW_H]),
              components=[
                  image("art/ui/button.png", [0.12, 0.13, 0.22, 0.18], corner=9),
                  {"type": "Scrollbar", "direction": "BottomToTop", "value": 1, "size": 0.45,
                   "handleRect": "Canvas/LevelsPanel/Window/Scrollbar/Sliding Area/Handle",
                   "targetGraphic": "Canvas/LevelsPanel/Window/Scrollbar/Sliding Area/Handle"}],
              children=[obj("Sliding Area", stretch(2, 2, 2, 2), children=[
                  obj("Handle", stretch(), components=[image("art/ui/button.png", NAVY, corner=7)])])])
    close = obj("Close", rect([1, 1], [1, 1], [0.5, 0.5], [-44, -44], [64, 64]),
                components=[image("art/ui/button_round.png", NAVY),
                            button([click("Canvas/LevelsPanel", "GameObject.SetActive",
                                          bool=False)])],
                children=[obj("Icon", stretch(14, 14, 14, 14),
                              components=[image("art/ui/icon_close.png", WHITE, raycast=False)])])
    title = obj("Title", rect([0, 1], [1, 1], [0.5, 1], [0, -22], [0, 50]),
                components=[text("Choose a level", 34, NAVY, bold=True)])
    hint = obj("Hint", rect([0, 1], [1, 1], [0.5, 1], [0, -68], [0, 24]),
               components=[text("Stars mark the levels you have finished", 18,
                                [0.12, 0.13, 0.22, 0.7])])
    window = obj("Window", centred([0, -8], [1040, 620]),
                 components=[image("art/ui/panel.png", CREAM)],
                 children=[title, hint, scroll, bar, close])
    # The shade catches clicks so that nothing behind the open list reacts.
    return obj("LevelsPanel", stretch(), components=[image(None, [0.05, 0.05, 0.1, 0.6])],
               children=[window])


def menu():
    free = obj("FreePlay", centred([0, 22], [420, 104]),
               components=[image("art/ui/button.png", NAVY),
                           button([click("GameManager", "GameManager.StartFreeGame")])],
               children=[
                   obj("Icon", rect([0, 0.5], [0, 0.5], [0.5, 0.5], [66, 0], [56, 56]),
                       components=[image("art/ui/icon_play.png", GOLD_BUTTON, raycast=False)]),
                   obj("Label", stretch(80, 0, 0, 0),
                       components=[text("Free play", 42, WHITE, bold=True)])])
    reached = obj("PlayReached", centred([-108, -104], [204, 112]),
                  components=[image("art/ui/button.png", WHITE),
                              button([click("MyLevelManager", "MyLevelManager.levelClaimClicked")])],
                  children=[
                      obj("Caption", rect([0, 1], [1, 1], [0.5, 1], [0, -10], [0, 26]),
                          components=[text("Play level", 22, NAVY, bold=True)]),
                      obj("Number", stretch(0, 6, 0, 30),
                          components=[text("1", 48, NAVY, bold=True)])])
    levels = obj("Levels", centred([108, -104], [204, 112]),
                 components=[image("art/ui/button.png", WHITE),
                             button([click("Canvas/LevelsPanel", "GameObject.SetActive",
                                           bool=True)])],
                 children=[
                     obj("Caption", rect([0, 1], [1, 1], [0.5, 1], [0, -10], [0, 26]),
                         components=[text("All levels", 22, NAVY, bold=True)]),
                     obj("Icon", stretch(62, 16, 62, 36),
                         components=[image("art/ui/icon_star.png", GOLD_BUTTON, raycast=False,
                                           preserveAspect=True)])])
    return obj("Menu", stretch(), comment=(
        "The band below the buttons is kept free for the shop and designer, the leaderboard "
        "and the daily reward."), children=[free, reached, levels])


def canvas():
    logo = obj("Logo", rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -34], [765, 170]),
               components=[image("art/title_logo.png", WHITE, raycast=False)])
    coins = obj("Coins", rect([1, 1], [1, 1], [1, 1], [-26, -26], [176, 64]),
                components=[image("art/ui/button.png", [0.12, 0.13, 0.22, 0.78], raycast=False, corner=22)],
                children=[
                    obj("Icon", rect([0, 0.5], [0, 0.5], [0.5, 0.5], [34, 0], [46, 46]),
                        components=[image("art/ui/icon_coin.png", WHITE, raycast=False)]),
                    obj("Count", stretch(64, 0, 18, 0),
                        components=[text("0", 32, WHITE, bold=True, align="MiddleRight")])])
    return obj("Canvas", rect([0, 0], [0, 0], [0, 0], [0, 0], [1280, 720]),
               components=[{"type": "Canvas", "referenceResolution": [1280, 720],
                            "matchWidthOrHeight": 0.5}],
               children=[logo, coins, menu(), levels_panel()])


def pretty(value, indent=0, width=100):
    """JSON with short values on one line and longer ones broken up, one item a line; each
    level button is one line."""
    flat = json.dumps(value, separators=(", ", ": "))
    button = isinstance(value, dict) and str(value.get("name", "")).startswith("(")
    if len(flat) <= width or button or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 1)
    if isinstance(value, dict):
        items = ["%s%s: %s" % (pad, json.dumps(k), pretty(v, indent + 1, width).lstrip())
                 for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + pretty(v, indent + 1, width) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def main():
    objects = managers() + world() + [obj("EventSystem", components=[{"type": "EventSystem"}]),
                                      canvas()]
    doc = {"comment": "Written by tools/gen_title_menu.py; edit the script, not this file.",
           "objects": objects}
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "assets", "scenes", "title_menu.json")
    with open(path, "w") as f:
        f.write(pretty(doc) + "\n")
    print("wrote", path)


if __name__ == "__main__":
    main()
