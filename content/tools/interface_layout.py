#!/usr/bin/env python3
"""Interface layout of the six scenes: where every panel, button and text sits on the 1280x720
reference canvas (see docs/desktop.md), and the look of texts and panels.

The gameplay scene generator applies `apply_to_doc` to the scenes it builds. The menu and splash
scenes are kept by hand, so this tool edits them in place, touching only the layout
(RectTransform components, text sizes and alignment, panel backdrops) and keeping every other
byte as it was:

    python3 content/tools/interface_layout.py           # update Splash, MainMenu, LevelSelection
    python3 content/tools/interface_layout.py --check   # exit 1 when one of them is stale

Rules are matched against object paths ("Canvas/MainPanel/PlayButton"); each path part is a
shell pattern (`*`, `Gun*`), later rules override earlier ones, and a layout may be a function of
the object's index among its siblings.
"""
import fnmatch
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(os.path.dirname(HERE), "scenes")


# ---- layout helpers (reference pixels, y down) ------------------------------------------------

def at(anchor, pos=(0, 0), size=(0, 0), pivot=None, modal=False):
    """Pinned to one point of the parent; the pivot defaults to the same point of the object."""
    pivot = anchor if pivot is None else pivot
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
         "pivot": list(pivot), "position": list(pos), "size": list(size)}
    if modal:
        r["modal"] = True
    return r


def fill(left=0, top=0, right=0, bottom=0, modal=False):
    """Stretched over the parent with margins."""
    r = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
         "position": [(left - right) / 2, (top - bottom) / 2], "size": [-(left + right), -(top + bottom)]}
    if modal:
        r["modal"] = True
    return r


def centre(pos=(0, 0), size=(0, 0), modal=False):
    return at((0.5, 0.5), pos, size, modal=modal)


def column(x, y0, step, size, anchor=(0.5, 0.5)):
    """The i-th of a column of equal objects."""
    return lambda i: at(anchor, (x, y0 + i * step), size, pivot=(0.5, 0.5))


def grid(cols, x0, y0, dx, dy, size, anchor=(0.5, 0.5)):
    return lambda i: at(anchor, (x0 + (i % cols) * dx, y0 + (i // cols) * dy), size, pivot=(0.5, 0.5))


def bottom_row(i, n=6, width=166, gap=8, height=56):
    """The i-th of a centred row of n buttons along the bottom edge."""
    return at((0.5, 1), ((i - (n - 1) / 2) * (width + gap), -24), (width, height), pivot=(0.5, 1))


def text(size, align="MiddleCenter", bold=False, color=None):
    t = {"fontSize": size, "alignment": align}
    if bold:
        t["bold"] = True
    if color:
        t["color"] = color
    return t


# Banners (drawn by the ad networks over the game) take the top corners, 320x50 reference pixels,
# and the bottom left, 300x250, while a panel that asks for one is up: no control may sit there,
# as a tap on an ad over a button is an invalid click (tests/desktop/WindowPictures_test.cpp
# checks every screen at several window sizes). Below this line a control clears the top banners.
BANNER_TOP_CLEAR = 62

# The smallest room, in reference pixels, every screen is laid out to fit: a 5:4 window's width
# and a 20:9 one's height. A canvas shrinks its screens to fit where the window and the player's
# interface scale leave less (a large scale in a 4:3 window), rather than cutting their edges.
LAYOUT_BOX = (1073, 644)


def canvas():
    return dict(fill(), fit=list(LAYOUT_BOX))


HUD_PLATE = {"type": "Image", "sprite": "hud_plate", "raycastTarget": False}  # never takes a finger
# Where a mission panel's title sits from the middle: its letters clear the HUD's timer, which
# shows dimmed through the backdrop, even in a 20:9 window (644 reference pixels high).
PANEL_TITLE_Y = -220
BACKDROP = {"type": "Image", "color": "#000000B0"}  # darkens the world behind a mission's panels
PANEL = {"type": "Image", "sprite": "dialog_background"}

# Each scene: a list of (path pattern, layout or function of the index, text style or None,
# component to add when the object has no picture of its own or None).

SPLASH = [
    ("Canvas", canvas(), None, None),
    ("Canvas/SplashImage", fill(), None, None),
    ("Canvas/Title", centre((0, -20), (900, 140)), text(88, bold=True, color="#F0B429"), None),
    ("Canvas/Progress", centre((0, 110), (520, 22)), None, None),
    ("Canvas/Progress/Fill", fill(3, 3, 3, 3), None, None),
    ("Canvas/ProgressLabel", centre((0, 150), (520, 40)), text(24, color="#C9D1DC"), None),
    ("AdsManager", canvas(), None, None),
    ("AdsManager/LoadingPanel", fill(modal=True), None, {"type": "Image", "color": "#000000C0"}),
    ("AdsManager/LoadingPanel/Label", centre((0, 0), (600, 80)), text(40, bold=True), None),
]

def settings_layout(root):
    """The settings screen: the sliders on the left, the switches, the scale, the keys and the
    privacy entries on the right, the back button at the bottom middle; clear of the top corners'
    banners and of the medium banner at the lower left. It is laid out in SETTINGS_BOX, which
    leaves room to grow with the interface scale in a 16:9 window; a window too narrow or too
    short for it (or a large interface scale) shrinks the whole screen to fit (`fit`)."""
    fit_panel = dict(fill(modal=True), fit=list(SETTINGS_BOX))
    label = text(22, "MiddleLeft", bold=True, color="#C9D1DC")
    rules = [
        (root, fit_panel, None, {"type": "Image", "sprite": "promo_background"}),
        (root + "/Title", centre((0, -275), (600, 60)), text(46, bold=True, color="#F0B429"), None),
        (root + "/*Row", column(-265, -270, 70, (500, 60)), None, None),  # MasterRow is the second child
        (root + "/*Row/Label", at((0, 0), (0, 0), (500, 26)), text(22, "UpperLeft", bold=True, color="#C9D1DC"), None),
        (root + "/*Row/Slider", at((0, 1), (0, -2), (390, 28)), None, None),
        (root + "/*Row/Value", at((1, 1), (0, 0), (100, 32)), text(24, "MiddleRight", bold=True), None),
        # The switches and the scale: the right column, label left, control right.
        (root + "/InvertYRow", centre((265, -222), (500, 48)), None, None),
        (root + "/FullscreenRow", centre((265, -170), (500, 48)), None, None),
        (root + "/ScaleRow", centre((265, -118), (500, 48)), None, None),
        (root + "/InvertYRow/Label", at((0, 0.5), (0, 0), (300, 40)), label, None),
        (root + "/FullscreenRow/Label", at((0, 0.5), (0, 0), (300, 40)), label, None),
        (root + "/ScaleRow/Label", at((0, 0.5), (0, 0), (300, 40)), label, None),
        (root + "/*Row/Button", at((1, 0.5), (0, 0), (140, 44)), text(24, bold=True), None),
        (root + "/ScaleRow/DownButton", at((1, 0.5), (-150, 0), (44, 44)), text(28, bold=True), None),
        (root + "/ScaleRow/Value", at((1, 0.5), (-52, 0), (96, 44)), text(22, bold=True), None),
        (root + "/ScaleRow/UpButton", at((1, 0.5), (0, 0), (44, 44)), text(28, bold=True), None),
        (root + "/KeysTitle", centre((265, -70), (500, 32)), text(22, "MiddleLeft", bold=True, color="#7CC4FF"), None),
        (root + "/Keys", centre((265, 10), (500, 110)), None, None),
        (root + "/Keys/*", grid(2, -126, -38, 252, 38, (246, 34)), text(19, bold=True), None),
        (root + "/KeysHint", centre((265, 88), (500, 26)), text(19, color="#C9D1DC"), None),
        (root + "/ResetKeysButton", centre((393, 136), (244, 44)), text(21, bold=True), None),
        # The privacy entries at the bottom of the right column, clear of the medium banner of
        # the lower left: the privacy text beside DEFAULT KEYS, the two switches under them,
        # right of the back button.
        (root + "/Extras", centre((265, 186), (500, 144)), None, None),
        (root + "/Extras/*Row", column(45, 0, 38, (410, 34), anchor=(0.5, 0.5)), None, None),
        (root + "/Extras/*Row/Label", at((0, 0.5), (0, 0), (270, 34)), text(19, "MiddleLeft", bold=True, color="#C9D1DC"), None),
        (root + "/Extras/*Row/Button", at((1, 0.5), (0, 0), (120, 34)), text(21, bold=True), None),
        (root + "/Extras/PrivacyTextButton", at((0, 0), (0, 0), (244, 44)), text(21, bold=True), None),
        (root + "/BackButton", centre((0, 278), (240, 56)), text(28, bold=True), None),
    ]
    return rules


# The settings screen's room in reference pixels (its content spans 1030 x 611), narrower than a
# 5:4 window and lower than a 20:9 one.
SETTINGS_BOX = (1060, 640)


MAIN_MENU = [
    ("Canvas", canvas(), None, None),
    ("Canvas/MainPanel", fill(), None, None),
    # The top corners hold the small banners: the cash sits between them.
    ("Canvas/MainPanel/CashBar", at((0.5, 0), (0, 12), (220, 60)), None, None),
    # Centred over the buttons; the menu's soldier stands left of them.
    ("Canvas/MainPanel/Title", centre((0, -190), (760, 120)), text(88, bold=True, color="#F0B429"), None),
    ("Canvas/MainPanel/CashBar/FreeCoins", at((0, 0.5), (0, 0), (56, 56)), None, None),
    ("Canvas/MainPanel/CashBar/CashText", fill(left=66), text(34, "MiddleLeft", bold=True, color="#FFE08A"), None),
    ("Canvas/MainPanel/PlayButton", centre((0, -40), (360, 110)), None, None),
    ("Canvas/MainPanel/ArmoryButton", centre((-200, 100), (300, 84)), None, None),
    ("Canvas/MainPanel/FreeCashButton", centre((200, 100), (300, 84)), None, None),
    ("Canvas/MainPanel/SensitivitySlider", centre((0, 210), (460, 40)), None, None),
    ("Canvas/MainPanel/SensitivitySlider/Label", at((0.5, 0), (0, -8), (460, 36), pivot=(0.5, 1)), text(24), None),
    # One centred row along the bottom, narrow enough for a 5:4 window (1073 reference pixels).
    ("Canvas/MainPanel/SoundButton", bottom_row(0), None, None),
    ("Canvas/MainPanel/RateButton", bottom_row(1), None, None),
    ("Canvas/MainPanel/MoreGamesButton", bottom_row(2), None, None),
    ("Canvas/MainPanel/SettingsButton", bottom_row(3), text(24, bold=True), None),
    ("Canvas/MainPanel/CrossPromoButton", bottom_row(4), None, None),
    ("Canvas/MainPanel/ExitButton", bottom_row(5), None, None),
    # Over the whole menu, which it hides and keeps from the pointer; the close button sits above it.
    ("Canvas/CrossPromoPanel", fill(modal=True), None, None),
    ("Canvas/CrossPromoPanel/Title", centre((0, -200), (700, 70)), text(48, bold=True, color="#F0B429"), None),
    # The tiles follow the title: the first promotion on the left.
    ("Canvas/CrossPromoPanel/Tile*", lambda i: centre((-170 + (i - 1) % 2 * 340, -20), (300, 200)), None, None),
    ("Canvas/CrossPromoPanel/Tile*/Badge", at((1, 0), (-8, 8), (60, 32)), text(20, bold=True, color="#F0B429"), None),
    # Where the tiles would be, while they are fetched or when none came.
    ("Canvas/CrossPromoPanel/Note", centre((0, -20), (560, 120)), text(30, color="#C9D1DC"), None),
    ("Canvas/CrossPromoPanel/StoreButton", centre((0, 170), (280, 70)), None, None),
    ("Canvas/CloseBtn", at((1, 0), (-24, 70), (160, 64)), None, None),
    ("Canvas/GunShopPanel", fill(), None, None),
    ("Canvas/GunShopPanel/Header", at((0.5, 0), (0, 0), (1280, 90), pivot=(0.5, 0)), None, None),
    # Between the small banners of the top corners.
    ("Canvas/GunShopPanel/Header/Title", at((0.5, 0.5), (-110, 0), (300, 80)), text(48, bold=True), None),
    ("Canvas/GunShopPanel/Header/CoinIcon", at((0.5, 0.5), (90, 0), (50, 50), pivot=(0, 0.5)), None, None),
    ("Canvas/GunShopPanel/Header/CashText", at((0.5, 0.5), (150, 0), (170, 60), pivot=(0, 0.5)),
     text(34, "MiddleLeft", bold=True, color="#FFE08A"), None),
    ("Canvas/GunShopPanel/GunsParent", fill(top=90), None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll", fill(), None, None),
    # The list and the gun's details end above BACK and NEXT even in a 20:9 window (644 reference
    # pixels high).
    ("Canvas/GunShopPanel/GunsParent/GunScroll/GunList", at((0, 0), (30, 20), (520, 420)), None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/GunList/Gun*", column(0, -180, 60, (500, 54)), None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/GunList/Gun*/Icon", at((0, 0.5), (8, 0), (80, 44)), None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/GunList/Gun*/Name", fill(left=100, right=160),
     text(24, "MiddleLeft", bold=True), None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/GunList/Gun*/Lock", at((1, 0.5), (-8, 0), (36, 36)), None, None),
    # EQUIPPED, OWNED or the price, between the name and the lock; the wash under the card's
    # pictures and texts marks the gun on show.
    ("Canvas/GunShopPanel/GunsParent/GunScroll/GunList/Gun*/Tag", at((1, 0.5), (-52, 0), (110, 30)),
     text(18, "MiddleRight", bold=True), None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/GunList/Gun*/Selected", fill(), None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/Info", at((1, 0), (-30, 20), (520, 520)), None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/Info/GunName", at((0, 0), (0, 0), (520, 60)),
     text(44, "MiddleLeft", bold=True), None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/Info/Stats", at((0, 0), (0, 70), (520, 200)), None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/Info/Stats/*", column(170, -75, 50, (340, 26), anchor=(0, 0.5)),
     None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/Info/Stats/*/Label", at((0, 0.5), (-12, 0), (150, 30), pivot=(1, 0.5)),
     text(24, "MiddleRight"), None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/Info/PricePanel", at((0, 0), (0, 285), (250, 70)), None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/Info/PricePanel/CoinIcon", at((0, 0.5), (14, 0), (44, 44)), None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/Info/PricePanel/PriceText", fill(left=70),
     text(32, "MiddleLeft", bold=True, color="#FFE08A"), None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/Info/BuyBtn", at((1, 0), (0, 285), (240, 70)), None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/Info/ChangeSkinBtn", at((1, 0), (0, 365), (240, 70)), None, None),
    # The gun turns on its stand below the price, left of the buttons: clear of every control.
    ("Canvas/GunShopPanel/GunsParent/GunScroll/Info/GunStand", at((0, 0), (0, 365), (270, 130)), None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/Info/*/Label", None, text(30, bold=True), None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/BackBtn", at((0, 1), (30, -24), (200, 70)), None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/NextBtn", at((1, 1), (-30, -24), (200, 70)), None, None),
    ("Canvas/GunShopPanel/GunsParent/GunScroll/*/Label", None, text(30, bold=True), None),
    ("Canvas/GunShopPanel/Models", fill(), None, None),
    ("Canvas/GunShopPanel/NotEnoughCoins", centre((0, 0), (620, 300), modal=True), None, None),
    ("Canvas/GunShopPanel/Successfull", centre((0, 0), (620, 300), modal=True), None, None),
    ("Canvas/GunShopPanel/Loading", fill(modal=True), None, None),
    ("Canvas/GunShopPanel/Loading/Label", None, text(44, bold=True), None),
    ("Canvas/SkinShopPanel", fill(), None, {"type": "Image", "sprite": "armory_background"}),
    ("Canvas/SkinShopPanel/SkinList", fill(), None, None),
    ("Canvas/SkinShopPanel/SkinList/Title", at((0.5, 0), (0, 14), (600, 70), pivot=(0.5, 0)),
     text(48, bold=True), None),
    # The skin tiles, the gun on its stand wearing the chosen skin, then its price and BUY; all
    # from the centre, so they keep apart at every window size.
    ("Canvas/SkinShopPanel/SkinList/Groups", centre((0, -90), (1100, 260)), None, None),
    ("Canvas/SkinShopPanel/SkinList/Groups/*", fill(), None, None),
    ("Canvas/SkinShopPanel/SkinList/Groups/*/Skin*", grid(3, -370, 0, 370, 0, (330, 260)), None, None),
    ("Canvas/SkinShopPanel/SkinList/Groups/*/Skin*/Picture", fill(20, 20, 20, 70), None, None),
    ("Canvas/SkinShopPanel/SkinList/Groups/*/Skin*/Name", at((0.5, 1), (0, -10), (310, 50)),
     text(26, bold=True), None),
    ("Canvas/SkinShopPanel/SkinList/GunStand", centre((0, 110), (600, 120)), None, None),
    ("Canvas/SkinShopPanel/SkinList/PriceObj", centre((-150, 215), (250, 70)), None, None),
    ("Canvas/SkinShopPanel/SkinList/PriceObj/CoinIcon", at((0, 0.5), (14, 0), (44, 44)), None, None),
    ("Canvas/SkinShopPanel/SkinList/PriceObj/PriceText", fill(left=70),
     text(32, "MiddleLeft", bold=True, color="#FFE08A"), None),
    ("Canvas/SkinShopPanel/SkinList/BuyBtn", centre((150, 215), (240, 70)), None, None),
    ("Canvas/SkinShopPanel/SkinList/BackBtn", at((0, 1), (30, -24), (200, 70)), None, None),
    ("Canvas/SkinShopPanel/SkinList/*/Label", None, text(30, bold=True), None),
    ("Canvas/SkinShopPanel/NotEnoughCoins", centre((0, 0), (620, 300), modal=True), None, None),
    ("Canvas/SkinShopPanel/Successfull", centre((0, 0), (620, 300), modal=True), None, None),
    ("Canvas/*/NotEnoughCoins/Message", at((0.5, 0), (0, 30), (560, 150), pivot=(0.5, 0)), text(30), None),
    ("Canvas/*/Successfull/Message", at((0.5, 0), (0, 30), (560, 150), pivot=(0.5, 0)), text(30), None),
    ("Canvas/*/*/OkBtn", at((0.5, 1), (0, -24), (200, 70)), None, None),
    ("Canvas/*/*/OkBtn/Label", None, text(30, bold=True), None),
    ("Canvas/Maps", fill(), None, {"type": "Image", "sprite": "panel_background"}),
    ("Canvas/ExitDialogue", centre((0, 0), (620, 320), modal=True), None, None),
    ("Canvas/ExitDialogue/Question", at((0.5, 0), (0, 40), (560, 120), pivot=(0.5, 0)), text(34, bold=True), None),
    ("Canvas/ExitDialogue/YesButton", at((0.5, 1), (-130, -30), (220, 76)), None, None),
    ("Canvas/ExitDialogue/NoButton", at((0.5, 1), (130, -30), (220, 76)), None, None),
    # Delete asks before it erases; NO is the safe answer (the back key gives it too).
    ("Canvas/EraseDialogue", centre((0, 0), (660, 340), modal=True), None, None),
    ("Canvas/EraseDialogue/Question", at((0.5, 0), (0, 34), (600, 70), pivot=(0.5, 0)), text(38, bold=True), None),
    ("Canvas/EraseDialogue/Detail", at((0.5, 0), (0, 110), (600, 80), pivot=(0.5, 0)), text(24), None),
    ("Canvas/EraseDialogue/YesButton", at((0.5, 1), (-150, -30), (260, 76)), None, None),
    ("Canvas/EraseDialogue/NoButton", at((0.5, 1), (150, -30), (260, 76)), None, None),
    ("Canvas/EraseDialogue/*/Label", None, text(30, bold=True), None),
    ("Canvas/EraseDone", centre((0, 200), (520, 80)), None, None),
    ("Canvas/EraseDone/Message", None, text(30, bold=True, color="#7CFC9A"), None),
    ("Canvas/Loading", fill(modal=True), None, None),
    ("Canvas/Loading/LoadingCircle", centre((0, -40), (120, 120)), None, None),
    ("Canvas/Loading/Label", centre((0, 80), (600, 70)), text(40, bold=True), None),
] + settings_layout("Canvas/SettingsPanel")


def level_map(root):
    """The level map: mode buttons across the top, a 5x3 grid of level tiles, start and back.
    The mode buttons sit below the small banners of the top corners (50 reference pixels high,
    scaled as the interface is, so clear of them at every window size)."""
    return [
        (root + "/ModeButtons", at((0.5, 0), (0, BANNER_TOP_CLEAR), (1000, 90), pivot=(0.5, 0)), None, None),
        (root + "/ModeButtons/Mode*", grid(3, -330, 0, 330, 0, (300, 84)), None, None),
        (root + "/ModeButtons/Mode*/Label", None, text(32, bold=True), None),
        (root + "/ModeButtons/Mode*/Focus", at((0.5, 1), (0, 10), (300, 8)), None, None),
        # Three rows of tiles that end above START and BACK even in a 20:9 window (644 reference
        # pixels high).
        (root + "/Pages", at((0.5, 0), (0, 158), (1000, 370), pivot=(0.5, 0)), None, None),
        (root + "/Pages/Page*", fill(), None, None),
        (root + "/Pages/Page*/Title", at((0.5, 0), (0, 0), (600, 50), pivot=(0.5, 0)), text(34, bold=True), None),
        (root + "/Pages/Page*/Lock", fill(0, 54, 0, 0), None, None),
        (root + "/Pages/Page*/Content", fill(0, 54, 0, 0), None, None),
        (root + "/Pages/Page*/Content/Level*", grid(5, -380, -108, 190, 108, (160, 92)), None, None),
        (root + "/Pages/Page*/Content/Level*/Number", None, text(40, bold=True), None),
        (root + "/*Button", None, None, None),
    ]


MAIN_MENU += level_map("Canvas/Maps") + [
    ("Canvas/Maps/PlayButton", at((1, 1), (-30, -24), (260, 80)), None, None),
    ("Canvas/Maps/BackButton", at((0, 1), (30, -24), (200, 80)), None, None),
]

LEVEL_SELECTION = [
    ("Canvas", canvas(), None, None),
    ("Canvas/LevelMap", fill(), None, {"type": "Image", "sprite": "panel_background"}),
] + level_map("Canvas/LevelMap") + [
    ("Canvas/LevelMap/StartButton", at((1, 1), (-30, -24), (260, 80)), None, None),
    ("Canvas/LevelMap/BackButton", at((0, 1), (30, -24), (200, 80)), None, None),
    ("Canvas/Loading", fill(modal=True), None, None),
    ("Canvas/Loading/LoadingCircle", centre((0, -40), (120, 120)), None, None),
    ("Canvas/Loading/Label", centre((0, 80), (600, 70)), text(40, bold=True), None),
    # Under the circle, clear of the banners of the corners.
    ("Canvas/Loading/Tip", centre((0, 190), (900, 90)), text(26, color="#FFE08A"), None),
]


def dialog(root, title_size=56, buttons=None):
    """A mission panel: a dark backdrop over the world, a title and a column of buttons."""
    rules = [
        (root, fill(modal=True), None, BACKDROP),
        (root + "/Title", centre((0, -200), (1000, 90)), text(title_size, bold=True, color="#F0B429"), None),
        (root + "/*Button", column(0, -60, 90, (360, 74)), text(30, bold=True), None),
    ]
    return rules


def end_dialog(root):
    """An end panel: the title at the top, the mission's account (ScoreParent, Summary) on the
    left, clear of the medium banner at the lower left, and the buttons in a column on the right."""
    return [
        (root, fill(modal=True), None, BACKDROP),
        (root + "/Title", centre((0, PANEL_TITLE_Y), (1000, 80)), text(56, bold=True, color="#F0B429"), None),
        (root + "/*Button", column(360, -110, 86, (320, 70)), text(30, bold=True), None),
    ]


GAMEPLAY = [
    ("Canvas", canvas(), None, None),
    ("Canvas/HUD", fill(), None, None),
    # The HUD's numbers each sit on a plate of their own (HUD_PLATE), so nothing of the world
    # behind them (a medkit on the sand, a pale sky, a floating "+HEALTH") blends with the digits.
    ("Canvas/HUD/Timer", at((0.5, 0), (0, 16), (190, 56), pivot=(0.5, 0)), text(40, bold=True, color="#FFFFFF"), HUD_PLATE),
    # Below the small banners of the top corners, which the menus may leave up.
    ("Canvas/HUD/Kills", at((0, 0), (24, 66), (236, 56)), None, HUD_PLATE),
    # The label at the plate's left in the summary's label grey, the count (up to "32 / 32") beside it.
    ("Canvas/HUD/Kills/Label", fill(14, 0, 150, 0), text(22, "MiddleLeft", bold=True, color="#C9D1DC"), None),
    ("Canvas/HUD/Kills/Count", fill(88, 0, 6, 0), text(34, bold=True, color="#FFFFFF"), None),
    # Health at the lower left, the gun and its rounds at the lower right: under the sticks'
    # circles, clear of the fire buttons and of the banners, which the pause and end panels show.
    ("Canvas/HUD/HealthBar", at((0, 1), (24, -26), (220, 20), pivot=(0, 1)), None, None),
    ("Canvas/HUD/HealthBar/Fill", fill(3, 3, 3, 3), None, None),
    ("Canvas/HUD/Health", at((0, 1), (254, -8), (120, 56), pivot=(0, 1)), text(38, bold=True, color="#7CFC9A"), HUD_PLATE),
    ("Canvas/HUD/Ammo", at((1, 1), (-24, -8), (120, 56), pivot=(1, 1)), text(38, bold=True, color="#FFFFFF"), HUD_PLATE),
    ("Canvas/HUD/GunName", at((1, 1), (-152, -14), (300, 44), pivot=(1, 1)), text(24, "MiddleRight", bold=True, color="#FFFFFF"), None),
    ("Canvas/HUD/Reloading", centre((0, 64), (320, 40)), text(26, bold=True, color="#FFC83D"), None),
    ("Canvas/HUD/DamageArc", centre((0, -250), (300, 56)), None, None),
    ("Canvas/HUD/Crosshair", centre((0, 0), (48, 48)), None, None),
    ("Canvas/HUD/HitMarker", centre((0, 0), (44, 44)), None, None),
    ("Canvas/HUD/Controls", fill(), None, None),
    ("Canvas/HUD/Controls/PauseButton", at((1, 0), (-20, 66), (70, 64)), text(30, bold=True), None),
    ("Canvas/HUD/WaveIncoming", centre((0, -150), (900, 80)), text(48, bold=True, color="#FF6B57"), None),
    ("Canvas/HUD/WaveCleared", centre((0, -150), (900, 80)), text(48, bold=True, color="#7CFC9A"), None),
    ("Canvas/HUD/PlantBtn", at((1, 1), (-30, -150), (220, 80)), text(30, bold=True), None),
    ("Canvas/HUD/DetonateBtn", at((1, 1), (-30, -150), (220, 80)), text(30, bold=True), None),
    ("Canvas/HUD/Tutorial", fill(modal=True), None, None),
    ("Canvas/HUD/Tutorial/GotItButton", at((0.5, 1), (0, -60), (260, 80)), text(30, bold=True), None),
    ("Canvas/HUD/Tutorial/Title", centre((0, PANEL_TITLE_Y), (1000, 80)), text(52, bold=True, color="#F0B429"), None),
    ("Canvas/HUD/Tutorial/Goal", centre((0, -175), (1000, 40)), text(26), None),
    ("Canvas/HUD/Tutorial/KeysHeading", centre((-270, -135), (500, 44)), text(28, bold=True, color="#7CC4FF"), None),
    ("Canvas/HUD/Tutorial/KeysPanel", centre((-270, 30), (500, 276)), None, {"type": "Image", "color": "#FFFFFFD0"}),
    ("Canvas/HUD/Tutorial/KeysPanel/Keys", fill(18, 14, 18, 14), text(23, "UpperLeft"), None),
    ("Canvas/HUD/Tutorial/PadHeading", centre((-270, -135), (500, 44)), text(28, bold=True, color="#7CC4FF"), None),
    ("Canvas/HUD/Tutorial/PadPanel", centre((-270, 30), (500, 276)), None, {"type": "Image", "color": "#FFFFFFD0"}),
    ("Canvas/HUD/Tutorial/PadPanel/Pad", fill(18, 14, 18, 14), text(23, "UpperLeft"), None),
    ("Canvas/HUD/Tutorial/TouchHeading", centre((270, -135), (500, 44)), text(28, bold=True, color="#7CC4FF"),
     None),
    ("Canvas/HUD/Tutorial/TouchPanel", centre((270, 30), (500, 276)), None, {"type": "Image", "color": "#FFFFFFD0"}),
    ("Canvas/HUD/Tutorial/TouchPanel/Touch", fill(18, 14, 18, 14), text(23, "UpperLeft"), None),
    ("Canvas/ObjectiveDG", fill(modal=True), None, BACKDROP),
    ("Canvas/ObjectiveDG/Title", centre((0, PANEL_TITLE_Y), (1000, 90)), text(56, bold=True, color="#F0B429"), None),
    # The story on a dark panel a margin larger than its text, so the words keep off the panel's
    # edges and read on the pale desert; the text itself is the tap area that shows it whole.
    ("Canvas/ObjectiveDG/StoryBack", centre((0, -20), (948, 324)), None,
     {"type": "Image", "sprite": "hud_plate", "raycastTarget": False}),
    ("Canvas/ObjectiveDG/Story", centre((0, -20), (900, 288)), text(32, "UpperLeft"),
     {"type": "Image", "color": "#FFFFFF00"}),
    ("Canvas/ObjectiveDG/StartButton", centre((0, 220), (320, 84)), text(34, bold=True), None),
    ("Canvas/PauseDG", fill(modal=True), None, BACKDROP),
    ("Canvas/PauseDG/PauseText", centre((0, PANEL_TITLE_Y), (1000, 90)), text(56, bold=True, color="#F0B429"), None),
    ("Canvas/PauseDG/*Button", column(0, -230, 76, (360, 64)), text(30, bold=True), None),
    ("Canvas/PauseDG/Sensitivity", centre((0, 252), (420, 40)), None, None),
    ("Canvas/PauseDG/Sensitivity/Label", at((0.5, 0), (0, -6), (420, 34), pivot=(0.5, 1)), text(24), None),
] + settings_layout("Canvas/SettingsPanel") + [
] + end_dialog("Canvas/LevelCompleteDG") + end_dialog("Canvas/GameCompleteDG") + end_dialog("Canvas/LevelFailedDG") \
    + end_dialog("Canvas/TimeOverDG") + dialog("Canvas/RateUsDG") + [
    ("Canvas/GameCompleteDG/Message", centre((0, -190), (1000, 40)), text(26), None),
    # The account: label on the left, value on the right of each line, on a dark card.
    ("Canvas/ScoreParent", centre((-100, -117), (460, 110)), None, {"type": "Image", "color": "#0B0D11D8"}),
    ("Canvas/ScoreParent/*", column(0, -34, 34, (420, 34)), text(26, "MiddleRight", bold=True, color="#F0B429"), None),
    ("Canvas/Summary", centre((-100, 40), (460, 186)), None, {"type": "Image", "color": "#0B0D11D8"}),
    ("Canvas/Summary/*", column(0, -68, 34, (420, 34)), text(26, "MiddleRight", bold=True, color="#FFFFFF"), None),
    ("Canvas/ScoreParent/*/Label", fill(), text(24, "MiddleLeft", color="#C9D1DC"), None),
    ("Canvas/Summary/*/Label", fill(), text(24, "MiddleLeft", color="#C9D1DC"), None),
]

# The phone's on-screen controls in a mission's HUD: the move stick under the left thumb, the
# look stick and the fire, aim and reload buttons under the right one (the player walks on flat
# ground and cannot jump, so there is no jump button). The desktop draws them with --touch or a
# touch screen.
TOUCH_CONTROLS = [
    {"name": "MoveStick", "components": [{"type": "TouchStick", "axisX": "Joystick Move X", "axisY": "Joystick Move Y"}]},
    {"name": "LookStick", "components": [{"type": "TouchStick", "axisX": "Joystick Look X", "axisY": "Joystick Look Y"}]},
    {"name": "Fire", "components": [{"type": "TouchButton", "button": "Fire", "label": "FIRE"}]},
    {"name": "Zoom", "components": [{"type": "TouchButton", "button": "Zoom", "label": "AIM"}]},
    {"name": "Reload", "components": [{"type": "TouchButton", "button": "Reload", "label": "RELOAD"}]},
]
GAMEPLAY += [
    ("Canvas/HUD/Controls/MoveStick", at((0, 1), (60, -60), (260, 260)), None, None),
    ("Canvas/HUD/Controls/LookStick", at((1, 1), (-60, -60), (260, 260)), None, None),
    ("Canvas/HUD/Controls/Fire", at((1, 1), (-340, -200), (150, 150)), None, None),
    ("Canvas/HUD/Controls/Zoom", at((1, 1), (-200, -350), (110, 110)), None, None),
    ("Canvas/HUD/Controls/Reload", at((1, 1), (-340, -370), (110, 110)), None, None),
]

RULES = {"Splash": SPLASH, "MainMenu": MAIN_MENU, "LevelSelection": LEVEL_SELECTION}


def rules_for(scene):
    return RULES.get(scene, GAMEPLAY)


def matches(pattern, path):
    p, q = pattern.split("/"), path.split("/")
    if len(p) != len(q):
        return False
    return all(fnmatch.fnmatchcase(b, a) for a, b in zip(p, q))


def plan(scene, doc):
    """What to change: (node path, index among siblings, layout, text style, added component)."""
    out = []
    rules = rules_for(scene)

    def walk(nodes, prefix):
        for i, n in enumerate(nodes):
            path = prefix + n["name"]
            layout = style = extra = None
            for pattern, lay, sty, add in rules:
                if matches(pattern, path):
                    if lay is not None:
                        layout = lay(i) if callable(lay) else lay
                    style = sty if sty is not None else style
                    extra = add if add is not None else extra
            if layout or style or extra:
                out.append((n, layout, style, extra))
            walk(n.get("children", []), path + "/")

    walk(doc["objects"], "")
    return out


def add_touch_controls(doc):
    canvas = next((o for o in doc["objects"] if o["name"] == "Canvas"), None)
    hud = next((o for o in (canvas or {}).get("children", []) if o["name"] == "HUD"), None)
    controls = next((o for o in (hud or {}).get("children", []) if o["name"] == "Controls"), None)
    if controls is None:
        return
    kids = controls.setdefault("children", [])
    have = {k["name"] for k in kids}
    kids += [json.loads(json.dumps(c)) for c in TOUCH_CONTROLS if c["name"] not in have]


def apply_to_doc(scene, doc):
    """For generated scenes: returns the document with the layout. Generators may put one node
    in several places (a button shared by panels); each place gets its own copy."""
    doc = json.loads(json.dumps(doc))
    if scene not in RULES:
        add_touch_controls(doc)
    for node, layout, style, extra in plan(scene, doc):
        comps = node.setdefault("components", [])
        comps[:] = [c for c in comps if c.get("type") != "RectTransform"]
        if extra and not any(c.get("type") == extra["type"] for c in comps):
            comps.insert(0, dict(extra))
        if style:
            for c in comps:
                if c.get("type") == "Text":
                    c.update(style)
        if layout:
            comps.append(dict(layout))
    return doc


# ---- in-place editing of hand-kept files ----------------------------------------------------------

class Node:
    def __init__(self, kind, start):
        self.kind, self.start, self.end = kind, start, None
        self.members = []  # dict: (key, value node); list: value nodes


def parse(text):
    """A JSON parser that remembers where every value starts and ends."""
    pos = 0

    def ws():
        nonlocal pos
        while pos < len(text) and text[pos] in " \t\r\n":
            pos += 1

    def value():
        nonlocal pos
        ws()
        c = text[pos]
        if c == "{":
            n = Node("dict", pos)
            pos += 1
            ws()
            if text[pos] == "}":
                pos += 1
            else:
                while True:
                    ws()
                    k = value()
                    ws()
                    assert text[pos] == ":"
                    pos += 1
                    v = value()
                    n.members.append((json.loads(text[k.start:k.end]), v))
                    ws()
                    if text[pos] == ",":
                        pos += 1
                        continue
                    assert text[pos] == "}"
                    pos += 1
                    break
        elif c == "[":
            n = Node("list", pos)
            pos += 1
            ws()
            if text[pos] == "]":
                pos += 1
            else:
                while True:
                    n.members.append(value())
                    ws()
                    if text[pos] == ",":
                        pos += 1
                        continue
                    assert text[pos] == "]"
                    pos += 1
                    break
        elif c == '"':
            n = Node("str", pos)
            pos += 1
            while text[pos] != '"':
                pos += 2 if text[pos] == "\\" else 1
            pos += 1
        else:
            n = Node("atom", pos)
            while pos < len(text) and text[pos] not in ",]} \t\r\n":
                pos += 1
        n.end = pos
        return n

    return value()


def dumps(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def line_indent(text, pos):
    start = text.rfind("\n", 0, pos) + 1
    i = start
    while i < len(text) and text[i] == " ":
        i += 1
    return text[start:i]


def insertion(text, container, item_text):
    """Where and what to insert to add one member at the end of a dict or list, in its style."""
    close = container.end - 1
    if not container.members:
        return (close, close, item_text)
    last = container.members[-1]
    last_end = (last[1] if container.kind == "dict" else last).end
    if "\n" in text[container.start:container.end]:
        first = container.members[0]
        first_start = (first[1] if container.kind == "dict" else first).start
        if container.kind == "dict":
            # the key starts before its value; find the quote that opens it
            first_start = text.rfind('"', container.start, text.rfind(":", container.start, first_start))
            first_start = text.rfind('"', container.start, first_start)
        return (last_end, last_end, ",\n" + line_indent(text, first_start) + item_text)
    return (last_end, last_end, ", " + item_text)


def apply_to_text(scene, text):
    doc = json.loads(text)
    root = parse(text)
    edits = []

    def node_at(jnode_path):
        n = root
        for step in jnode_path:
            if isinstance(step, str):
                n = dict(n.members)[step]
            else:
                n = n.members[step]
        return n

    # Paths to every object node in both trees, in the same order.
    index = {}

    def walk(objs, tree_path):
        for i, o in enumerate(objs):
            p = tree_path + [i]
            index[id(o)] = p
            walk(o.get("children", []), p + ["children"])

    walk(doc["objects"], ["objects"])
    for node, layout, style, extra in plan(scene, doc):
        tnode = node_at(index[id(node)])
        members = dict(tnode.members)
        comps = node.get("components", [])
        additions = []
        if extra and not any(c.get("type") == extra["type"] for c in comps):
            additions.append(dumps(extra))
        if layout:
            existing = [k for k, c in enumerate(comps) if c.get("type") == "RectTransform"]
            if existing:
                cnode = members["components"].members[existing[0]]
                edits.append((cnode.start, cnode.end, dumps(layout)))
            else:
                additions.append(dumps(layout))
        if style:
            for k, c in enumerate(comps):
                if c.get("type") != "Text":
                    continue
                cnode = members["components"].members[k]
                cm = dict(cnode.members)
                for key, v in style.items():
                    if key in cm:
                        edits.append((cm[key].start, cm[key].end, dumps(v)))
                    else:
                        edits.append(insertion(text, cnode, dumps(key) + ": " + dumps(v)))
        if additions:
            if "components" in members:
                for a in additions:
                    edits.append(insertion(text, members["components"], a))
            else:
                edits.append(insertion(text, tnode, '"components": [' + ", ".join(additions) + "]"))
    # From the end of the file backwards, so earlier offsets stay valid; inserts at one place keep
    # their order.
    edits = sorted(enumerate(edits), key=lambda e: (e[1][0], e[0]), reverse=True)
    for _, (start, end, new) in edits:
        text = text[:start] + new + text[end:]
    json.loads(text)  # still JSON
    return text


def main(argv):
    check = "--check" in argv
    stale = []
    for scene in RULES:
        path = os.path.join(SCENES, scene + ".json")
        with open(path, encoding="utf-8") as f:
            before = f.read()
        after = apply_to_text(scene, before)
        if after != before:
            if check:
                stale.append(path)
            else:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(after)
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
