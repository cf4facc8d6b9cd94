#!/usr/bin/env python3
"""Writes the kit's publisher content: the publisher's settings file, the common
UI template with its dialogs (logo, blind, caution, no-internet caution, rate
app, quit), the kit root template that carries it with the sound table of the
buttons' click, and the star and logo pictures and the click they use.

    tools/publisher_content.py            # writes under content/kit/, the kit's content root

The publisher's addresses and release date live in one file,
content/kit/resources/Kit/Publisher.json, the one file a maker edits for a release.
Its values are kept: the writer reads the repository's file first and writes it
back with those values (in its own layout), so a hand edit survives every run and
content.fresh passes on it. SETTINGS below are the values of a setting the file
lacks (a fresh clone of the kit, a new setting). A setting the kit does not know, or
a value of the wrong kind, stops the writer with the file as it was.
"""

import functools
import json
import math
import os
import sys

import content_lib
from content_lib import RECT_FIRST, ContentFolder, box, button, comp, entity, image, png, ref, stretch

# The folder written to: the first argument, or the repository's own.
ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "kit"))
_FOLDER = ContentFolder(ROOT)
write_bytes = _FOLDER.write_bytes
write_json = _FOLDER.write_json

# The publisher's settings, read by PublishManager when it registers.
SETTINGS = {
    "releaseYear": 2026,
    "releaseMonth": 12,
    "releaseDay": 1,
    "releaseHour": 0,
    # The root of the publisher's data server (the cross-promotion list and videos
    # below "controllerFolder"). Empty: no data server, so nothing is requested and
    # the cross-promotion panel stays hidden; `longshot --data-server URL` sets one.
    "domain": "",
    "controllerFolder": "controller",
    "gameFolder": "longshot",
    "androidProductPage": "https://play.google.com/store/apps/details?id=com.longshotgames.longshot",
    "iosProductPage": "https://apps.apple.com/app/id0000000000",
    "androidDeveloperStore": "https://play.google.com/store/apps/dev?id=0000000000000000000",
    "iosDeveloperStore": "https://apps.apple.com/developer/id0000000000",
    "facebookPage": "https://www.facebook.com/longshotgames",
    "instagramPage": "https://www.instagram.com/longshotgames",
    "twitterPage": "https://twitter.com/longshotgames",
    "policyPage": "https://www.longshot-games.example/privacy",
    "androidStorePrefix": "https://play.google.com/store/apps/details?id=",
    "iosStorePrefix": "https://apps.apple.com/app/id",
    "supportMail": "support@longshot-games.example",
}

# The file a maker edits, read from the repository whatever folder is written to.
SETTINGS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "kit",
                             "resources", "Kit", "Publisher.json")


def kept_settings(path=SETTINGS_FILE):
    """SETTINGS with the values the file holds; a clear stop on an unknown setting or a
    value of another kind than the setting's."""
    settings = dict(SETTINGS)
    if not os.path.exists(path):
        return settings
    with open(path, encoding="utf-8") as f:
        try:
            edited = json.load(f)
        except ValueError as e:
            sys.exit("publisher_content.py: %s is not JSON: %s" % (path, e))
    if not isinstance(edited, dict):
        sys.exit("publisher_content.py: %s holds no settings object" % path)
    for key, value in edited.items():
        if key not in SETTINGS:
            sys.exit("publisher_content.py: %s: \"%s\" is no publisher setting (known: %s)"
                     % (path, key, ", ".join(SETTINGS)))
        if type(value) is not type(SETTINGS[key]):
            sys.exit("publisher_content.py: %s: \"%s\" should be a %s, not %r"
                     % (path, key, type(SETTINGS[key]).__name__, value))
        settings[key] = value
    return settings


DARK = [0.12, 0.12, 0.16, 1]
WHITE = [1, 1, 1, 1]
DIM = [0, 0, 0, 0.6]
# Dialogs are opaque: what lies behind them must not show through their texts.
PANEL = [0.13, 0.14, 0.19, 1]
STAR_NORMAL = [0.45, 0.45, 0.5, 1]
STAR_RATED = [1, 0.78, 0.15, 1]


# ---------------------------------------------------------------- entities

# The kit's texts wrap at their rectangle's edge, and its entities keep the rectangle before
# the active flag.
ui = functools.partial(content_lib.ui, keys=RECT_FIRST)
text = functools.partial(content_lib.text, overflow="Wrap")


def dialog_button(name, rect, label, active=None):
    return button(name, rect, "Kit/Button", [text(label, 48, color=DARK)], active=active,
                  keys=RECT_FIRST)


def backdrop():
    """The dimmed full-screen back of a dialog; it takes the touches behind it."""
    return image(color=DIM, raycast=True)


# ---------------------------------------------------------------- dialogs

ROOT_NAME = "CommonUI"


def path(*names):
    return "/".join((ROOT_NAME,) + names)


def caution_dialog(name, ok_label, no_label=None, message=None):
    """A caution dialog: head, body, OK and (optionally) No. With `message` the
    texts are the template's own and the head and body elements are left out."""
    children = []
    fields = {}
    if message is None:
        children += [
            ui("Head", box([0.5, 1], [0, -90], [760, 110]), [text("", 60)]),
            ui("Body", box([0.5, 0.5], [0, 30], [760, 260]), [text("", 44)]),
        ]
        fields["head"] = ref(path(name, "Panel", "Head", ))
        fields["body"] = ref(path(name, "Panel", "Body"))
    else:
        children += [
            ui("Title", box([0.5, 1], [0, -90], [760, 110]), [text(message[0], 60)]),
            ui("Message", box([0.5, 0.5], [0, 30], [760, 260]), [text(message[1], 44)]),
        ]
    if no_label is None:
        children.append(dialog_button("OK", box([0.5, 0], [0, 110], [300, 110]), ok_label))
    else:
        children.append(dialog_button("OK", box([0.5, 0], [-170, 110], [300, 110]), ok_label))
        children.append(dialog_button("No", box([0.5, 0], [170, 110], [300, 110]), no_label))
    fields["okButton"] = ref(path(name, "Panel", "OK"))
    fields["noButton"] = ref(path(name, "Panel", "No")) if no_label else None
    panel = ui("Panel", box([0.5, 0.5], [0, 0], [860, 620]), [image(color=PANEL, raycast=True)],
               children)
    return ui(name, stretch(), [backdrop(), comp("CautionScreen", **fields)], [panel],
              active=False)


def rate_app_screen():
    name = "RateAppScreen"
    box_path = (name, "RateAppBox")
    stars = []
    for i in range(5):
        star = "Star%d" % (i + 1)
        stars.append(ui(star, box([0.5, 0.5], [(i - 2) * 140, 0], [120, 120]), [
            image("Kit/Star", color=STAR_NORMAL, raycast=True),
            comp("Button"),
            comp("RateStar", normalColor=STAR_NORMAL, rateColor=STAR_RATED,
                 border=ref(path(*box_path, "Stars", star, "Border"))),
        ], [ui("Border", stretch(), [image("Kit/StarBorder", color=WHITE)])]))
    star_paths = [path(*box_path, "Stars", "Star%d" % (i + 1)) for i in range(5)]
    rate_box = ui("RateAppBox", box([0.5, 0.5], [0, 0], [900, 760]), [
        image(color=PANEL, raycast=True),
        comp("RateAppBox",
             notNowButton=ref(path(*box_path, "NotNow")),
             submitButton=ref(path(*box_path, "Submit")),
             submitText=ref(path(*box_path, "Submit", "Label")),
             rateStars=[ref(p) for p in star_paths],
             rateStarButtons=[ref(p) for p in star_paths]),
    ], [
        ui("Title", box([0.5, 1], [0, -90], [800, 110]), [text("Enjoying the game?", 60)]),
        ui("Body", box([0.5, 1], [0, -220], [800, 140]),
           [text("Tap a star to rate it. Thanks for your support!", 42)]),
        ui("Stars", box([0.5, 0.5], [0, -20], [720, 140]), None, stars),
        dialog_button("NotNow", box([0.5, 0], [-180, 110], [320, 110]), "NOT NOW"),
        dialog_button("Submit", box([0.5, 0], [180, 110], [320, 110]), "SUBMIT"),
    ])
    mail_box = ui("SendEmailBox", box([0.5, 0.5], [0, 0], [860, 620]),
                  [image(color=PANEL, raycast=True)], [
        ui("Title", box([0.5, 1], [0, -90], [760, 110]), [text("Sorry to hear that", 60)]),
        ui("Body", box([0.5, 0.5], [0, 30], [760, 260]),
           [text("Would you tell us what went wrong by mail?", 44)]),
        dialog_button("Yes", box([0.5, 0], [-170, 110], [300, 110]), "YES"),
        dialog_button("No", box([0.5, 0], [170, 110], [300, 110]), "NO"),
    ], active=False)
    return ui(name, stretch(), [
        backdrop(),
        comp("RateAppScreen", rateAppBox=ref(path(name, "RateAppBox")),
             sendEmailBox=ref(path(name, "SendEmailBox")),
             yesButton=ref(path(name, "SendEmailBox", "Yes")),
             noButton=ref(path(name, "SendEmailBox", "No"))),
    ], [rate_box, mail_box], active=False)


def logo_screen():
    return ui("LogoScreen", stretch(), [image(color=[0.08, 0.09, 0.12, 1], raycast=True),
                                        comp("LogoScreen", showTime=2.0,
                                                             productName=ref(path("LogoScreen", "Name")))], [
        ui("Logo", box([0.5, 0.5], [0, 120], [420, 420]), [image("Kit/Logo")]),
        ui("Name", box([0.5, 0.5], [0, -200], [900, 140]), [text("", 96)]),
    ], active=False)


def common_ui():
    children = [
        # Canvas positions are measured from the centre of the canvas.
        ui("CanvasPosReference", box([0.5, 0.5], [0, 0], [0, 0])),
        rate_app_screen(),
        caution_dialog("CautionScreen", "OK"),
        caution_dialog("InternetCautionScreen", "OK",
                       message=("No internet connection",
                                "Please check your network connection and try again.")),
        caution_dialog("ExitScreen", "YES", "NO"),
        ui("Blind", stretch(), [image(color=[0, 0, 0, 0.4], raycast=True)], active=False),
        logo_screen(),
    ]
    return ui(ROOT_NAME, stretch(), [
        comp("Canvas", sortingOrder=100),
        comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1080, 1920],
             matchWidthOrHeight=0.5),
        comp("GraphicRaycaster"),
        comp("CommonUI",
             canvasPosReference=ref(path("CanvasPosReference")),
             blind=ref(path("Blind")),
             logoScreen=ref(path("LogoScreen")),
             preloadObjects=[],
             cautionScreen=ref(path("CautionScreen")),
             internetCautionScreen=ref(path("InternetCautionScreen")),
             rateAppScreen=ref(path("RateAppScreen")),
             exitScreen=ref(path("ExitScreen")),
             useCameraSpace=False),
    ], children)


# The cross-promotion files below the data server's controller folder; the data
# file's name is also its name in the cache folder.
HOUSE_AD_VERSION_FILE = "house_ad_version.txt"
HOUSE_AD_DATA_FILE = "house_ad_data.txt"


# The buttons' click, a raw file below the kit's content root; the sound table names it.
BUTTON_CLICK = "Button"


def click_sound():
    rate = 11025
    return content_lib.wave(rate, [
        0.5 * math.exp(-i / (rate * 0.004)) * math.sin(2 * math.pi * 1800 * i / rate)
        for i in range(int(rate * 0.05))])


def sound_manager():
    """The kit's sound table: the click alone. A game with sounds of its own places its
    own SoundManager before the kit root; the first one registered stays."""
    return entity("SoundManager", [
        comp("SoundManager", oneShotAudioSource=ref("GameManager/SoundManager/OneShot"),
             loopAudioSource=ref("GameManager/SoundManager/Loop"),
             clipInfos=[{"Name": BUTTON_CLICK, "Path": "Sounds/%s.wav" % BUTTON_CLICK,
                         "Type": "WAV"}],
             buttonClipIndex=0),
    ], [entity("OneShot", [comp("AudioSource", playOnAwake=False)]),
        entity("Loop", [comp("AudioSource", playOnAwake=False, loop=True)])])


def kit_root():
    """The kit's root for the first scene: the managers, with the common UI below."""
    return entity("GameManager", [
        comp("GameManager"),
        comp("PublishManager", settingsFile="Kit/Publisher"),
        comp("NotificationManager"),
    ], [
        {"template": "Prefabs/Kit/CommonUI", "name": "CommonUI"},
        entity("DataManager", [comp("DataManager")]),
        sound_manager(),
        entity("HouseAdManager", [
            comp("HouseAdManager", nativeVersionTextFile=HOUSE_AD_VERSION_FILE,
                 nativeDataTextFile=HOUSE_AD_DATA_FILE, defaultShowNum=3, clickedShowNum=6)]),
    ])


HOUSE_AD = "HouseAdNative"
ACCENT = [1, 0.78, 0.15, 1]


def house_ad_path(*names):
    return "/".join((HOUSE_AD,) + names)


def house_ad_native():
    """The cross-promotion panel: a promoted game's video, its name and a store
    button. The game places it where a player sees it between stages."""
    video = ui("Video", box([0, 0.5], [30, -16], [288, 162], [0, 0.5]), [
        comp("RawImage", raycastTarget=False, color=WHITE),
        comp("VideoPlayer", playOnAwake=False, looping=True),
    ])
    ad = ui("Ad", stretch(), None, [
        video,
        ui("GameName", box([1, 0.5], [-40, 24], [520, 90], [1, 0.5]),
           [text("", 44, color=WHITE)]),
        button("Store", box([1, 0.5], [-150, -62], [300, 90], [1, 0.5]), "Kit/Button",
               [text("PLAY FREE", 40, color=DARK)],
               components=[comp("UIButtonAnimation", decreaseScale=0.08)], keys=RECT_FIRST),
    ], active=False)
    return ui(HOUSE_AD, box([0.5, 0.5], [0, 0], [960, 240]), [
        image(color=PANEL, raycast=True),
        comp("HouseAdNative", ad=ref(house_ad_path("Ad")), noAd=ref(house_ad_path("NoAd")),
             button=ref(house_ad_path("Ad", "Store")),
             gameName=ref(house_ad_path("Ad", "GameName")),
             video=ref(house_ad_path("Ad", "Video")), image=ref(house_ad_path("Ad", "Video")),
             loadingImage=ref(house_ad_path("Loading")),
             commingSoonText=ref(house_ad_path("CommingSoon"))),
    ], [
        ui("Title", box([0.5, 1], [0, -22], [900, 36]), [text("MORE GAMES", 30, color=ACCENT)]),
        ad,
        ui("NoAd", stretch(), [text("No games to show", 40, color=WHITE)], active=False),
        ui("Loading", box([0, 0.5], [30, -16], [288, 162], [0, 0.5]),
           [image(color=[0, 0, 0, 1])], [ui("Label", stretch(), [text("LOADING", 36, color=WHITE)])],
           active=False),
        ui("CommingSoon", stretch(), [text("COMING SOON", 48, color=WHITE)], active=False),
    ])


# ---------------------------------------------------------------- pictures


STAR_PIXELS = 64


def star_polygon():
    """The ten corners of a five-pointed star in -1..1, a tip straight up."""
    corners = []
    for i in range(10):
        radius = 0.95 if i % 2 == 0 else 0.38
        angle = math.pi / 2 + i * math.pi / 5
        corners.append((radius * math.cos(angle), radius * math.sin(angle) - 0.05))
    return corners


STAR = star_polygon()


def star_distance(x, y):
    """Signed distance (in -1..1 units) from (x, y) to the star's outline: > 0 inside."""
    c = (STAR_PIXELS - 1) / 2.0
    px, py = (x - c) / c, (c - y) / c
    inside = False
    nearest = float("inf")
    for i in range(len(STAR)):
        (ax, ay), (bx, by) = STAR[i], STAR[(i + 1) % len(STAR)]
        if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
            inside = not inside
        ex, ey = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey)))
        nearest = min(nearest, math.hypot(px - ax - t * ex, py - ay - t * ey))
    return nearest if inside else -nearest


def star(x, y):
    d = star_distance(x, y)
    alpha = max(0.0, min(1.0, d * 40 + 0.5))
    return (255, 255, 255, int(round(alpha * 255)))


def star_border(x, y):
    d = star_distance(x, y)
    alpha = max(0.0, min(1.0, (0.06 - abs(d - 0.03)) * 40))
    return (255, 255, 255, int(round(alpha * 255)))


LOGO_PIXELS = 128


def logo(x, y):
    """A scope reticle: a ring, a cross-hair and a red centre dot."""
    c = (LOGO_PIXELS - 1) / 2.0
    d = math.hypot(x - c, y - c) / c
    dx, dy = abs(x - c), abs(y - c)
    if d < 0.09:
        return (220, 40, 40, 255)
    if 0.78 <= d <= 0.9:
        return (235, 235, 240, 255)
    if d < 0.95 and ((dx < 2.5 and dy > 16) or (dy < 2.5 and dx > 16)):
        return (235, 235, 240, 255)
    return (0, 0, 0, 0)


def main():
    write_json("resources/Kit/Publisher.json", kept_settings())
    write_bytes("resources/Kit/Star.png", png(STAR_PIXELS, STAR_PIXELS, star))
    write_bytes("resources/Kit/StarBorder.png", png(STAR_PIXELS, STAR_PIXELS, star_border))
    write_bytes("resources/Kit/Logo.png", png(LOGO_PIXELS, LOGO_PIXELS, logo))
    write_bytes("raw/Sounds/%s.wav" % BUTTON_CLICK, click_sound())
    # The dialogs' buttons: a plain light face the button tints.
    write_bytes("resources/Kit/Button.png", png(32, 32, lambda x, y: (250, 250, 250, 255)))
    write_json("resources/Prefabs/Kit/CommonUI.prefab.json", common_ui())
    write_json("resources/Prefabs/Kit/GameManager.prefab.json", kit_root())
    write_json("resources/Prefabs/Kit/HouseAdNative.prefab.json", house_ad_native())


if __name__ == "__main__":
    main()
