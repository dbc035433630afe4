"""Building blocks of the menus, shared by the scene generators (gen_title_menu.py and
gen_game_scene.py): UI objects in the scene-file format, the standard modal screen, and the
screens both scenes carry (settings, controls), the focus ring and the menu sounds.

Every function returns plain dicts in the scene-file format. `path` arguments are the object
paths the parts will have in their scene ("Canvas/Settings"), since references in a scene file
are paths from its roots.
"""

NAVY = [0.12, 0.13, 0.22, 1]
NAVY_SOFT = [0.12, 0.13, 0.22, 0.7]
WHITE = [1, 1, 1, 1]
CREAM = [0.99, 0.97, 0.91, 1]
GOLD = [1.0, 0.84, 0.36, 1]
GREEN = [0.24, 0.68, 0.36, 1]
RED = [0.86, 0.3, 0.3, 1]
GREY = [0.72, 0.72, 0.76, 1]
SHADE = [0.05, 0.05, 0.1, 0.6]
BOLD = "fonts/DejaVuSans-Bold.ttf"
# The display face for titles, numbers and buttons; DejaVu stays for small text.
DISPLAY = "fonts/Quicksand-Bold.ttf"
DISPLAY_MIN_SIZE = 20
BUTTON = "art/ui/button.png"
ROUND = "art/ui/button_round.png"
PANEL = "art/ui/panel.png"
# Nine-slice borders of the rounded sprites, in texture pixels (their .png.json files).
SLICED = {BUTTON: 32, PANEL: 40, "art/ui/focus_ring.png": 40}


# ---- Plain objects ---------------------------------------------------------------------------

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
    """An image; the rounded sprites are nine-sliced, `corner` canvas units per corner (their
    border by default)."""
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


def text(value, size, color=NAVY, bold=False, align="MiddleCenter", wrap=False):
    c = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
         "raycastTarget": False, "horizontalOverflow": "Wrap" if wrap else "Overflow"}
    if bold:
        c["font"] = DISPLAY if size >= DISPLAY_MIN_SIZE else BOLD
    return c


def button(on_click, colors=None, **extra):
    c = {"type": "Button", "onClick": on_click}
    if colors:
        c["colors"] = colors
    c.update(extra)
    return c


def click(target, call, **arg):
    l = {"target": target, "call": call}
    l.update(arg)
    return l


def show(path, on=True):
    return click(path, "GameObject.SetActive", bool=on)


# A button tint that brightens on hover and dims when pressed, on any base colour.
TINT = {"normalColor": WHITE, "highlightedColor": [1.1, 1.1, 1.1, 1],
        "pressedColor": [0.82, 0.82, 0.82, 1], "selectedColor": WHITE,
        "disabledColor": [1, 1, 1, 0.45]}


def fit(content=None, margin=24, max_scale=2.0, scale_position=False):
    """Grows a window on a screen narrower than 16:9 (a tall phone) as far as `content` (its
    size in canvas units; none: the element's own) still fits; a stretched element keeps
    covering its parent. Wide screens keep the authored layout."""
    c = {"type": "UIFitToScreen", "_margin": margin, "_maxScale": max_scale}
    if content:
        c["_content"] = list(content)
    if scale_position:
        c["_scalePosition"] = True
    return c


def sound_action(name):
    """Plays one of the menu sounds of ui_sounds() (a switch flipped, a slider stepped)."""
    return click("UISounds/" + name, "AudioSource.Play")


# ---- Animations ------------------------------------------------------------------------------

def curve(*keys):
    """A curve through (time, value) keys with flat tangents."""
    return {"keys": [{"time": t, "value": v, "inTangent": 0, "outTangent": 0} for t, v in keys]}


def scale_track(*keys, delayed_zero=False):
    c = curve(*keys)
    return {"use": True, "startAtZeroOnDelay": delayed_zero, "scaleX": c, "scaleY": c,
            "scaleZ": curve((0, 1), (1, 1))}


def fade_track(color, a0, a1):
    rgb = color[:3]
    return {"use": True, "color": {
        "colorKeys": [{"color": rgb + [1], "time": 0}, {"color": rgb + [1], "time": 1}],
        "alphaKeys": [{"alpha": a0, "time": 0}, {"alpha": a1, "time": 1}]}}


def animations(*anims):
    return {"type": "UIAnimationSet", "Animations": list(anims)}


def anim(name, duration, on_enable=False, delay=0.0, loop=False, **tracks):
    a = {"name": name, "playOnEnable": on_enable, "loop": loop, "startDelay": delay,
         "duration": duration}
    a.update(tracks)
    return a


def pop_in(delay=0.0, duration=0.24, start=0.86):
    """The standard entrance of a panel: a quick scale from a little small, with overshoot."""
    return anim("show", duration, on_enable=True, delay=delay,
                Scale=scale_track((0, start), (0.62, 1.035), (1, 1), delayed_zero=delay > 0))


def pulse(name="pulse", amount=1.22, duration=0.32):
    return anim(name, duration, Scale=scale_track((0, 1), (0.35, amount), (1, 1)))


# ---- Widgets ---------------------------------------------------------------------------------

def label_button(name, path, label, pos, size, on_click, color=NAVY, label_color=WHITE,
                 font=26, icon=None, anchor=None):
    """A sliced button with a bold label and an optional icon at its left."""
    w, h = size
    kids = []
    if icon and not label:
        # An icon alone sits in the middle.
        kids.append(obj("Icon", centred([0, 0], [h * 0.55, h * 0.55]),
                        components=[image(icon, label_color, raycast=False,
                                          preserveAspect=True)]))
    elif icon:
        kids.append(obj("Icon", rect([0, 0.5], [0, 0.5], [0.5, 0.5], [h * 0.5 + 6, 0],
                                     [h * 0.5, h * 0.5]),
                        components=[image(icon, label_color, raycast=False,
                                          preserveAspect=True)]))
    if label or not icon:
        left = h * 0.7 if icon else 0
        kids.append(obj("Label", stretch(left, 0, 0, 0),
                        components=[text(label, font, label_color, bold=True)]))
    tr = centred(pos, size) if anchor is None else rect(anchor, anchor, [0.5, 0.5], pos, size)
    return obj(name, tr, components=[image(BUTTON, color, corner=min(24, h / 2.5)),
                                     button(on_click, TINT)], children=kids)


def round_button(name, icon, pos, size, on_click, color=NAVY, icon_color=WHITE,
                 anchor=(0.5, 0.5)):
    return obj(name, rect(list(anchor), list(anchor), [0.5, 0.5], pos, [size, size]),
               components=[image(ROUND, color), button(on_click, TINT)],
               children=[obj("Icon", stretch(size * 0.22, size * 0.22, size * 0.22, size * 0.22),
                             components=[image(icon, icon_color, raycast=False,
                                               preserveAspect=True)])])


def slider(name, path, pos, width, value=1.0, step=0.1):
    """A horizontal slider: a rounded track, a gold fill and a round knob."""
    h = 40
    return obj(name, centred(pos, [width, h]),
               components=[image(None, [0, 0, 0, 0]),
                           {"type": "Slider", "fillRect": path + "/Track/Fill",
                            "handleRect": path + "/Track/Knob", "value": value, "step": step,
                            "targetGraphic": path + "/Track/Knob", "colors": TINT,
                            "onValueChanged": [sound_action("Focus")]}],
               children=[obj("Track", stretch(h / 2, 14, h / 2, 14),
                             components=[image(BUTTON, [0.12, 0.13, 0.22, 0.16], corner=6)],
                             children=[
                                 obj("Fill", stretch(), components=[
                                     image(BUTTON, GOLD, raycast=False, corner=6)]),
                                 obj("Knob", rect([1, 0], [1, 1], [0.5, 0.5], [0, 0], [36, 24]),
                                     components=[image("art/ui/knob.png", NAVY,
                                                       raycast=False, preserveAspect=True)])])])


def switch(name, path, pos, on=False, h=46):
    """An on/off switch: a pill with a knob that sits right (gold) when on, left when off."""
    w = 92 * h // 46
    knob = h - 10

    def look(look_name, colour, knob_x, active):
        return obj(look_name, stretch(), active=active, children=[
            obj("Pill", stretch(), components=[image(BUTTON, colour, raycast=False,
                                                     corner=h // 2)]),
            obj("Knob", centred([knob_x, 0], [knob, knob]),
                components=[image("art/ui/knob.png", WHITE, raycast=False)])])

    return obj(name, centred(pos, [w, h]),
               components=[image(None, [0, 0, 0, 0]),
                           {"type": "Toggle", "isOn": on, "onLook": path + "/On",
                            "offLook": path + "/Off", "onValueChanged": [sound_action("Click")]}],
               children=[look("Off", GREY, -(w - knob) / 2 + 5, not on),
                         look("On", GREEN, (w - knob) / 2 - 5, on)])


def screen(name, path, title, size, children, on_back=None, first=None, shade=SHADE,
           window_color=CREAM, active=False, submit_delay=0.0, closable=True):
    """The standard modal screen at `path`: a shade that catches the pointer, a window that pops
    in with `title` and a round close button at its top right, and a focus scope whose back
    action (Escape, B) closes it, or runs `on_back` instead. `children` go into the window;
    their paths start with path + "/Window/". A small dialog whose buttons answer it is not
    `closable` (no close button; Escape and B still close it)."""
    close = on_back if on_back is not None else [show(path, False)]
    w, h = size
    scope = {"type": "FocusScope", "onBack": close, "submitDelaySec": submit_delay}
    if first:
        scope["firstSelected"] = path + "/Window/" + first
    kids = [obj("Title", rect([0, 1], [1, 1], [0.5, 1], [0, -24], [0, 50]),
                components=[text(title, 34, NAVY, bold=True)])]
    kids += children
    if closable:
        kids.append(round_button("Close", "art/ui/icon_close.png", [-44, -44], 64, close,
                                 anchor=(1, 1)))
    window = obj("Window", centred([0, 0], [w, h]),
                 components=[image(PANEL, window_color), animations(pop_in())],
                 children=kids)
    return obj(name, stretch(), active=active,
               components=[image(None, shade), scope, fit((w, h)),
                           animations(anim("show", 0.2, on_enable=True,
                                           color=fade_track(shade, 0, shade[3])))],
               children=[window])


def row_label(name, label, y, x=-300, width=360, size=26):
    return obj(name, rect([0.5, 0.5], [0.5, 0.5], [0, 0.5], [x, y], [width, 44]),
               components=[text(label, size, NAVY, bold=False, align="MiddleLeft")])


def section(name, label, y, x=-330):
    return obj(name, rect([0.5, 0.5], [0.5, 0.5], [0, 0.5], [x, y], [400, 30]),
               components=[text(label.upper(), 17, NAVY_SOFT, bold=True, align="MiddleLeft")])


# ---- Screens both scenes carry ---------------------------------------------------------------

def settings_screen(path, controls_path=None):
    """Volumes, fullscreen, the comfort options and the ghost. `controls_path`: the controls
    screen its Controls button opens (none leaves the button out)."""
    win = path + "/Window"
    kids = [section("SoundHeader", "Sound", 205)]
    rows = [("Master", "Master volume", 166), ("Music", "Music", 122),
            ("Effects", "Sound effects", 78)]
    for key, label, y in rows:
        kids.append(row_label(key + "Label", label, y, x=-300))
        kids.append(slider(key, win + "/" + key, [96, y], 300))
        kids.append(obj(key + "Value", rect([0.5, 0.5], [0.5, 0.5], [1, 0.5], [350, y],
                                            [76, 40]),
                        components=[text("100%", 22, NAVY_SOFT, bold=True, align="MiddleRight")]))
    kids.append(section("ViewHeader", "Screen and comfort", 34))
    toggles = [("Fullscreen", "Fullscreen", -6, False),
               ("ReducedShake", "Reduced camera shake", -50, False),
               ("ReducedTurn", "Reduced world-turn animation", -94, False),
               ("HighContrast", "High-contrast colours", -138, False),
               # The faint ninja of the level's best run; on unless the player turns it off.
               ("Ghosts", "Ghost of your best run", -182, True)]
    for key, label, y, on in toggles:
        kids.append(row_label(key + "Label", label, y, x=-300, width=480))
        kids.append(switch(key, win + "/" + key, [290, y], on=on, h=40))
    if controls_path:
        kids.append(label_button("Controls", win + "/Controls", "Controls", [0, -252], [300, 64],
                                 [show(controls_path, True)], icon="art/ui/icon_gamepad.png",
                                 font=24))
    settings = {"type": "UISettingsScreen",
                "_master": win + "/Master", "_music": win + "/Music", "_effects": win + "/Effects",
                "_masterValue": win + "/MasterValue", "_musicValue": win + "/MusicValue",
                "_effectsValue": win + "/EffectsValue", "_fullscreen": win + "/Fullscreen",
                "_reducedShake": win + "/ReducedShake", "_reducedTurn": win + "/ReducedTurn",
                "_highContrast": win + "/HighContrast", "_ghosts": win + "/Ghosts"}
    s = screen(path.split("/")[-1], path, "Settings", [780, 640], kids, first="Master")
    s["components"].append(settings)
    return s


def controls_screen(path):
    """Rebinding: one row per action with its keys and (for buttons) its pad button; a press
    of a binding waits for the new key or button."""
    win = path + "/Window"
    kids = [obj("KeysHeader", centred([40, 200], [300, 30]),
                components=[text("KEYBOARD", 17, NAVY_SOFT, bold=True)]),
            obj("PadHeader", centred([300, 200], [200, 30]),
                components=[text("GAMEPAD", 17, NAVY_SOFT, bold=True)])]
    rows = [("MoveLeft", "Walk left", 150, "Left stick, d-pad"),
            ("MoveRight", "Walk right", 84, "Left stick, d-pad"),
            ("Jump", "Jump", 18, None), ("Rotate", "Turn the world", -48, None)]
    for key, label, y, fixed in rows:
        kids.append(row_label(key + "Label", label, y, x=-400, width=260))
        kids.append(label_button(key + "Keys", win + "/" + key + "Keys", "-", [40, y], [300, 56],
                                 [click(path, "UIControlsScreen.RebindKey", string=key)],
                                 color=[1, 1, 1, 1], label_color=NAVY, font=22))
        if fixed:
            kids.append(obj(key + "PadFixed", centred([300, y], [200, 56]),
                            components=[text(fixed, 18, NAVY_SOFT)]))
        else:
            kids.append(label_button(key + "Pad", win + "/" + key + "Pad", "-", [300, y],
                                     [200, 56],
                                     [click(path, "UIControlsScreen.RebindPad", string=key)],
                                     color=[1, 1, 1, 1], label_color=NAVY, font=22))
    kids.append(obj("Status", centred([0, -130], [800, 60]),
                    components=[text("Choose an action to change its key or button.", 22,
                                     NAVY_SOFT, wrap=True)]))
    kids.append(label_button("Reset", win + "/Reset", "Reset to defaults", [0, -222], [340, 64],
                             [click(path, "UIControlsScreen.ResetToDefaults")],
                             color=[0.36, 0.38, 0.48, 1], icon="art/ui/icon_restart.png",
                             font=22))
    bindings = []
    for key, _, _, fixed in rows:
        b = {"action": key, "keys": win + "/" + key + "Keys/Label"}
        if not fixed:
            b["pad"] = win + "/" + key + "Pad/Label"
        bindings.append(b)
    controls = {"type": "UIControlsScreen", "_status": win + "/Status", "_bindings": bindings}
    s = screen(path.split("/")[-1], path, "Controls", [960, 600], kids, first="JumpKeys")
    s["components"].append(controls)
    return s


def focus_ring_canvas():
    """The focus ring on its own canvas above every menu."""
    return obj("FocusCanvas", rect([0, 0], [0, 0], [0, 0], [0, 0], [1280, 720]),
               components=[{"type": "Canvas", "sortingOrder": 100,
                            "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
                            "screenMatchMode": "Expand"}],
               children=[obj("FocusRing", centred([0, 0], [100, 100]),
                             components=[image("art/ui/focus_ring.png", [1.0, 0.8, 0.25, 1],
                                               raycast=False, corner=22),
                                         {"type": "FocusHighlight"}])])


def ui_sounds():
    """The click of every button and the tick of a focus move."""
    def source(name, clip, volume):
        return obj(name, components=[{"type": "AudioSource", "clip": "sounds/" + clip,
                                      "volume": volume, "playOnAwake": False}])

    return obj("UISounds", components=[{"type": "UISounds", "_click": "UISounds/Click",
                                        "_focus": "UISounds/Focus"}],
               children=[source("Click", "click.wav", 0.55), source("Focus", "ui_focus.wav", 0.4)])


def debug_overlay():
    """The development overlay (hidden until F3); one per run, it survives scene loads."""
    return obj("Debug", components=[{
        "type": "Debug", "_buildText": "pre-alpha build", "_buildDetails": "Quarterturn 0.1.0",
        "buildDate": "2026-12", "_toggleKey": "F3",
        "_outputSettings": {"genericFont": "fonts/DejaVuSans.ttf",
                            "buildFont": "fonts/DejaVuSans-Bold.ttf"}}])
