#!/usr/bin/env python3
"""The settings screen, one panel for the main menu and the mission's pause panel: the sound mix,
the look, the screen, the interface scale and the key bindings (src/flow/SettingsPanel). The
gameplay scene generator puts `panel()` in its canvas; this tool keeps the hand-kept main menu's
copy (content/scenes/MainMenu.json: Canvas/SettingsPanel and the menu's SETTINGS button) the
same. The layout of both is in interface_layout.py (`layout(root)`).

Run from anywhere:   python3 content/tools/settings_panel.py
Check only:          python3 content/tools/settings_panel.py --check
"""
import json
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
MAIN_MENU = os.path.join(os.path.dirname(HERE), "scenes", "MainMenu.json")

ROOT = "Canvas/SettingsPanel"
# The keyboard actions, in the order of platform/KeyBindings.cpp's table.
KEY_ACTIONS = ["Forward", "Back", "Left", "Right", "Reload", "Select Next Weapon"]
SLIDERS = [  # row, label, operation, min, max
    ("Master", "MASTER VOLUME", "SetMasterVolume", 0.0, 1.0),
    ("Music", "MUSIC", "SetMusicVolume", 0.0, 1.0),
    ("Effects", "EFFECTS", "SetEffectsVolume", 0.0, 1.0),
    ("Sensitivity", "LOOK SENSITIVITY", "SetSensitivity", 0.5, 10.0),
]


def _obj(name, components=None, children=None, active=None):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def _call(method, args=None, dynamic=None):
    c = {"target": ROOT, "call": "SettingsPanel." + method}
    if args is not None:
        c["args"] = args
    if dynamic is not None:
        c["dynamic"] = dynamic
    return c


def _text(name, value=""):
    return _obj(name, [{"type": "Text", "text": value}])


def _button(name, label, calls):
    return _obj(name, [{"type": "Button", "onClick": calls}, {"type": "Text", "text": label}])


def panel():
    rows = []
    for row, label, op, lo, hi in SLIDERS:
        rows.append(_obj(row + "Row", children=[
            _text("Label", label),
            _obj("Slider", [{"type": "Slider", "minValue": lo, "maxValue": hi, "value": hi,
                             "onValueChanged": [_call(op, dynamic=True)]}]),
            _text("Value", ""),
        ]))
    toggles = [
        _obj("InvertYRow", children=[_text("Label", "INVERT Y"), _button("Button", "OFF", [_call("ToggleInvertY")])]),
        _obj("FullscreenRow", children=[_text("Label", "FULLSCREEN"),
                                        _button("Button", "OFF", [_call("ToggleFullscreen")])]),
        _obj("ScaleRow", children=[_text("Label", "INTERFACE SCALE"), _button("DownButton", "-", [_call("ScaleDown")]),
                                   _text("Value", "100 %"), _button("UpButton", "+", [_call("ScaleUp")])]),
    ]
    keys = [_button("Key%d" % i, a, [_call("Rebind", [a])]) for i, a in enumerate(KEY_ACTIONS)]
    fields = {"type": "SettingsPanel"}
    for row, _, _, _, _ in SLIDERS:
        key = row[0].lower() + row[1:]
        fields[key + "Slider"] = "%s/%sRow/Slider" % (ROOT, row)
        fields[key + "Value"] = "%s/%sRow/Value" % (ROOT, row)
    fields.update({
        "invertYText": ROOT + "/InvertYRow/Button",
        "fullscreenText": ROOT + "/FullscreenRow/Button",
        "scaleText": ROOT + "/ScaleRow/Value",
        "keyTexts": ["%s/Keys/Key%d" % (ROOT, i) for i in range(len(KEY_ACTIONS))],
        "keysText": ROOT + "/KeysHint",
        "extras": ROOT + "/Extras",
        "keyboardOnly": [ROOT + "/" + n for n in ("KeysTitle", "Keys", "KeysHint", "ResetKeysButton")],
    })
    return _obj("SettingsPanel", [fields], [
        _text("Title", "SETTINGS"),
        *rows,
        *toggles,
        _text("KeysTitle", "KEYS"),
        _obj("Keys", children=keys),
        _text("KeysHint", ""),
        _button("ResetKeysButton", "DEFAULT KEYS", [_call("ResetKeys")]),
        # Under the sliders: the privacy entries (src/flow/PrivacySettings).
        extras(),
        _button("BackButton", "BACK", [_call("Close")]),
    ], active=False)


PRIVACY_URL = "https://tarvello.example/wavestrike/privacy"


def extras():
    """The privacy entries: personalised ads and usage statistics on or off, the privacy text."""
    here = ROOT + "/Extras"

    def call(method):
        return {"target": here, "call": "PrivacySettings." + method}

    return _obj("Extras", [{"type": "PrivacySettings", "adsText": here + "/AdsRow/Button",
                            "statisticsText": here + "/StatisticsRow/Button", "PrivacyUrl": PRIVACY_URL}], [
        _obj("AdsRow", children=[_text("Label", "PERSONALISED ADS"), _button("Button", "ON", [call("ToggleAds")])]),
        _obj("StatisticsRow", children=[_text("Label", "USAGE STATISTICS"),
                                        _button("Button", "OFF", [call("ToggleStatistics")])]),
        _button("PrivacyTextButton", "PRIVACY TEXT", [call("ReadPrivacyText")]),
    ])


def open_button(name="SettingsButton"):
    return _button(name, "SETTINGS", [_call("Open")])


# ---- the main menu's copy ------------------------------------------------------------------------

def _dump(node, indent):
    return json.dumps(node, indent=2, ensure_ascii=False).replace("\n", "\n" + " " * indent)


def _replace_child(text, parent_marker, name, node, before):
    """In hand-kept JSON text: replace the child object `name` of the object whose children follow
    `parent_marker`, or insert it before the child `before`. Returns the new text."""
    start = text.index(parent_marker)
    key = '{"name": "%s"' % name
    existing = text.find('"name": "%s"' % name, start)
    if existing >= 0:
        # The object starts at the brace before its name; find its matching end.
        s = text.rindex("{", 0, existing)
        depth, i = 0, s
        while True:
            if text[i] == "{":
                depth += 1
            elif text[i] == "}":
                depth -= 1
                if depth == 0:
                    break
            i += 1
        line_start = text.rindex("\n", 0, s) + 1
        indent = s - line_start
        return text[:s] + _dump(node, indent) + text[i + 1:]
    b = text.index('"name": "%s"' % before, start)
    s = text.rindex("{", 0, b)
    line_start = text.rindex("\n", 0, s) + 1
    indent = s - line_start
    del key
    return text[:s] + _dump(node, indent) + ",\n" + " " * indent + text[s:]


def main_menu_text(text):
    text = _replace_child(text, '"name": "Canvas"', "SettingsPanel", panel(), "ExitDialogue")
    text = _replace_child(text, '"name": "MainPanel"', "SettingsButton", open_button(), "ExitButton")
    return text


def main(argv):
    check = "--check" in argv
    with open(MAIN_MENU, encoding="utf-8") as f:
        before = f.read()
    import interface_layout  # noqa: E402  (the menu's layout goes in after the objects)
    after = interface_layout.apply_to_text("MainMenu", main_menu_text(before))
    json.loads(after)
    if after != before:
        if check:
            print("out of date: " + MAIN_MENU, file=sys.stderr)
            return 1
        with open(MAIN_MENU, "w", encoding="utf-8") as f:
            f.write(after)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
