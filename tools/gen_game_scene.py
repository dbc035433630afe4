#!/usr/bin/env python3
"""Writes assets/scenes/game_base.json, the game scene, from the layout below and the scene
fragments in assets/scenes/parts/ (the chamber manager, the input reader and camera objects).

The scene is data like any other; this script only keeps its many UI rectangles and bindings
consistent. Edit the layout here and run it again:  python3 tools/gen_game_scene.py

Order of the root objects matters: frame steps run in scene order, so the event system comes
first, the on-screen controls write into the on-screen input state before the input reader
reads it, and the camera follows after the input has turned the world.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import menu_parts  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
ASSETS = os.path.join(ROOT, "assets")
PARTS = os.path.join(ASSETS, "scenes", "parts")

WHITE = [1, 1, 1, 1]
PANEL = "art/ui/panel.png"
BUTTON = "art/ui/button.png"
ROUND = "art/ui/button_round.png"
BOLD = "fonts/DejaVuSans-Bold.ttf"
# The display face for titles, numbers and buttons; DejaVu stays for small text.
DISPLAY = "fonts/Quicksand-Bold.ttf"
DISPLAY_MIN_SIZE = 20
REGULAR = "fonts/DejaVuSans.ttf"


def dumps(o, level=0, width=100):
    """JSON indented by two spaces, with containers that fit on one line kept inline."""
    flat = json.dumps(o, separators=(", ", ": "))
    if len(flat) + 2 * level <= width or not isinstance(o, (dict, list)) or not o:
        return flat
    pad = "  " * (level + 1)
    if isinstance(o, dict):
        items = [pad + json.dumps(k) + ": " + dumps(v, level + 1, width) for k, v in o.items()]
        return "{\n" + ",\n".join(items) + "\n" + "  " * level + "}"
    items = [pad + dumps(v, level + 1, width) for v in o]
    return "[\n" + ",\n".join(items) + "\n" + "  " * level + "]"


def load_part(name):
    path = os.path.join(PARTS, name)
    if not os.path.exists(path):
        sys.exit("gen_game_scene: missing scene fragment " + path)
    with open(path) as f:
        return json.load(f)["objects"]


# ---- UI building blocks ----------------------------------------------------------------------

def rect(name, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, stretch=False,
         components=None, children=None, active=True):
    o = {"name": name, "transform": "RectTransform"}
    if not active:
        o["active"] = False
    if stretch:
        o.update({"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
                  "sizeDelta": [0, 0]})
    else:
        o.update({"anchorMin": list(anchor), "anchorMax": list(anchor),
                  "anchoredPosition": list(pos), "sizeDelta": list(size)})
    if pivot is not None:
        o["pivot"] = list(pivot)
    o["components"] = components or []
    if children:
        o["children"] = children
    return o


def text(name, value, size, anchor=(0.5, 0.5), pos=(0, 0), box=(300, 60), align="MiddleCenter",
         color=WHITE, bold=False, pivot=None, active=True):
    return rect(name, anchor, pos, box, pivot=pivot, active=active, components=[
        {"type": "Text", "text": value,
         "font": (DISPLAY if size >= DISPLAY_MIN_SIZE else BOLD) if bold else REGULAR,
         "fontSize": size,
         "alignment": align, "color": color, "raycastTarget": False,
         "horizontalOverflow": "Overflow"}])


def icon(name, sprite, size, pos=(0, 0), color=WHITE, anchor=(0.5, 0.5)):
    return rect(name, anchor, pos, (size, size), components=[
        {"type": "Image", "sprite": sprite, "color": color, "raycastTarget": False,
         "preserveAspect": True}])


def action(target, call, **arg):
    a = {"target": target, "call": call}
    a.update(arg)
    return a


def menu_button(name, path, label, icon_sprite, color, pos, size, on_click, font=26):
    """A sliced button with an icon at its left and a label."""
    w, h = size
    return rect(name, pos=pos, size=size, components=[
        {"type": "Image", "sprite": BUTTON, "imageType": "Sliced", "color": color},
        {"type": "Button", "targetGraphic": path, "onClick": on_click,
         "colors": {"normalColor": WHITE, "highlightedColor": [1.08, 1.08, 1.08, 1],
                    "pressedColor": [0.8, 0.8, 0.8, 1], "disabledColor": [1, 1, 1, 1]}}],
        children=[
            icon("Icon", icon_sprite, h * 0.55, pos=(-w / 2 + h * 0.5, 0)),
            text("Label", label, font, pos=(h * 0.25, 0), box=(w - h, h), bold=True)])


def backdrop_control(control):
    """Puts an on-screen control's icon on a dark round backdrop, so it reads over any sky.
    The backdrop becomes the control's own graphic (the one its press-and-hold tints)."""
    comps = control["components"]
    img = next(c for c in comps if c["type"] == "Image")
    press = next(c for c in comps if c["type"] == "UIButtonPress")
    icon_sprite = img["sprite"]
    img.update({"sprite": ROUND, "color": [0.03, 0.04, 0.08, 0.38], "preserveAspect": True})
    press["_defaultColor"] = [0.03, 0.04, 0.08, 0.38]
    press["_pressedColor"] = [0.03, 0.04, 0.08, 0.7]
    control["children"] = [icon("Icon", icon_sprite, 84, color=[1, 1, 1, 0.9])]


def sound(name, clip, volume=0.8):
    return {"name": name, "components": [
        {"type": "AudioSource", "clip": "sounds/" + clip, "volume": volume, "playOnAwake": False}]}


# ---- The scene --------------------------------------------------------------------------------

def build():
    chamber_manager = load_part("chamber_manager.json")
    input_camera = load_part("input_camera.json")
    by_name = {o["name"]: o for o in input_camera}

    pickups = ["@templates/pickups/pickup_%s.json" % k
               for k in ("normal", "nitro", "normous", "new", "coin")]
    for o in chamber_manager:
        for c in o["components"]:
            if c["type"] == "ChamberManager":
                c["_pickups"] = pickups

    hud = rect("HUD", stretch=True, components=[], children=[
        # Score and best score, top left.
        rect("ScorePanel", anchor=(0, 1), pivot=(0, 1), pos=(20, -16), size=(230, 104),
             components=[{"type": "Image", "sprite": PANEL, "imageType": "Sliced",
                          "color": [0.04, 0.05, 0.09, 0.5], "raycastTarget": False}],
             children=[
                 text("ScoreLabel", "SCORE", 16, anchor=(0, 1), pivot=(0, 1), pos=(18, -10),
                      box=(120, 22), align="UpperLeft", color=[1, 1, 1, 0.7], bold=True),
                 text("Score", "0", 44, anchor=(0, 1), pivot=(0, 1), pos=(16, -28),
                      box=(200, 50), align="UpperLeft", bold=True),
                 text("BestLabel", "BEST", 15, anchor=(1, 1), pivot=(1, 1), pos=(-16, -12),
                      box=(80, 20), align="UpperRight", color=[1, 0.85, 0.35, 0.85], bold=True),
                 text("Best", "0", 22, anchor=(1, 1), pivot=(1, 1), pos=(-16, -32),
                      box=(100, 28), align="UpperRight", color=[1, 0.85, 0.35, 1], bold=True)]),
        # The flock, top right: living and lost ninjas.
        rect("FlockPanel", anchor=(1, 1), pivot=(1, 1), pos=(-20, -16), size=(230, 64),
             components=[{"type": "Image", "sprite": PANEL, "imageType": "Sliced",
                          "color": [0.04, 0.05, 0.09, 0.5], "raycastTarget": False}],
             children=[
                 icon("NinjaIcon", "art/ninja/ninja_classic.png", 58, pos=(-82, -1)),
                 text("Ninjas", "00", 30, pos=(-34, 0), box=(60, 40), bold=True),
                 icon("LostIcon", "art/ui/icon_close.png", 34, pos=(24, 0),
                      color=[1, 0.45, 0.4, 1]),
                 text("Dead", "0", 30, pos=(74, 0), box=(60, 40), bold=True)]),
        # The level number and the level-end flag (the level manager sets both), top centre.
        text("LevelLabel", "", 28, anchor=(0.5, 1), pivot=(0.5, 1), pos=(16, -22), box=(240, 40),
             bold=True, color=[1, 1, 1, 0.9]),
        rect("LevelFlag", anchor=(0.5, 1), pivot=(0.5, 1), pos=(-96, -12), size=(30, 60),
             components=[{"type": "Image", "sprite": "art/world/level_flag.png",
                          "raycastTarget": False, "preserveAspect": True}]),
        rect("Hint", anchor=(0.5, 0), pos=(0, 210), size=(520, 64), components=[
            {"type": "Image", "sprite": PANEL, "imageType": "Sliced",
             "color": [0.04, 0.05, 0.09, 0.55], "raycastTarget": False}], children=[
            text("Label", "Tap or jump to place your ninja", 28, box=(500, 50), bold=True)]),
        # The revival count-down, written by the biped.
        text("CountDown", "", 150, pos=(0, 170), box=(400, 220), bold=True,
             color=[1, 0.88, 0.3, 0.95])])

    menu_path = "MenuCanvas/ContinueMenu/Panel"
    continue_menu = rect("ContinueMenu", stretch=True, active=False, components=[
        {"type": "Image", "color": [0.02, 0.02, 0.05, 0.62]},
        {"type": "AudioSource", "clip": "sounds/death.wav", "volume": 0.9, "playOnAwake": True}],
        children=[rect("Panel", size=(640, 470), components=[
            {"type": "Image", "sprite": PANEL, "imageType": "Sliced",
             "color": [0.11, 0.13, 0.21, 0.97]}], children=[
                text("Title", "Continue?", 52, pos=(0, 160), box=(600, 70), bold=True),
                text("GameOverTitle", "Game Over", 52, pos=(0, 160), box=(600, 70), bold=True,
                     color=[1, 0.45, 0.4, 1], active=False),
                menu_button("Resume", menu_path + "/Resume", "Watch a video to continue",
                            "art/ui/icon_video.png", [0.24, 0.68, 0.36, 1], (0, 40),
                            (500, 96), [action("SandboxManager", "SandboxManager.ResumeGame")],
                            font=24),
                menu_button("Restart", menu_path + "/Restart", "Restart",
                            "art/ui/icon_restart.png", [0.28, 0.45, 0.86, 1], (-128, -100),
                            (240, 88), [action("SandboxManager", "SandboxManager.RestartGame")]),
                menu_button("Menu", menu_path + "/Menu", "Menu", "art/ui/icon_home.png",
                            [0.36, 0.38, 0.48, 1], (128, -100), (240, 88),
                            [action("SandboxManager", "SandboxManager.ReturnToMenu")])])])

    done_path = "MenuCanvas/LevelComplete/Panel"
    level_complete = rect("LevelComplete", stretch=True, active=False, components=[
        {"type": "Image", "color": [0.02, 0.02, 0.05, 0.55]},
        {"type": "AudioSource", "clip": "sounds/level_complete.wav", "volume": 0.9,
         "playOnAwake": True}],
        children=[rect("Panel", size=(640, 460), components=[
            {"type": "Image", "sprite": PANEL, "imageType": "Sliced",
             "color": [0.11, 0.13, 0.21, 0.97]}], children=[
                text("Title", "Level complete!", 48, pos=(0, 160), box=(600, 70), bold=True,
                     color=[1, 0.86, 0.35, 1]),
                icon("Trophy", "art/ui/icon_trophy.png", 96, pos=(-70, 50),
                     color=[1, 0.86, 0.35, 1]),
                text("CompletedScore", "", 56, pos=(50, 50), box=(160, 80), bold=True),
                menu_button("Next", done_path + "/Next", "Next level", "art/ui/icon_next.png",
                            [0.24, 0.68, 0.36, 1], (0, -60), (420, 92),
                            [action("LevelManager", "MyLevelManager.nextClicked")]),
                menu_button("Menu", done_path + "/Menu", "Menu", "art/ui/icon_home.png",
                            [0.36, 0.38, 0.48, 1], (0, -166), (260, 80),
                            [action("SandboxManager", "SandboxManager.ReturnToMenu")])])])

    def canvas(name, order, children):
        return {"name": name, "transform": "RectTransform",
                "components": [{"type": "Canvas", "sortingOrder": order,
                                "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}],
                "children": children}

    # The heads-up display under the on-screen controls (order 5), the menus over them.
    hud_canvas = canvas("Canvas", 0, [hud])
    menu_canvas = canvas("MenuCanvas", 10, [continue_menu, level_complete])

    def show(path, on):
        return action(path, "GameObject.SetActive", bool=on)

    def play(path):
        return action(path, "AudioSource.Play")

    ui_signal = {"name": "UISignal", "components": [{"type": "UISignal", "_events": [
        {"sandboxEvent": "GameOver", "uiAction": [
            show("MenuCanvas/ContinueMenu", True), show(menu_path + "/Title", False),
            show(menu_path + "/GameOverTitle", True), play("Sounds/GameOver")]},
        {"sandboxEvent": "AllBipedsSpawned", "uiAction": [show("Canvas/HUD/Hint", False)]},
        {"sandboxEvent": "Nauseous", "uiAction": [play("Sounds/Nausea")]},
        {"sandboxEvent": "Nitro", "uiAction": [play("Sounds/Nitro")]},
        {"sandboxEvent": "Normous", "uiAction": [play("Sounds/Normous")]},
        {"sandboxEvent": "Normal", "uiAction": [play("Sounds/Pickup")]},
        {"sandboxEvent": "New", "uiAction": [play("Sounds/Pickup")]}],
        "_values": [
            {"sandboxValue": "Score", "stringFormat": "", "text": "Canvas/HUD/ScorePanel/Score"},
            {"sandboxValue": "NinjaCount", "stringFormat": "",
             "text": "Canvas/HUD/FlockPanel/Ninjas"},
            {"sandboxValue": "DeadNinjaCount", "stringFormat": "",
             "text": "Canvas/HUD/FlockPanel/Dead"}]}]}

    sounds = {"name": "Sounds", "children": [
        sound("Jump", "jump.wav", 0.6), sound("Rotate", "rotate.wav", 0.7),
        sound("Point", "chamber.wav", 0.7), sound("Coin", "coin.wav", 0.8),
        sound("Revive", "revive.wav", 0.9), sound("GameOver", "game_over.wav", 0.9),
        sound("Nausea", "nausea.wav", 0.8), sound("Nitro", "nitro.wav", 0.8),
        sound("Normous", "normous.wav", 0.8), sound("Pickup", "pickup.wav", 0.8)]}

    # Free mode plays the first piece; the levels change piece every ten levels.
    music = {"name": "Music", "components": [{"type": "MusicPlayer", "_pieces": [
        "music/play_quarter_step.ogg", "music/play_tunnel_run.ogg",
        "music/play_lantern_drift.ogg"], "_levelsPerPiece": 10}]}

    globals_ = {"name": "Globals", "components": [{"type": "Globals", "bipeds": {
        "biped": "@templates/biped.json",
        "bipedSpawnNextDelay": 0.5,
        "bipedSpawnCheckRadius": 0.45,
        "bipedSpawnCheckIgnoredLayers": 0,
        "disallowTouchBorderWeight": 24,
        "groupingFarThresholdSqrd": 9,
        "groupingBoostFraction": 0.35,
        "newPowerupBipedCount": 1,
        "nextPowerupPickupDelay": 1.0,
        "killStraysFrameRate": 15,
        "strayBipedDistance": 30},
        "containers": {"players": "Players", "cameras": "Cameras", "bipeds": "Bipeds",
                       "chambers": "Chambers", "effects": "Effects",
                       "projectiles": "Projectiles"}}]}

    player = {"name": "Players", "children": [{"name": "Player", "components": [{
        "type": "Player",
        "menuUi": "MenuCanvas/ContinueMenu",
        "resumeBtn": menu_path + "/Resume",
        "resumeImage": menu_path + "/Resume",
        "resumeCount": "Canvas/HUD/CountDown",
        "highScore": "Canvas/HUD/ScorePanel/Best",
        "completedUi": "MenuCanvas/LevelComplete",
        "completedScore": done_path + "/CompletedScore",
        "_inputter": "Inputter",
        "_cameraController": "Cameras/Main Camera",
        "_uISignal": "UISignal",
        "_effects": {"pickup": "@templates/effects/effect_pickup.json",
                     "levelComplete": "@templates/effects/effect_level_complete.json"},
        "_sounds": {"jump": "Sounds/Jump", "rotate": "Sounds/Rotate", "point": "Sounds/Point",
                    "coin": "Sounds/Coin", "revive": "Sounds/Revive"}}]}]}

    camera = by_name["Main Camera"]
    ads = by_name["AdManager"]
    first = [by_name["EventSystem"]]
    inputs = [o for o in input_camera if o["name"] not in ("EventSystem", "Main Camera",
                                                           "AdManager")]

    # The sky layers ride with the camera, far behind the chambers; the level manager's
    # appliers tint them and the camera's background with the level's theme.
    sky = {"name": "Sky", "position": [0, 0, 20], "children": [
        {"name": "sky_back", "position": [0, -3.2, 0], "scale": [2.6, 2.6, 1], "components": [
            {"type": "SpriteRenderer", "sprite": "art/sky/sky_back.png",
             "sortingLayer": "Background", "sortingOrder": 0},
            {"type": "ChooseMyColor"}]},
        {"name": "sky_front", "position": [0, -5.6, 0], "scale": [2.6, 2.6, 1], "components": [
            {"type": "SpriteRenderer", "sprite": "art/sky/sky_front.png",
             "sortingLayer": "Background", "sortingOrder": 1},
            {"type": "ChooseMyColor"}]}]}
    camera.setdefault("children", []).append(sky)

    level_manager = {"name": "LevelManager", "components": [
        {"type": "MyLevelManager", "text_level_no": "Canvas/HUD/LevelLabel",
         "flagEndGo": "Canvas/HUD/LevelFlag"},
        {"type": "ChooseMyColor", "camera": "Cameras/Main Camera"}]}

    objects = first + [globals_, {"name": "SandboxManager", "components": [
        {"type": "SandboxManager", "_player": "Players/Player", "_gravity": 20}]}]
    objects.append(level_manager)
    for o in inputs:
        if o["name"] == "OnScreenControls":
            for control in o.get("children", []):
                backdrop_control(control)
    objects += inputs
    objects += [hud_canvas, menu_canvas, ui_signal, sounds, music]
    objects += [{"name": "Cameras", "children": [camera]}, player]
    objects += [{"name": "Bipeds"}, {"name": "Chambers"}, {"name": "Effects"},
                {"name": "Projectiles"}]
    objects += chamber_manager
    objects.append(ads)
    menus_part(objects)
    feel_part(objects)
    finish_part(objects)
    return {"objects": objects}


# ---- Menus: focus, animation and the settings screen -----------------------------------------

def menus_part(objects):
    """The game scene's menus work with keys and pads (each panel a focus scope that keeps
    presses meant for the game from confirming it at once), pop in, and the level-complete
    panel celebrates. The settings screen waits under the menu canvas for the pause panel
    (show "MenuCanvas/Settings"), with the controls screen it opens; the heads-up display
    counts coins and pulses on each one; the focus ring and the button sounds come last."""
    by_name = {o["name"]: o for o in objects}
    menu_canvas = by_name["MenuCanvas"]
    # Its windows are laid out for 1280 x 720: on a wide screen they must still fit its height.
    for c in menu_canvas["components"]:
        if c["type"] == "Canvas":
            c["screenMatchMode"] = "Expand"
    panels = {c["name"]: c for c in menu_canvas["children"]}
    delay = 0.5  # seconds: a jump or turn pressed as the panel appears confirms nothing
    panels["ContinueMenu"]["components"].append({
        "type": "FocusScope", "firstSelected": "MenuCanvas/ContinueMenu/Panel/Resume",
        "submitDelaySec": delay})
    panels["LevelComplete"]["components"].append({
        "type": "FocusScope", "firstSelected": "MenuCanvas/LevelComplete/Panel/Next",
        "submitDelaySec": delay})
    # These panels open while the game is paused, when game time (and so any start delay)
    # stands still: their animations start at once.
    for name in ("ContinueMenu", "LevelComplete"):
        panel = panels[name]["children"][0]
        panel["components"].append(menu_parts.animations(menu_parts.pop_in()))
    # The celebration: the trophy bounces in over a slowly turning burst, the title pops.
    done_panel = panels["LevelComplete"]["children"][0]
    done = {c["name"]: c for c in done_panel["children"]}
    trophy = done["Trophy"]
    done["Trophy"]["components"].append(menu_parts.animations(menu_parts.anim(
        "show", 0.6, on_enable=True,
        Scale=menu_parts.scale_track((0, 0), (0.45, 1.32), (0.72, 0.9), (1, 1)))))
    rays = icon("Rays", "art/ui/icon_effect.png", 190, pos=trophy["anchoredPosition"],
                color=[1, 0.86, 0.35, 0.22])
    rays["components"].append(menu_parts.animations(menu_parts.anim(
        "spin", 7.0, on_enable=True, loop=True, rotation={"use": True, "rotation": [0, 0, -360]})))
    done_panel["children"].insert(done_panel["children"].index(trophy), rays)
    done["Title"]["components"].append(menu_parts.animations(menu_parts.anim(
        "show", 0.45, on_enable=True,
        Scale=menu_parts.scale_track((0, 0.4), (0.6, 1.15), (1, 1)))))
    # Rebinding is reached from the pause panel too: a player finds a key awkward in play.
    menu_canvas["children"] += [
        menu_parts.settings_screen("MenuCanvas/Settings", controls_path="MenuCanvas/Controls"),
        menu_parts.controls_screen("MenuCanvas/Controls")]

    hud = by_name["Canvas"]["children"][0]
    hud["children"].append({
        "name": "CoinPanel", "transform": "RectTransform", "anchorMin": [1, 1],
        "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-20, -90],
        "sizeDelta": [150, 52],
        "components": [
            {"type": "Image", "sprite": PANEL, "imageType": "Sliced",
             "color": [0.04, 0.05, 0.09, 0.5], "raycastTarget": False},
            {"type": "UICoinCounter", "_text": "Canvas/HUD/CoinPanel/Coins",
             "onGain": [action("Canvas/HUD/CoinPanel", "UIAnimationSet.Play", string="pulse")]},
            menu_parts.animations(menu_parts.pulse(amount=1.25))],
        "children": [icon("CoinIcon", "art/ui/icon_coin.png", 36, pos=(-44, 0)),
                     text("Coins", "0", 28, pos=(20, 0), box=(80, 40), align="MiddleRight",
                          bold=True)]})
    # With high contrast the panels behind the numbers turn nearly solid.
    for panel in hud["children"]:
        if panel["name"] in ("ScorePanel", "FlockPanel", "CoinPanel", "Hint"):
            panel["components"].append({"type": "UIHighContrast",
                                        "_highContrastColor": [0.02, 0.02, 0.04, 0.92]})
    objects.append(menu_parts.focus_ring_canvas())
    objects.append(menu_parts.ui_sounds())
    objects.append(menu_parts.debug_overlay())


# ---- Feel: the pause panel, panels that leave as they came, and the moments of play ----------

NAVY_PANEL = [0.11, 0.13, 0.21, 1]  # opaque: no wall shows through a panel
HUD_PANEL = [0.04, 0.05, 0.09, 0.74]  # white text on it reads over the palest sky
CONTROL_BACK = [0.03, 0.04, 0.08, 0.55]
GREEN_BUTTON = [0.16, 0.55, 0.29, 1]
PANEL_SHADE = [0.02, 0.02, 0.05, 0.62]


def hide_anims(shade=None):
    """The way a panel leaves: the window shrinks a little and the shade fades (UIPanel.Hide)."""
    out = [menu_parts.anim("hide", 0.16, Scale=menu_parts.scale_track((0, 1), (1, 0.86)))]
    if shade is not None:
        out.append(menu_parts.anim("hide", 0.18,
                                   color=menu_parts.fade_track(shade, shade[3], 0)))
    return out


def pause_panel():
    path = "MenuCanvas/PausePanel"
    win = path + "/Panel"
    resume = action("Pause", "PauseMenu.Resume")
    buttons = [
        menu_button("Resume", win + "/Resume", "Resume", "art/ui/icon_play.png",
                    GREEN_BUTTON, (0, 44), (440, 92), [resume]),
        menu_button("Restart", win + "/Restart", "Restart", "art/ui/icon_restart.png",
                    [0.28, 0.45, 0.86, 1], (-114, -66), (212, 84),
                    [action("SandboxManager", "SandboxManager.RestartGame")], font=24),
        menu_button("Settings", win + "/Settings", "Settings", "art/ui/icon_settings.png",
                    [0.36, 0.38, 0.48, 1], (114, -66), (212, 84),
                    [action("MenuCanvas/Settings", "GameObject.SetActive", bool=True)], font=24),
        menu_button("Menu", win + "/Menu", "Menu", "art/ui/icon_home.png",
                    [0.36, 0.38, 0.48, 1], (0, -166), (212, 80),
                    [action("SandboxManager", "SandboxManager.ReturnToMenu")], font=24)]
    window = rect("Panel", size=(560, 490), components=[
        {"type": "Image", "sprite": PANEL, "imageType": "Sliced", "color": NAVY_PANEL},
        menu_parts.animations(menu_parts.pop_in(), *hide_anims())], children=[
            text("Title", "Paused", 52, pos=(0, 178), box=(500, 70), bold=True),
            text("Keys", "Esc, P or Start to resume", 18, pos=(0, 130), box=(500, 28),
                 color=[1, 1, 1, 0.72])] + buttons)
    return rect("PausePanel", stretch=True, active=False, components=[
        {"type": "Image", "color": PANEL_SHADE},
        {"type": "FocusScope", "firstSelected": win + "/Resume", "onBack": [resume]},
        {"type": "UIPanel"},
        menu_parts.animations(
            menu_parts.anim("show", 0.18, on_enable=True,
                            color=menu_parts.fade_track(PANEL_SHADE, 0, PANEL_SHADE[3])),
            *hide_anims(PANEL_SHADE)[1:])],
        children=[window])


def wobble(name="wobble", duration=0.42):
    """A no: a quick sideways squash that settles (a refused tap, a video that did not come)."""
    return menu_parts.anim(name, duration, Scale={
        "use": True, "startAtZeroOnDelay": False,
        "scaleX": menu_parts.curve((0, 1), (0.15, 1.07), (0.35, 0.95), (0.6, 1.03), (1, 1)),
        "scaleY": menu_parts.curve((0, 1), (0.15, 0.96), (0.35, 1.03), (0.6, 0.99), (1, 1)),
        "scaleZ": menu_parts.curve((0, 1), (1, 1))})


def caption(name, value, pos, box, color=(1, 1, 1, 0.7), size=14):
    return text(name, value, size, pos=pos, box=box, bold=True, color=list(color))


def hud_moments():
    """The heads-up display's moments: a best beaten, the power-ups carried, a dizzy view."""
    best = rect("NewBest", anchor=(0, 1), pivot=(0, 1), pos=(20, -128), size=(230, 44),
                active=False, components=[
        {"type": "Image", "sprite": PANEL, "imageType": "Sliced",
         "color": [1, 0.8, 0.25, 1], "raycastTarget": False},
        menu_parts.animations(menu_parts.anim(
            "show", 2.6, on_enable=True, completionAction="Deactivate",
            Scale=menu_parts.scale_track((0, 0.3), (0.06, 1.18), (0.12, 0.96), (0.18, 1),
                                         (0.9, 1), (1, 0.0))))],
        children=[icon("Star", "art/ui/icon_star_gold.png", 34, pos=(-84, 0)),
                  text("Label", "New best!", 26, pos=(18, 0), box=(170, 40), bold=True,
                       color=[0.16, 0.1, 0.02, 1])])

    def badge(name, sprite, tint, label, y):
        path = "Canvas/HUD/Powerups/" + name
        return rect(name, anchor=(0, 1), pivot=(0, 1), pos=(0, y), size=(150, 46),
                    active=False, components=[
            {"type": "Image", "sprite": PANEL, "imageType": "Sliced",
             "color": [0.04, 0.05, 0.09, 0.72], "raycastTarget": False},
            menu_parts.animations(menu_parts.pop_in(start=0.5))],
            children=[icon("Icon", sprite, 30, pos=(-52, 0), color=tint),
                      caption("Name", label, (6, 9), (80, 20), size=13),
                      text("Time", "0s", 20, pos=(6, -9), box=(80, 24), bold=True),
                      ]), path
    nitro, nitro_path = badge("Nitro", "art/ui/icon_nitro.png", [1, 0.82, 0.25, 1], "NITRO", 0)
    normous, normous_path = badge("Normous", "art/ui/icon_normous.png", [0.6, 0.85, 1, 1],
                                  "NORMOUS", -54)
    powerups = rect("Powerups", anchor=(0, 1), pivot=(0, 1), pos=(20, -182), size=(150, 100),
                    components=[{"type": "UIPowerupBadges",
                                 "_nitro": nitro_path, "_nitroTime": nitro_path + "/Time",
                                 "_normous": normous_path,
                                 "_normousTime": normous_path + "/Time"}],
                    children=[nitro, normous])
    return [best, powerups]


def feel_part(objects):
    """The pause panel (under the settings screen, which it opens) and its button on the
    heads-up display, beside the score; panels that are opaque, leave as they came and say what
    their numbers are; the screen's answers to a refused tap, a video that did not come, a
    best beaten, a dizzy view and the power-ups carried."""
    by_name = {o["name"]: o for o in objects}
    menu_canvas = by_name["MenuCanvas"]
    # Its windows are laid out for 1280 x 720: on a wide screen they must still fit its height.
    for c in menu_canvas["components"]:
        if c["type"] == "Canvas":
            c["screenMatchMode"] = "Expand"
    kids = menu_canvas["children"]
    settings = next(i for i, c in enumerate(kids) if c["name"] == "Settings")
    kids.insert(settings, pause_panel())
    panels = {c["name"]: c for c in kids}
    hud = by_name["Canvas"]["children"][0]
    hud_kids = {c["name"]: c for c in hud["children"]}
    # Beside the coin box, clear of the level's name on narrow screens too.
    hud["children"].append(rect("PauseButton", anchor=(1, 1), pivot=(1, 1), pos=(-180, -90),
                                size=(52, 52), components=[
        {"type": "Image", "sprite": ROUND, "color": [0.04, 0.05, 0.09, 0.5]},
        {"type": "Button", "targetGraphic": "Canvas/HUD/PauseButton",
         "onClick": [action("Pause", "PauseMenu.Pause")],
         "colors": {"normalColor": WHITE, "highlightedColor": [1.2, 1.2, 1.2, 1],
                    "pressedColor": [0.7, 0.7, 0.7, 1], "disabledColor": [1, 1, 1, 1]}}],
        children=[icon("Icon", "art/ui/icon_pause.png", 28)]))
    objects.append({"name": "Pause", "components": [
        {"type": "PauseMenu", "_panel": "MenuCanvas/PausePanel"}]})

    # White labels on green buttons keep the contrast of large text.
    for name, button in (("ContinueMenu", "Resume"), ("LevelComplete", "Next")):
        window = panels[name]["children"][0]
        b = next(c for c in window["children"] if c["name"] == button)
        next(c for c in b["components"] if c["type"] == "Image")["color"] = GREEN_BUTTON

    # The continue menu and the level-complete panel: opaque windows that leave as they came.
    for name in ("ContinueMenu", "LevelComplete"):
        root = panels[name]
        window = root["children"][0]
        for c in window["components"]:
            if c["type"] == "Image":
                c["color"] = NAVY_PANEL
            if c["type"] == "UIAnimationSet":
                c["Animations"] += hide_anims()
        shade = next(c for c in root["components"] if c["type"] == "Image")["color"]
        # The shade fades in as the panel comes (it faded out when the panel last left).
        root["components"] += [{"type": "UIPanel"}, menu_parts.animations(
            menu_parts.anim("show", 0.18, on_enable=True,
                            color=menu_parts.fade_track(shade, 0, shade[3])),
            *hide_anims(shade)[1:])]
    # A video that did not come says so under the buttons, which stay usable.
    cont = panels["ContinueMenu"]["children"][0]
    cont["children"].append(text("Notice", "", 20, pos=(0, -186), box=(600, 30), bold=True,
                                 color=[1, 0.78, 0.4, 1]))
    next(c for c in cont["components"] if c["type"] == "UIAnimationSet")["Animations"].append(
        wobble())
    # The trophy's number is the level's chambers, which is the score that completed it.
    done = panels["LevelComplete"]["children"][0]
    done["children"].append(caption("ChambersLabel", "CHAMBERS", (50, 6), (160, 22)))

    # Readable over every theme: the heads-up display's panels are dark enough that their
    # text keeps its contrast over the palest sky, and nothing is written on the sky itself.
    for name in ("ScorePanel", "FlockPanel", "Hint"):
        img = next(c for c in hud_kids[name]["components"] if c["type"] == "Image")
        img["color"] = HUD_PANEL
    for c in next(c for c in hud["children"] if c["name"] == "CoinPanel")["components"]:
        if c["type"] == "Image":
            c["color"] = HUD_PANEL
    hud["children"] = [c for c in hud["children"] if c["name"] not in ("LevelLabel", "LevelFlag")]
    hud["children"].append(rect("LevelFlag", anchor=(0.5, 1), pivot=(0.5, 1), pos=(0, -16),
                                size=(250, 56), components=[
        {"type": "Image", "sprite": PANEL, "imageType": "Sliced", "color": HUD_PANEL,
         "raycastTarget": False}], children=[
        rect("Flag", pos=(-90, 0), size=(26, 44), components=[
            {"type": "Image", "sprite": "art/world/level_flag.png", "raycastTarget": False,
             "preserveAspect": True}]),
        text("Label", "", 28, pos=(16, 0), box=(190, 44), bold=True)]))
    for c in by_name["LevelManager"]["components"]:
        if c["type"] == "MyLevelManager":
            c.update({"text_level_no": "Canvas/HUD/LevelFlag/Label",
                      "flagEndGo": "Canvas/HUD/LevelFlag"})
    # The revival's count-down on a dark disc, shown only while it counts (the heads-up
    # display watches the text, which the biped writes even while the disc is hidden).
    count = hud_kids["CountDown"]
    hud["children"].remove(count)
    count.update({"anchoredPosition": [0, 0]})
    hud["children"].append(rect("CountDisc", pos=(0, 170), size=(190, 190), active=False,
                                components=[
        {"type": "Image", "sprite": ROUND, "color": HUD_PANEL, "raycastTarget": False}],
        children=[count]))
    hud["components"].append({"type": "UITextWatch", "_text": "Canvas/HUD/CountDisc/CountDown",
                              "whileNotEmpty": "Canvas/HUD/CountDisc"})
    for c in by_name["Players"]["children"][0]["components"]:
        if c["type"] == "Player":
            c["resumeCount"] = "Canvas/HUD/CountDisc/CountDown"
    for control in by_name["OnScreenControls"]["children"]:
        for c in control["components"]:
            if c["type"] == "Image":
                c["color"] = CONTROL_BACK
            if c["type"] == "UIButtonPress":
                c["_defaultColor"] = CONTROL_BACK

    # The flock panel says which number is which.
    flock = hud_kids["FlockPanel"]
    for c in flock["children"]:
        if c["name"] in ("Ninjas", "Dead"):
            c["anchoredPosition"] = [c["anchoredPosition"][0], -8]
            c["components"][0]["fontSize"] = 28
    flock["children"] += [caption("NinjasLabel", "IN PLAY", (-34, 19), (80, 18), size=12),
                          caption("DeadLabel", "LOST", (74, 19), (80, 18), size=12)]

    # The hint shakes its head at a tap where the ninja cannot go.
    hint = hud_kids["Hint"]
    hint["components"].append(menu_parts.animations(wobble()))
    # The score pops with every point.
    score = next(c for c in hud_kids["ScorePanel"]["children"] if c["name"] == "Score")
    score["pivot"] = [0.1, 0.5]
    score["anchoredPosition"] = [36, -53]
    score["components"] += [
        menu_parts.animations(menu_parts.pulse(amount=1.3, duration=0.28)),
        {"type": "UITextWatch", "_text": "Canvas/HUD/ScorePanel/Score",
         "onChange": [action("Canvas/HUD/ScorePanel/Score", "UIAnimationSet.Play",
                             string="pulse")]}]
    hud["children"] += hud_moments()

    # The turn button while the view is dizzy: dimmed under a circling star, until it passes.
    controls = by_name["OnScreenControls"]
    rotate = next(c for c in controls["children"] if c["name"] == "Rotate")
    rotate.setdefault("children", []).append(rect("Dizzy", stretch=True, active=False,
                                                  components=[
        {"type": "Image", "sprite": ROUND, "color": [0.03, 0.04, 0.08, 0.62],
         "raycastTarget": False, "preserveAspect": True}], children=[
        rect("Star", size=(52, 52), components=[
            {"type": "Image", "sprite": "art/fx/dizzy_star.png", "raycastTarget": False,
             "preserveAspect": True},
            menu_parts.animations(menu_parts.anim(
                "spin", 1.2, on_enable=True, loop=True,
                rotation={"use": True, "rotation": [0, 0, -360]}))])]))
    rotate["components"].append(menu_parts.animations(menu_parts.pulse(amount=1.18)))

    sounds = by_name["Sounds"]
    sounds["children"] += [sound("NewBest", "new_best.wav", 0.8),
                           sound("Steady", "steady.wav", 0.7),
                           sound("Deny", "ui_deny.wav", 0.6)]

    signal = next(c for c in by_name["UISignal"]["components"] if c["type"] == "UISignal")
    events = {e["sandboxEvent"]: e for e in signal["_events"]}
    rotate_path = "OnScreenControls/Rotate"
    events["Nauseous"]["uiAction"].append(action(rotate_path + "/Dizzy", "GameObject.SetActive",
                                                 bool=True))
    menu_path = "MenuCanvas/ContinueMenu/Panel"
    signal["_events"] += [
        {"sandboxEvent": "Recovered", "uiAction": [
            action(rotate_path + "/Dizzy", "GameObject.SetActive", bool=False),
            action(rotate_path, "UIAnimationSet.Play", string="pulse"),
            action("Sounds/Steady", "AudioSource.Play")]},
        {"sandboxEvent": "NewBest", "uiAction": [
            action("Canvas/HUD/NewBest", "GameObject.SetActive", bool=True),
            action("Sounds/NewBest", "AudioSource.Play")]},
        {"sandboxEvent": "SpawnRefused", "uiAction": [
            action("Canvas/HUD/Hint/Label", "Text.set_text",
                   string="Tap an open spot inside a chamber"),
            action("Canvas/HUD/Hint", "UIAnimationSet.Play", string="wobble"),
            action("Sounds/Deny", "AudioSource.Play")]},
        {"sandboxEvent": "VideoFailed", "uiAction": [
            action(menu_path + "/Notice", "Text.set_text",
                   string="The video could not be shown. Try again in a moment."),
            action(menu_path, "UIAnimationSet.Play", string="wobble"),
            action("Sounds/Deny", "AudioSource.Play")]}]


# ---- Finish: solid heads-up panels, a celebration that shines, panels sized for tall screens --

HUD_SOLID = [0.11, 0.13, 0.21, 1]  # the colour of the game's other panels, and opaque
HUD_RIM = [1, 1, 1, 0.16]  # keeps a panel apart from a dark wall behind it
HUD_HIGH_CONTRAST = [0.02, 0.02, 0.04, 1]


def finish_part(objects):
    """The heads-up display's panels are solid, so no wall shows its shape through them, and a
    light rim keeps them apart from the dark walls; the level-complete trophy stands in a
    burst of light; the game's panels grow on a tall screen (UIFitToScreen), as the menus'
    standard screens do."""
    by_name = {o["name"]: o for o in objects}
    hud = by_name["Canvas"]["children"][0]

    def solid(o, rim=True):
        for c in o["components"]:
            if c["type"] == "Image":
                c["color"] = HUD_SOLID
            if c["type"] == "UIHighContrast":
                c["_highContrastColor"] = HUD_HIGH_CONTRAST
        # With high contrast on, every panel of the display turns the same black.
        if not any(c["type"] == "UIHighContrast" for c in o["components"]):
            o["components"].append({"type": "UIHighContrast",
                                    "_highContrastColor": HUD_HIGH_CONTRAST})
        if rim:
            image = next(c for c in o["components"] if c["type"] == "Image")
            sliced = image.get("imageType") == "Sliced"
            sprite = ("art/ui/panel_rim.png" if sliced else
                      "art/ui/round_rim.png" if image.get("sprite") == ROUND else None)
            if sprite:
                o.setdefault("children", []).insert(0, rect("Rim", stretch=True, components=[
                    {"type": "Image", "sprite": sprite, "imageType": image.get("imageType", "Simple"),
                     "color": HUD_RIM, "raycastTarget": False}]))

    for panel in hud["children"]:
        if panel["name"] in ("ScorePanel", "FlockPanel", "CoinPanel", "Hint", "LevelFlag",
                             "CountDisc", "PauseButton"):
            solid(panel)
        if panel["name"] == "Powerups":
            for badge in panel["children"]:
                solid(badge)

    menu_canvas = by_name["MenuCanvas"]
    panels = {c["name"]: c for c in menu_canvas["children"]}
    done = panels["LevelComplete"]["children"][0]
    rays = next(c for c in done["children"] if c["name"] == "Rays")
    rays["sizeDelta"] = [230, 230]
    for c in rays["components"]:
        if c["type"] == "Image":
            c.update({"sprite": "art/ui/rays.png", "color": [1, 0.86, 0.42, 0.9]})
    for name in ("ContinueMenu", "LevelComplete", "PausePanel"):
        window = panels[name]["children"][0]
        panels[name]["components"].append(menu_parts.fit(window["sizeDelta"]))


def with_saws(scene):
    """The game scene for the death scenarios: the same scene with the application manager in
    it (so it can be opened on its own), only the cradle to start in, and a killing saw on the
    cradle's floor, wherever the draw turns it. No chamber carries a hazard of its own yet."""
    objects = [dict(o) for o in scene["objects"]]
    for o in objects:
        if o["name"] == "ChamberManager":
            o["components"] = [dict(c) for c in o["components"]]
            for c in o["components"]:
                if c["type"] == "ChamberManager":
                    c["_startingChambers"] = ["@chambers/start_cradle.json"]
    def saw_strip(i, x):
        blades = [{"name": "Blade%d" % k, "position": [dx, 0.1, 0], "scale": [0.45, 0.45, 1],
                   "components": [{"type": "SpriteRenderer", "sprite": "art/world/saw.png",
                                   "color": [1, 0.35, 0.3, 1], "sortingLayer": "Default",
                                   "sortingOrder": 4}]}
                  for k, dx in enumerate((-1.8, -0.6, 0.6, 1.8))]
        return {"name": "Saws%d" % i, "layer": 10, "position": [x, -6.3, 0],
                "components": [{"type": "BoxCollider2D", "size": [5, 0.4]},
                               {"type": "Surface", "_killImpactor": True, "_bounciness": 0}],
                "children": blades}
    saws = {"name": "Saws", "children": [saw_strip(i, x) for i, x in enumerate((8.0, -8.0))]}
    return {"comment": "Written by tools/gen_game_scene.py: the game scene with a test saw.",
            "objects": [{"name": "GameManager", "components": [{"type": "GameManager"}]}]
            + objects + [saws]}


def with_chamber(scene, chamber, start="start_hall", turn=False):
    """A game scene for the hazard scenarios and benchmarks: the application manager in it (so
    it can be opened on its own), one starting chamber, and every chamber after it the given
    template (a turn template alternates with short straight links), so a replay always meets
    the hazard it is written for, whatever the rest of the chamber lists holds."""
    objects = [dict(o) for o in scene["objects"]]
    for o in objects:
        if o["name"] == "ChamberManager":
            o["components"] = [dict(c) for c in o["components"]]
            for c in o["components"]:
                if c["type"] == "ChamberManager":
                    c["_startingChambers"] = ["@chambers/%s.json" % start]
                    if turn:
                        c["_continuousChambers"] = (["@chambers/straight_link.json"] * 3 +
                                                    ["@chambers/%s.json" % chamber] * 3)
                        c["_probabilityOfTurn"] = 1
                    else:
                        c["_continuousChambers"] = (["@chambers/%s.json" % chamber] * 3 +
                                                    ["@chambers/turn_elbow.json"] * 3)
                        c["_probabilityOfTurn"] = 0
    return {"comment": "Written by tools/gen_game_scene.py: the game scene with only %s after "
                       "the start." % chamber,
            "objects": [{"name": "GameManager", "components": [{"type": "GameManager"}]}]
            + objects}


def with_bot_room(scene, room):
    """A game scene for the bot's tests: like with_chamber, with the bot's fixture room
    (its source tests/fixtures/bot/<room>.txt, compiled into assets/chambers/test/ by
    chamberc --out) after the start."""
    out = with_chamber(scene, "straight_link")
    for o in out["objects"]:
        for c in o.get("components", []):
            if c.get("type") == "ChamberManager":
                c["_continuousChambers"] = (["@chambers/test/%s.json" % room] * 3 +
                                            ["@chambers/turn_elbow.json"] * 3)
    out["comment"] = ("Written by tools/gen_game_scene.py: the game scene with only the bot's "
                      "fixture room %s after the start." % room)
    return out


BOT_SCENES = {"game_turn": "room_turn", "game_jump": "room_jump"}


HAZARD_SCENES = {
    "game_beam": ("straight_beam_gate", False),
    "game_crusher": ("straight_crusher_hall", False),
    "game_turret": ("straight_turret_ledge", False),
    "game_water": ("straight_pool", False),
    # Water, a crusher, a saw and a turret in one view: the hazard frame benchmark.
    "game_works": ("turn_gauntlet", True),
}


def write(scene, rel):
    out = os.path.join(ROOT, rel)
    with open(out, "w") as f:
        f.write(dumps(scene) + "\n")
    print("wrote " + rel)


def main():
    scene = build()
    write(scene, "assets/scenes/game_base.json")
    write(with_saws(scene), "tests/fixtures/flock/game_with_saws.json")
    for name, room in BOT_SCENES.items():
        write(with_bot_room(scene, room), "tests/fixtures/bot/%s.json" % name)
    os.makedirs(os.path.join(ROOT, "tests", "fixtures", "hazards"), exist_ok=True)
    for name, (chamber, turn) in HAZARD_SCENES.items():
        write(with_chamber(scene, chamber, turn=turn), "tests/fixtures/hazards/%s.json" % name)


if __name__ == "__main__":
    main()
