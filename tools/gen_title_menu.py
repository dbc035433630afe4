#!/usr/bin/env python3
"""Writes assets/scenes/title_menu.json, the title menu scene.

The menu has the run-wide managers (the unlockables catalogue, the application manager with
the default profile, the level manager), a camera and two sky layers in the free-mode theme,
the back key's exit listener and the menu sounds, and a canvas: the logo, the coin count, free
play, the highest level reached, the band of meta-game tiles (the ninja's designer and shop,
and the online screens' tiles from online_band_tiles()), settings and quit at the top left,
and the screens they open (the level list, the designer, settings, controls, the online
screens from online_screens(), the exit confirmation). The focus ring has its own canvas on
top. Shared parts (the standard screen, widgets, the settings screen) are in menu_parts.py.

The output is deterministic; run from anywhere:  python3 tools/gen_title_menu.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_parts import (BOLD, BUTTON, CREAM, GOLD, NAVY, NAVY_SOFT, PANEL, ROUND, SHADE, TINT,  # noqa
                        WHITE, anim, animations, button, centred, click, controls_screen, debug_overlay,
                        focus_ring_canvas, image, label_button, obj, pop_in, pulse, rect,
                        round_button, scale_track, screen, settings_screen, show, stretch, text,
                        ui_sounds)
import menu_parts  # noqa: E402

GOLD_BUTTON = GOLD

# Free-mode theme (level 0 of assets/settings/levels.json).
CAMERA = [0.72, 0.63, 0.03, 1]
SKY_FRONT = [0.62, 0.54, 0.02, 1]
SKY_BACK = [0.67, 0.59, 0.02, 1]

# The level grid inside the scroll view.
COLUMNS, ROWS = 10, 10
CELL, GAP = 78, 16
VIEW_W, VIEW_H = 960, 440
PAD_TOP = 14

# The band of tiles under the play buttons: one tile per meta-game screen, centred as a row.
TILE_W, TILE_H, TILE_GAP = 132, 100, 12
BAND_Y = -236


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


def menu_services():
    """The back key's exit confirmation, the menu's splash and the buttons' sounds."""
    exit_listener = obj("ExitListener", components=[
        {"type": "ExitListener", "ExitPanel": "Canvas/ExitPanel"}])
    splash = obj("MenuSound", components=[
        {"type": "MySoundUi", "splashSound": "MenuSound"},
        {"type": "AudioSource", "clip": "sounds/menu_splash.wav", "volume": 0.8,
         "playOnAwake": False}])
    return [exit_listener, splash, ui_sounds(), debug_overlay()]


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
        {"type": "SpriteRenderer", "sprite": "art/ninja/ninja_classic.png", "sortingOrder": 10},
        {"type": "UIDesignPreview"}])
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
                       # In the corner a finished level's star takes, clear of the number.
                       obj("Padlock", rect([1, 1], [1, 1], [0.5, 0.5], [-15, -15], [22, 22]),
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
                 components=[image("art/ui/panel.png", CREAM), animations(pop_in())],
                 children=[title, hint, scroll, bar, close])
    # The shade catches clicks so that nothing behind the open list reacts.
    return obj("LevelsPanel", stretch(), components=[
        image(None, SHADE),
        {"type": "FocusScope", "onBack": [show("Canvas/LevelsPanel", False)]}],
        children=[window])


def band_tile(name, caption, icon, on_click, icon_color=GOLD_BUTTON, icon_components=()):
    """A tile of the band: an icon over a caption. `icon_components` go on the icon (a
    preview that follows the player's choice)."""
    return obj(name, centred([0, 0], [TILE_W, TILE_H]),
               components=[image(BUTTON, WHITE), button(on_click, TINT)],
               children=[
                   obj("Icon", stretch(36, 34, 36, 12),
                       components=[image(icon, icon_color, raycast=False, preserveAspect=True)]
                       + list(icon_components)),
                   obj("Caption", rect([0, 0], [1, 0], [0.5, 0], [0, 8], [0, 26]),
                       components=[text(caption, 19, NAVY, bold=True)])])


def my_band_tiles():
    """The tiles this menu itself puts into the band: the ninja's designer and shop, whose
    icon shows the costume the ninja wears."""
    tile = band_tile("Ninja", "Ninja", "art/ninja/ninja_classic.png",
                     [show("Canvas/Designs", True)], icon_color=WHITE,
                     icon_components=[{"type": "UIDesignPreview"}])
    # The ninja's sprite has air around it: it gets more room than the line icons.
    tile["children"][0].update(stretch(28, 30, 28, 4))
    return [tile]


def online_band_tiles():
    """The tiles of the online screens (leaderboard, daily reward), each a band_tile(...)
    that opens its screen, in the order they stand in the band."""
    tiles = [
        band_tile("LeaderboardTile", "Leaderboard", "art/ui/icon_trophy.png",
                  [show("Canvas/Leaderboard"),
                   click("Canvas/Leaderboard", "Leaderboard.showLeaderboard")]),
        band_tile("DailyRewardTile", "Daily reward", "art/ui/icon_gift.png",
                  [show("Canvas/DailyReward"),
                   click("Canvas/DailyReward", "DailyRewardScreen.Refresh")])]
    # Two words to a tile: a size smaller than the band's captions keeps them inside it.
    for t in tiles:
        t["children"][1]["components"][0]["fontSize"] = 17
    # A dot on the daily reward's tile while today's reward waits.
    daily = tiles[1]
    daily["children"].append(obj("Badge", rect([1, 1], [1, 1], [0.5, 0.5], [-12, -12], [30, 30]),
                                 active=False,
                                 components=[image(ROUND, [0.9, 0.25, 0.2, 1], raycast=False)],
                                 children=[obj("Mark", stretch(), components=[
                                     text("!", 20, WHITE, bold=True)])]))
    daily["components"].append({"type": "DailyRewardBadge",
                                "_mark": "Canvas/Menu/Band/DailyRewardTile/Badge"})
    return tiles


def online_screens():
    """The online screens, each a full-screen object under the canvas (menu_parts.screen gives
    the standard look and keyboard / gamepad focus), opened by their band tiles. The reminder
    banner comes first: it shows for a few seconds at the menu's start, under any screen."""
    return [reminder_banner(), leaderboard_screen(), word_lists_screen(), daily_reward_screen()]


# --- The online screens: the leaderboard, the word lists of user names, the daily reward and
# the reminder banner.

SILVER = [0.80, 0.83, 0.88, 1]
BRONZE = [0.86, 0.56, 0.32, 1]
MEDAL_GOLD = [1.0, 0.80, 0.20, 1]


def board_row(n, y):
    medal = [MEDAL_GOLD, SILVER, BRONZE][n - 1]
    return obj("Row%d" % n, centred([0, y], [720, 62]),
               components=[image(BUTTON, WHITE, raycast=False, corner=20)],
               children=[
                   obj("Medal", rect([0, 0.5], [0, 0.5], [0.5, 0.5], [40, 0], [46, 46]),
                       components=[image(ROUND, medal, raycast=False)],
                       children=[obj("Number", stretch(), components=[
                           text(str(n), 24, NAVY, bold=True)])]),
                   obj("Name", stretch(80, 0, 300, 0),
                       components=[text("—", 26, NAVY, bold=True, align="MiddleLeft")]),
                   obj("Country", rect([1, 0.5], [1, 0.5], [0.5, 0.5], [-230, 0], [70, 34]),
                       children=[obj("Code", stretch(), components=[
                           text("", 20, NAVY_SOFT, bold=True)])]),
                   obj("Score", stretch(520, 0, 24, 0),
                       components=[text("", 28, NAVY, bold=True, align="MiddleRight")])])


def leaderboard_screen():
    path = "Canvas/Leaderboard"
    win = path + "/Window/"
    rows = [board_row(n, 178 - 72 * (n - 1)) for n in (1, 2, 3)]
    # Flush with the row it names.
    caption = obj("YouCaption", centred([-296, -56], [128, 26]),
                  components=[text("You", 20, NAVY_SOFT, bold=True, align="MiddleLeft")])
    me = obj("Me", centred([0, -98], [720, 70]),
             components=[image(BUTTON, NAVY, raycast=False, corner=22)],
             children=[
                 obj("Rank", rect([0, 0.5], [0, 0.5], [0.5, 0.5], [46, 0], [80, 46]),
                     components=[text("—", 26, GOLD, bold=True)]),
                 obj("Name", stretch(92, 0, 300, 0),
                     components=[text("", 26, WHITE, bold=True, align="MiddleLeft")]),
                 obj("Country", rect([1, 0.5], [1, 0.5], [0.5, 0.5], [-230, 0], [70, 34]),
                     children=[obj("Code", stretch(), components=[
                         text("", 20, [1, 1, 1, 0.75], bold=True)])]),
                 obj("Score", stretch(520, 0, 24, 0),
                     components=[text("0", 28, WHITE, bold=True, align="MiddleRight")])])
    hint = obj("Hint", centred([0, -160], [720, 26]),
               components=[text("Opening the board sends your best score", 18, NAVY_SOFT)])
    actions = [
        label_button("NewName", win + "NewName", "New name", [-250, -226], [220, 64],
                     [click(path, "Leaderboard.getNewUsername")], font=22,
                     icon="art/ui/icon_dice.png"),
        label_button("WordLists", win + "WordLists", "Word lists", [0, -226], [220, 64],
                     [show("Canvas/WordLists")], color=WHITE, label_color=NAVY, font=22,
                     icon="art/ui/icon_star.png"),
        label_button("Refresh", win + "Refresh", "Refresh", [250, -226], [220, 64],
                     [click(path, "Leaderboard.showLeaderboard")], font=22,
                     icon="art/ui/icon_restart.png")]
    s = screen("Leaderboard", path, "Leaderboard", [860, 600],
               rows + [caption, me, hint] + actions, first="Refresh")
    row = lambda n, part: win + "Row%d/%s" % (n, part)
    s["components"].append({
        "type": "Leaderboard",
        "name_1_text": row(1, "Name"), "name_2_text": row(2, "Name"), "name_3_text": row(3, "Name"),
        "score_1_text": row(1, "Score"), "score_2_text": row(2, "Score"),
        "score_3_text": row(3, "Score"),
        "country_1_text": row(1, "Country/Code"), "country_2_text": row(2, "Country/Code"),
        "country_3_text": row(3, "Country/Code"),
        "my_country_text": win + "Me/Country/Code", "my_name_text": win + "Me/Name",
        "my_rank_text": win + "Me/Rank", "my_score_text": win + "Me/Score"})
    return s


def word_list(name, x, caption, which):
    base = "Canvas/WordLists/Window/%s/" % name
    view = obj("View", rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 0], [280, 300]),
               components=[image(None, [0.12, 0.13, 0.22, 0.07]), {"type": "RectMask2D"},
                           {"type": "ScrollRect", "content": base + "View/Content",
                            "horizontal": False, "vertical": True, "movementType": "Elastic",
                            "scrollSensitivity": 40}],
               children=[obj("Content", rect([0, 1], [1, 1], [0.5, 1], [0, 0], [0, 3000]),
                             components=[
                                 {"type": "RandomNameList", "_names": "Names", "_list": which,
                                  "_text": base + "View/Content/Words",
                                  "_content": base + "View/Content", "_lineHeight": 30,
                                  "_scroll": base + "View",
                                  "_current": "Canvas/WordLists/Window/Current"}],
                             children=[obj("Words", stretch(0, 12, 0, 12), components=[
                                 dict(text("", 22, NAVY, align="UpperCenter"),
                                      lineSpacing=1.0, richText=True)])])])
    head = obj("Caption", rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 304], [280, 30]),
               components=[text(caption, 22, NAVY_SOFT, bold=True)])
    return obj(name, centred([x, -40], [280, 340]), children=[view, head])


def word_lists_screen():
    path = "Canvas/WordLists"
    hint = obj("Hint", rect([0, 1], [1, 1], [0.5, 1], [0, -72], [0, 26]),
               components=[text("Every name is one word from each list, picked at random", 18,
                                NAVY_SOFT)])
    current = obj("Current", rect([0, 1], [1, 1], [0.5, 1], [0, -106], [0, 44]),
                  components=[text("", 34, NAVY, bold=True)])
    reroll = label_button("NewName", path + "/Window/NewName", "New name", [0, -248], [240, 60],
                          [click("Canvas/Leaderboard", "Leaderboard.getNewUsername")], font=22,
                          icon="art/ui/icon_dice.png")
    return screen("WordLists", path, "Where names come from", [700, 600],
                  [hint, current, word_list("First", -150, "First words", 1),
                   word_list("Second", 150, "Second words", 2), reroll], first="NewName")


def day_cell(i):
    x = (i - 3) * 128
    last = i == 6
    return obj("Day%d" % (i + 1), centred([x, 44], [116, 156]), children=[
        obj("Today", stretch(-7, -7, -7, -7), active=False,
            components=[image(BUTTON, MEDAL_GOLD, raycast=False, corner=26)]),
        obj("Card", stretch(), components=[
            image(BUTTON, GOLD if last else WHITE, raycast=False, corner=22)]),
        obj("Caption", rect([0, 1], [1, 1], [0.5, 1], [0, -10], [0, 24]),
            components=[text("Day %d" % (i + 1), 18, NAVY_SOFT, bold=True)]),
        obj("Coin", centred([0, 8], [56 if last else 46] * 2),
            components=[image("art/ui/icon_coin.png", WHITE, raycast=False)]),
        obj("Amount", rect([0, 0], [1, 0], [0.5, 0], [0, 14], [0, 30]),
            components=[text("", 24, NAVY, bold=True)]),
        obj("Claimed", stretch(), active=False, children=[
            obj("Shade", stretch(), components=[
                image(BUTTON, [0.12, 0.13, 0.22, 0.62], raycast=False, corner=22)]),
            obj("Check", centred([0, 4], [56, 56]),
                components=[image("art/ui/icon_check.png", WHITE, raycast=False)])])])


def daily_reward_screen():
    path = "Canvas/DailyReward"
    win = path + "/Window/"
    cells = [day_cell(i) for i in range(7)]
    status = obj("Status", centred([0, -74], [900, 34]),
                 components=[text("", 26, NAVY, bold=True)])
    streak = obj("Streak", centred([0, -110], [900, 26]),
                 components=[text("", 20, NAVY_SOFT)])
    claim = label_button("Claim", win + "Claim", "Claim", [0, -178], [280, 76],
                         [click(path, "DailyRewardScreen.Claim")], font=30,
                         icon="art/ui/icon_gift.png")
    s = screen("DailyReward", path, "Daily reward", [980, 500], cells + [status, streak, claim],
               first="Claim")
    s["components"].append({
        "type": "DailyRewardScreen",
        "_dayCells": [win + "Day%d" % (i + 1) for i in range(7)],
        "_status": win + "Status", "_streakText": win + "Streak",
        "_claimButton": win + "Claim", "_claimLabel": win + "Claim/Label"})
    return s


def reminder_banner():
    return obj("Banner", rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -188], [640, 70]), active=False,
               components=[image(BUTTON, NAVY, raycast=False, corner=26)],
               children=[
                   obj("Icon", rect([0, 0.5], [0, 0.5], [0.5, 0.5], [46, 0], [46, 46]),
                       components=[image("art/ui/icon_gift.png", GOLD, raycast=False)]),
                   obj("Title", stretch(86, 34, 90, 8),
                       components=[text("", 24, WHITE, bold=True, align="MiddleLeft")]),
                   obj("Text", stretch(86, 8, 90, 36),
                       components=[text("", 20, [1, 1, 1, 0.8], align="MiddleLeft")]),
                   round_button("Open", "art/ui/icon_next.png", [-46, 0], 56,
                                [show("Canvas/DailyReward"),
                                 click("Canvas/DailyReward", "DailyRewardScreen.Refresh"),
                                 click("Reminders", "ReminderBanner.Close")],
                                color=GOLD, icon_color=NAVY, anchor=(1, 0.5))])


def online_managers():
    """The objects behind the online screens: the user-name lists, the reminder manager (its
    claims play the menu's splash) and the banner's keeper (always active, unlike the banner)."""
    return [
        obj("Names", components=[{"type": "RandomNameTest"}]),
        obj("NotificationManager", components=[
            {"type": "NotificationManager", "_menuSound": "MenuSound"}]),
        obj("Reminders", components=[
            {"type": "ReminderBanner", "_panel": "Canvas/Banner", "_title": "Canvas/Banner/Title",
             "_text": "Canvas/Banner/Text", "_showSec": 8}]),
    ]


def band():
    """The row of meta-game tiles below the play buttons, centred, each popping in a little
    after the one before it."""
    tiles = my_band_tiles() + online_band_tiles()
    width = len(tiles) * TILE_W + max(0, len(tiles) - 1) * TILE_GAP
    for i, t in enumerate(tiles):
        t["anchoredPosition"] = [-width / 2.0 + TILE_W / 2.0 + i * (TILE_W + TILE_GAP), 0]
        t.setdefault("components", []).append(animations(pop_in(0.22 + 0.05 * i, start=0)))
    return obj("Band", centred([0, BAND_Y], [max(width, 1), TILE_H]), children=tiles)


def corner():
    """Settings and quit, small and round at the top left."""
    return [
        round_button("Settings", "art/ui/icon_settings.png", [52, -58], 64,
                     [show("Canvas/Settings", True)], anchor=(0, 1)),
        round_button("Quit", "art/ui/icon_quit.png", [128, -58], 64,
                     [show("Canvas/ExitPanel", True)], anchor=(0, 1))]


def menu():
    free = obj("FreePlay", centred([0, 22], [420, 104]),
               components=[image(BUTTON, NAVY),
                           button([click("GameManager", "GameManager.StartFreeGame")], TINT),
                           animations(pop_in(0.05, start=0))],
               children=[
                   obj("Icon", rect([0, 0.5], [0, 0.5], [0.5, 0.5], [66, 0], [56, 56]),
                       components=[image("art/ui/icon_play.png", GOLD_BUTTON, raycast=False)]),
                   obj("Label", stretch(80, 0, 0, 0),
                       components=[text("Free play", 42, WHITE, bold=True)])])
    reached = obj("PlayReached", centred([-108, -104], [204, 112]),
                  components=[image(BUTTON, WHITE),
                              button([click("MyLevelManager", "MyLevelManager.levelClaimClicked")],
                                     TINT),
                              animations(pop_in(0.12, start=0))],
                  children=[
                      obj("Caption", rect([0, 1], [1, 1], [0.5, 1], [0, -10], [0, 26]),
                          components=[text("Play level", 22, NAVY, bold=True)]),
                      obj("Number", stretch(0, 6, 0, 30),
                          components=[text("1", 48, NAVY, bold=True)])])
    levels = obj("Levels", centred([108, -104], [204, 112]),
                 components=[image(BUTTON, WHITE),
                             button([show("Canvas/LevelsPanel", True)], TINT),
                             animations(pop_in(0.16, start=0))],
                 children=[
                     obj("Caption", rect([0, 1], [1, 1], [0.5, 1], [0, -10], [0, 26]),
                         components=[text("All levels", 22, NAVY, bold=True)]),
                     obj("Icon", stretch(62, 16, 62, 36),
                         components=[image("art/ui/icon_star.png", GOLD_BUTTON, raycast=False,
                                           preserveAspect=True)])])
    return obj("Menu", stretch(), comment=(
        "The title menu's own focus scope: keys and pads move among these buttons while no "
        "screen is open. The band holds one tile per meta-game screen."),
        components=[{"type": "FocusScope", "firstSelected": "Canvas/Menu/FreePlay"}],
        children=[free, reached, levels, band()] + corner())



# ---- The shop and designer -----------------------------------------------------------------

DESIGN_ITEM = "templates/ui/design_item.json"
UNLOCKABLE_ITEM = "templates/ui/unlockable_item.json"
ITEM_W, ITEM_H = 100, 158


def design_item_template():
    """The design list's entry: a card with the ninja in its costume and its name."""
    return obj("DesignItem", rect([0, 0.5], [0, 0.5], [0, 0.5], [0, 0], [260, 280]),
               components=[image(None, [0, 0, 0, 0]),
                           button([click(".", "UIListItem.CallbackClick")], TINT,
                                  targetGraphic="Card"),
                           {"type": "UIListItemBipedDesign", "_image": "Card/Costume",
                            "_text": "Card/Name"}],
               children=[obj("Card", stretch(10, 0, 10, 0),
                             components=[image(BUTTON, WHITE, raycast=False)],
                             children=[
                                 obj("Glow", centred([0, 36], [170, 170]),
                                     components=[image(ROUND, [1.0, 0.84, 0.36, 0.35],
                                                       raycast=False)]),
                                 obj("Costume", centred([0, 40], [150, 172]),
                                     components=[image("art/ninja/ninja_classic.png", WHITE,
                                                       raycast=False, preserveAspect=True)]),
                                 obj("Name", centred([0, -80], [230, 40]),
                                     components=[text("", 30, NAVY, bold=True)]),
                                 obj("Hint", centred([0, -114], [230, 24]),
                                     components=[text("Change the look", 16, NAVY_SOFT)])])])


def unlockable_item_template():
    """An entry of the costume and effect lists: the preview, the name (or "Use Coins" and the
    price while locked) and a mark on the one the ninja wears."""
    return obj("UnlockableItem", rect([0, 0.5], [0, 0.5], [0, 0.5], [0, 0], [ITEM_W, ITEM_H]),
               components=[image(None, [0, 0, 0, 0]),
                           button([click(".", "UIListItem.CallbackClick")], TINT,
                                  targetGraphic="Card"),
                           {"type": "UIListItemUnlockable", "_image": "Card/Preview",
                            "_text": "Card/Caption", "_priceText": "Card/Locked/Price",
                            "_lockedLook": "Card/Locked", "_wornMark": "Card/Worn",
                            "_unlockedTextColor": NAVY,
                            "_lockedTextColor": [0.62, 0.44, 0.05, 1]}],
               children=[obj("Card", stretch(5, 0, 5, 0),
                             components=[image(BUTTON, WHITE, raycast=False, corner=18)],
                             children=[
                                 obj("Preview", centred([0, 22], [88, 88]),
                                     components=[image(None, WHITE, raycast=False,
                                                       preserveAspect=True)]),
                                 # "Use Coins" in bold must fit the card.
                                 obj("Caption", centred([0, -38], [88, 24]),
                                     components=[text("", 15, NAVY, bold=True)]),
                                 obj("Locked", centred([0, -62], [100, 24]), children=[
                                     obj("Coin", centred([-18, 0], [22, 22]),
                                         components=[image("art/ui/icon_coin.png", WHITE,
                                                           raycast=False)]),
                                     obj("Price", rect([0.5, 0.5], [0.5, 0.5], [0, 0.5], [-4, 0],
                                                       [50, 24]),
                                         components=[text("0", 18, NAVY, bold=True,
                                                          align="MiddleLeft")])]),
                                 obj("Worn", rect([1, 1], [1, 1], [0.5, 0.5], [-12, -12],
                                                  [32, 32]), active=False,
                                     components=[image(ROUND, [0.24, 0.68, 0.36, 1],
                                                       raycast=False)],
                                     children=[obj("Check", stretch(7, 7, 7, 7),
                                                   components=[image("art/ui/icon_check.png",
                                                                     WHITE, raycast=False)])])])])


def write_template(rel, root_obj):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "assets", rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(pretty(dict(root_obj, comment="Written by tools/gen_title_menu.py.")) + "\n")
    print("wrote", path)


def designs_screen():
    path = "Canvas/Designs"
    kids = [obj("List", centred([0, -12], [0, 280]), components=[
        {"type": "UIListNinjaDesign", "_direction": "Horizontal",
         "_listItemBipedDesignTemplate": "@" + DESIGN_ITEM,
         "_uIBipedDesigner": "Canvas/Designer"}])]
    return screen("Designs", path, "Your ninja", [560, 420], kids)


def designer_screen():
    path = "Canvas/Designer"
    win = path + "/Window"
    back = [click(path, "UIBipedDesigner.Back"), show(win + "/EffectPanel", False)]

    def panel(name, header, kind, hint, active):
        panel_path = win + "/" + name
        # Right of the stage, with a gap before the first card.
        return obj(name, centred([162, -6], [660, 330]), active=active, children=[
            obj("Header", rect([0, 1], [1, 1], [0.5, 1], [0, 0], [0, 30]),
                components=[text(header.upper(), 17, NAVY_SOFT, bold=True)]),
            obj("List", centred([0, 10], [0, ITEM_H]), components=[
                {"type": "UIListUnlockable", "_direction": "Horizontal",
                 "_screenContainer": panel_path, "_uIUnlockScreen": "Canvas/Unlock",
                 "_unlockableType": kind, "_uIListItemUnlockableTemplate": "@" + UNLOCKABLE_ITEM,
                 "_uIBipedDesigner": path}]),
            obj("Hint", rect([0, 0], [1, 0], [0.5, 0], [0, 24], [0, 26]),
                components=[text(hint, 18, NAVY_SOFT)])])

    stage = obj("Stage", centred([-300, 52], [300, 330]),
                components=[image(PANEL, [0.12, 0.13, 0.22, 0.07], raycast=False, corner=30)],
                children=[
                    obj("Glow", centred([0, 20], [220, 220]),
                        components=[image(ROUND, [1.0, 0.84, 0.36, 0.3], raycast=False)]),
                    obj("Costume", centred([0, 24], [190, 218]),
                        components=[image("art/ninja/ninja_classic.png", WHITE, raycast=False,
                                          preserveAspect=True)]),
                    obj("EffectBadge", centred([104, -122], [86, 86]),
                        components=[image(ROUND, WHITE, raycast=False)],
                        children=[obj("Effect", stretch(6, 6, 6, 6),
                                      components=[image("art/fx/effect_puff_preview.png", WHITE,
                                                        raycast=False, preserveAspect=True)])])])
    name_field = obj("Name", centred([-330, -196], [240, 60]),
                     components=[image(BUTTON, WHITE, corner=20),
                                 {"type": "InputField", "textComponent": win + "/Name/Text",
                                  "placeholder": win + "/Name/Placeholder",
                                  "characterLimit": 12, "colors": TINT,
                                  "caretColor": NAVY}],
                     children=[obj("Text", stretch(18, 0, 18, 0),
                                   components=[text("", 26, NAVY, bold=True,
                                                    align="MiddleLeft")]),
                               obj("Placeholder", stretch(18, 0, 18, 0),
                                   components=[text("Name your ninja", 22, NAVY_SOFT,
                                                    align="MiddleLeft")])])
    kids = [stage,
            obj("NameLabel", rect([0.5, 0.5], [0.5, 0.5], [0, 0.5], [-450, -150], [240, 26]),
                components=[text("NAME", 17, NAVY_SOFT, bold=True, align="MiddleLeft")]),
            name_field,
            round_button("Keyboard", "art/ui/icon_keyboard.png", [-166, -196], 60,
                         [show("Canvas/Keyboard", True)]),
            label_button("CostumesTab", win + "/CostumesTab", "Costumes", [47, 200], [220, 58],
                         [show(win + "/CostumePanel", True), show(win + "/EffectPanel", False)],
                         icon="art/ui/icon_costume.png", font=22),
            label_button("EffectsTab", win + "/EffectsTab", "Effects", [277, 200], [220, 58],
                         [show(win + "/EffectPanel", True), show(win + "/CostumePanel", False)],
                         icon="art/ui/icon_effect.png", font=22),
            panel("CostumePanel", "Costumes", "Costume",
                  "Pick a costume to wear it. Locked ones cost coins.", False),
            panel("EffectPanel", "Death effects", "Effect",
                  "The puff your ninja leaves when it dies.", False),
            label_button("Done", win + "/Done", "Done", [162, -230], [240, 64], back,
                         color=[0.24, 0.68, 0.36, 1], icon="art/ui/icon_check.png")]
    s = screen("Designer", path, "Customise", [1040, 620], kids, on_back=back,
               first="CostumesTab")
    s["components"].append({"type": "UIBipedDesigner", "costume_list": win + "/CostumePanel",
                            "_nameInput": win + "/Name", "_costumeImage": win + "/Stage/Costume",
                            "_effectImage": win + "/Stage/EffectBadge/Effect",
                            "_uIList": "Canvas/Designs/Window/List"})
    return s


def unlock_panel():
    path = "Canvas/Unlock"
    win = path + "/Window"
    kids = [obj("Preview", centred([0, 70], [150, 150]),
                components=[image(None, WHITE, raycast=False, preserveAspect=True)]),
            obj("Name", centred([0, -24], [400, 40]), components=[text("", 30, NAVY, bold=True)]),
            obj("Price", centred([0, -66], [200, 36]), children=[
                obj("Coin", centred([-34, 0], [32, 32]),
                    components=[image("art/ui/icon_coin.png", WHITE, raycast=False)]),
                obj("Amount", rect([0.5, 0.5], [0.5, 0.5], [0, 0.5], [-12, 0], [120, 36]),
                    components=[text("0", 28, NAVY, bold=True, align="MiddleLeft")])]),
            label_button("NotNow", win + "/NotNow", "Not now", [-112, -150], [200, 68],
                         [show(path, False)], color=[0.36, 0.38, 0.48, 1], font=24),
            label_button("Buy", win + "/Buy", "Buy", [112, -150], [200, 68],
                         [click(path, "UIUnlocker.Unlock")], color=[0.24, 0.68, 0.36, 1],
                         icon="art/ui/icon_coin.png")]
    s = screen("Unlock", path, "Unlock", [520, 440], kids, first="Buy", closable=False)
    s["components"].append({
        "type": "UIUnlocker", "_buyCoinsScreen": "Canvas/NeedCoins",
        "_priceText": win + "/Price/Amount", "_previewImage": win + "/Preview",
        "_nameText": win + "/Name", "_shortText": "Canvas/NeedCoins/Window/Short/Amount",
        "onUnlocked": [click("ShopSounds/Purchase", "AudioSource.Play"),
                       click("MenuSound", "MySoundUi.playSplash")],
        "onRefused": [click("ShopSounds/Deny", "AudioSource.Play")]})
    return s


def need_coins_panel():
    path = "Canvas/NeedCoins"
    win = path + "/Window"
    kids = [obj("Short", centred([0, 34], [440, 50]), children=[
                obj("Before", rect([0.5, 0.5], [0.5, 0.5], [1, 0.5], [12, 0], [200, 50]),
                    components=[text("You need", 24, NAVY, align="MiddleRight")]),
                obj("Coin", centred([36, 0], [34, 34]),
                    components=[image("art/ui/icon_coin.png", WHITE, raycast=False)]),
                obj("Amount", rect([0.5, 0.5], [0.5, 0.5], [0, 0.5], [58, 0], [200, 50]),
                    components=[text("0", 30, NAVY, bold=True, align="MiddleLeft")])]),
            obj("More", centred([0, -8], [440, 30]),
                components=[text("more coins for this one.", 22, NAVY)]),
            obj("Tip", centred([0, -48], [440, 30]),
                components=[text("Coins wait in the chambers of free play and levels.", 17,
                                 NAVY_SOFT)]),
            label_button("Ok", win + "/Ok", "OK", [0, -116], [200, 64], [show(path, False)],
                         color=NAVY)]
    return screen("NeedCoins", path, "Not enough coins", [520, 340], kids, first="Ok",
                  closable=False)


def keyboard_screen():
    """Keys on the screen for the ninja's name, for the gamepad and for fingers."""
    path = "Canvas/Keyboard"
    sheet = path + "/Sheet"
    rows = ["1234567890", "QWERTYUIOP", "ASDFGHJKL-", "ZXCVBNM"]
    key_w, key_h, gap = 80, 58, 8
    keys = []
    top = 122
    for r, row in enumerate(rows):
        width = len(row) * key_w + (len(row) - 1) * gap
        if r == 3:
            width += gap + 2 * key_w  # backspace is two keys wide
        x0 = -width / 2.0 + key_w / 2.0
        for i, ch in enumerate(row):
            name = "Key" + ch
            keys.append(label_button(name, sheet + "/" + name, ch,
                                     [x0 + i * (key_w + gap), top - r * (key_h + gap)],
                                     [key_w, key_h], [click(path, "UIOnScreenKeyboard.Type",
                                                            string=ch)],
                                     color=WHITE, label_color=NAVY, font=26))
        if r == 3:
            x = x0 + len(row) * (key_w + gap) + key_w / 2.0
            keys.append(label_button("Backspace", sheet + "/Backspace", "", [x, top - r * (key_h + gap)],
                                     [2 * key_w + gap, key_h],
                                     [click(path, "UIOnScreenKeyboard.Backspace")],
                                     color=[0.36, 0.38, 0.48, 1],
                                     icon="art/ui/icon_backspace.png"))
    y = top - 4 * (key_h + gap)
    keys.append(label_button("Space", sheet + "/Space", "space", [-60, y], [520, key_h],
                             [click(path, "UIOnScreenKeyboard.Space")], color=WHITE,
                             label_color=NAVY_SOFT, font=22))
    keys.append(label_button("Done", sheet + "/Done", "Done", [300, y], [200, key_h],
                             [click(path, "UIOnScreenKeyboard.Done")],
                             color=[0.24, 0.68, 0.36, 1], icon="art/ui/icon_check.png"))
    echo = obj("Echo", rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -18], [600, 50]),
               components=[text("", 32, NAVY, bold=True)])
    sheet_obj = obj("Sheet", rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 10], [1000, 464]),
                    components=[image(PANEL, CREAM),
                                animations(anim("show", 0.22, on_enable=True,
                                                Scale=scale_track((0, 0.9), (0.6, 1.02),
                                                                  (1, 1))))],
                    children=[echo] + keys)
    return obj("Keyboard", stretch(), active=False,
               components=[image(None, [0.05, 0.05, 0.1, 0.35]),
                           {"type": "FocusScope", "firstSelected": sheet + "/KeyQ",
                            "onBack": [click(path, "UIOnScreenKeyboard.Done")]},
                           {"type": "UIOnScreenKeyboard", "_field": "Canvas/Designer/Window/Name",
                            "_echo": sheet + "/Echo"}],
               children=[sheet_obj])


def shop_sounds():
    def source(name, clip, volume):
        return obj(name, components=[{"type": "AudioSource", "clip": "sounds/" + clip,
                                      "volume": volume, "playOnAwake": False}])
    return obj("ShopSounds", children=[source("Purchase", "purchase.wav", 0.85),
                                       source("Deny", "ui_deny.wav", 0.6)])


def exit_panel():
    path = "Canvas/ExitPanel"
    win = path + "/Window"
    kids = [obj("Question", centred([0, 18], [440, 60]),
                components=[text("Leave the game?", 24, NAVY_SOFT)]),
            label_button("No", win + "/No", "Stay", [-106, -78], [190, 72],
                         [click(path, "Exit.clickNo")], color=[0.36, 0.38, 0.48, 1]),
            label_button("Yes", win + "/Yes", "Quit", [106, -78], [190, 72],
                         [click(path, "Exit.clickYes")], color=[0.86, 0.3, 0.3, 1])]
    s = screen("ExitPanel", path, "See you soon!", [520, 300], kids,
               on_back=[click(path, "Exit.clickNo")], first="No", closable=False)
    s["components"].append({"type": "Exit"})
    return s


def canvas():
    logo = obj("Logo", rect([0.5, 1], [0.5, 1], [0.5, 1], [0, 190], [765, 170]),
               components=[image("art/title_logo.png", WHITE, raycast=False),
                           animations(anim("show", 0.55, on_enable=True, position={
                               "use": True, "position": [0, -34, 0],
                               "anchor": {"min": [0.5, 1], "max": [0.5, 1]}}))])
    coins = obj("Coins", rect([1, 1], [1, 1], [1, 1], [-26, -26], [176, 64]),
                components=[image(BUTTON, [0.12, 0.13, 0.22, 0.78], raycast=False, corner=22),
                            {"type": "UICoinCounter",
                             "onGain": [click("Canvas/Coins", "UIAnimationSet.Play",
                                              string="pulse")],
                             "onSpend": [click("Canvas/Coins", "UIAnimationSet.Play",
                                               string="dip")]},
                            animations(pulse(), pulse("dip", 0.86, 0.28))],
                children=[
                    obj("Icon", rect([0, 0.5], [0, 0.5], [0.5, 0.5], [34, 0], [46, 46]),
                        components=[image("art/ui/icon_coin.png", WHITE, raycast=False)]),
                    obj("Count", stretch(64, 0, 18, 0),
                        components=[text("0", 32, WHITE, bold=True, align="MiddleRight")])])
    screens = [levels_panel(), designs_screen(), designer_screen(), keyboard_screen(),
               unlock_panel(), need_coins_panel(),
               settings_screen("Canvas/Settings", controls_path="Canvas/Controls"),
               controls_screen("Canvas/Controls")]
    screens += online_screens()
    screens.append(exit_panel())
    return obj("Canvas", rect([0, 0], [0, 0], [0, 0], [0, 0], [1280, 720]),
               components=[{"type": "Canvas", "referenceResolution": [1280, 720],
                            "matchWidthOrHeight": 0.5, "screenMatchMode": "Expand"}],
               children=[logo, coins, menu()] + screens)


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


def feel_part(objects):
    """Stars mean one thing, a finished level (a gold star; none before), and a tap on a locked
    level says which level opens it, in a notice at the foot of the level list."""
    canvas_obj = next(o for o in objects if o["name"] == "Canvas")
    levels = next(o for o in canvas_obj["children"] if o["name"] == "LevelsPanel")
    window = next(o for o in levels["children"] if o["name"] == "Window")
    content = next(o for o in window["children"] if o["name"] == "Scroll View")["children"][0]
    for button in content["children"]:
        star = button["children"][0]
        star["components"][0].update({"sprite": "art/ui/icon_star_gold.png",
                                      "color": [1, 1, 1, 0]})
        # Inside the tile, so the list's edge never cuts the top row's stars.
        star.update({"anchoredPosition": [-19, -19], "sizeDelta": [28, 28]})
    path = "Canvas/LevelsPanel/Window/Locked"
    notice = obj("Locked", rect([0.5, 0], [0.5, 0], [0.5, 0.5], [0, 40], [620, 54]),
                 active=False,
                 components=[image(BUTTON, NAVY, raycast=False, corner=24),
                             animations(anim("show", 2.4, on_enable=True,
                                             completionAction="Deactivate",
                                             Scale=scale_track((0, 0.6), (0.05, 1.06),
                                                               (0.1, 1), (0.92, 1), (1, 0))))],
                 children=[
                     obj("Icon", rect([0, 0.5], [0, 0.5], [0.5, 0.5], [34, 0], [30, 30]),
                         components=[image("art/ui/icon_lock.png", GOLD, raycast=False)]),
                     obj("Text", stretch(56, 0, 16, 0),
                         components=[text("", 22, WHITE, bold=True)])])
    window["children"].append(notice)
    levels["components"].append({"type": "UILockedLevelNotice", "_notice": path,
                                 "_text": path + "/Text",
                                 "onSay": [click("ShopSounds/Deny", "AudioSource.Play")]})


def finish_part(objects):
    """On a screen taller than 16:9 (a phone held upright) the canvas keeps the whole 1280 x 720
    layout in view, which leaves the menu a narrow strip of small type: the menu's buttons, the
    logo, the coin counter and the banner under the logo grow with the screen (UIFitToScreen),
    as the standard screens do, and so do the level list and the on-screen keyboard."""
    canvas_obj = next(o for o in objects if o["name"] == "Canvas")
    parts = {o["name"]: o for o in canvas_obj["children"]}
    # The menu's middle column: Free play 74 units above the centre, the band 286 below.
    parts["Menu"]["components"].append(menu_parts.fit((440, 2 * 290)))
    parts["Coins"]["components"].append(menu_parts.fit(margin=0))
    # The logo and the banner under it are placed from the centre, not the top edge (on 720
    # rows where they were), so on a tall screen they come down with the grown menu instead
    # of staying under the corner buttons. The logo slides into a header that does the
    # placing, as the slide moves the logo itself.
    logo = parts["Logo"]
    index = canvas_obj["children"].index(logo)
    top = 360 - 34
    logo.update(rect([0.5, 1], [0.5, 1], [0.5, 1], [0, 640], logo["sizeDelta"]))
    for c in logo["components"]:
        if c["type"] == "UIAnimationSet":
            c["Animations"][0]["position"]["position"] = [0, 0, 0]
    canvas_obj["children"][index] = obj(
        "Header", rect([0.5, 0.5], [0.5, 0.5], [0.5, 1], [0, top], logo["sizeDelta"]),
        components=[menu_parts.fit(margin=0, scale_position=True)], children=[logo])
    banner = parts["Banner"]
    banner.update(rect([0.5, 0.5], [0.5, 0.5], [0.5, 1], [0, 360 - 188], banner["sizeDelta"]))
    banner["components"].append(menu_parts.fit(margin=0, scale_position=True))
    window = next(c for c in parts["LevelsPanel"]["children"] if c["name"] == "Window")
    parts["LevelsPanel"]["components"].append(menu_parts.fit(window["sizeDelta"]))
    sheet = parts["Keyboard"]["children"][0]
    parts["Keyboard"]["components"].append(
        menu_parts.fit((sheet["sizeDelta"][0], 2 * sheet["sizeDelta"][1])))


def main():
    objects = (managers() + world() + [obj("EventSystem", components=[{"type": "EventSystem"}])]
               + menu_services() + online_managers() + [shop_sounds(), canvas(),
                                                         focus_ring_canvas()])
    feel_part(objects)
    finish_part(objects)
    doc = {"comment": "Written by tools/gen_title_menu.py; edit the script, not this file.",
           "objects": objects}
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "assets", "scenes", "title_menu.json")
    with open(path, "w") as f:
        f.write(pretty(doc) + "\n")
    print("wrote", path)
    write_template(DESIGN_ITEM, design_item_template())
    write_template(UNLOCKABLE_ITEM, unlockable_item_template())


if __name__ == "__main__":
    main()
