#!/usr/bin/env python3
"""Writes the starter game's content into games/starter/content/ (or the folder given):
its identity, its layers and its one scene. The output is identical on every run.

    games/starter/content.py
"""

import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))

from content_lib import (SYSTEM_FONTS, ContentFolder, bind, box, button, comp,  # noqa: E402
                         entity, ref, stretch, text, ui)

OUT = ContentFolder(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                                    os.path.join(HERE, "content")))
DARK = [0.12, 0.12, 0.16, 1]
WHITE = [1, 1, 1, 1]


def canvas():
    return entity("Canvas", [
        comp("Canvas"),
        comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1080, 1920],
             matchWidthOrHeight=0.5),
        comp("GraphicRaycaster"),
        comp("Tapper", button=ref("Canvas/Tap"), label=ref("Canvas/Count"), tapsToWin=5),
    ], [
        ui("Title", box([0.5, 0.5], [0, 600], [1000, 200]), [text("Starter".upper(), 110,
                                                                   color=WHITE)]),
        ui("Count", box([0.5, 0.5], [0, 300], [1000, 140]), [text("", 72, color=WHITE)]),
        button("Tap", box([0.5, 0.5], [0, -300], [560, 200]), "Kit/Button",
               [text("TAP", 84, color=DARK)], color=[1, 0.8, 0.25, 1],
               on_click=bind("Canvas", "Tapper.Tap"), components=[comp("UIButtonAnimation")]),
    ], layer="UI",
        rect={"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5], "size": [1080, 1920]})


def main():
    # The game's identity: its name on the logo, the quit dialog and the window, and the
    # folder of its own settings and caches.
    OUT.write_json("build.json", {"product": "Starter", "dataFolder": "starter",
                                  "scenes": ["Main"], "fonts": SYSTEM_FONTS})
    OUT.write_json("layers.json", {"layers": {"Default": 0, "UI": 5},
                                   "tags": ["Untagged", "MainCamera"]})
    camera = entity("Camera", [comp("Camera", clearFlags="SolidColor",
                                    backgroundColor=[0.2, 0.3, 0.45, 1])], tag="MainCamera")
    # The kit's root: the logo, the common dialogs with the quit dialog on the back key,
    # the buttons' click.
    kit_root = {"template": "Prefabs/Kit/GameManager", "name": "GameManager"}
    OUT.write_json("scenes/Main.scene.json", {"entities": [
        entity("EventSystem", [comp("EventSystem")]), kit_root, camera, canvas()]})


if __name__ == "__main__":
    main()
