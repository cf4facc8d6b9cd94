#!/usr/bin/env python3
"""Writes the template game's content under content/template/: its own build list
and layer table, the one scene (the loop, its screens, the world, the chasing
camera and the runner), the level templates and their materials.

    tools/template_content.py            # writes under content/template/

`build/longshot --game template` plays it. The output is identical on every run.
"""

import os
import sys

from content_lib import (SYSTEM_FONTS, ContentFolder, bind, box, button, comp, entity, image, mesh,
                         png, ref, res, stretch, text, tf, ui)

# The folder written to: the first argument, or the repository's own.
ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "template"))
_FOLDER = ContentFolder(ROOT)
write_bytes = _FOLDER.write_bytes
write_json = _FOLDER.write_json

LAYERS = {"Default": 0, "TransparentFX": 1, "Ignore Raycast": 2, "Water": 4, "UI": 5,
          "Player": 8, "Ground": 9, "Wall": 10, "Hazard": 11, "Goal": 12}


def bit(*names):
    m = 0
    for n in names:
        m |= 1 << LAYERS[n]
    return m


DARK = [0.1, 0.11, 0.16, 1]
WHITE = [1, 1, 1, 1]
MATERIALS = {
    "Ground": [0.42, 0.7, 0.45, 1],
    "Wall": [0.55, 0.58, 0.68, 1],
    "Hazard": [0.9, 0.25, 0.2, 1],
    "Ball": [1.0, 0.78, 0.2, 1],
    "Block": [0.95, 0.95, 1.0, 1],
    "Pillar": [0.35, 0.3, 0.45, 1],
    "Confetti": [1.0, 0.55, 0.8, 1],
}


# ---------------------------------------------------------------- pictures

def disc(inner):
    """A white disc (inner = 0) or ring (inner > 0) with a soft edge."""
    size = 64

    def pixel(x, y):
        c = (size - 1) / 2.0
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5 / c
        a = max(0.0, min(1.0, (1.0 - d) * 20))
        if inner > 0:
            a = min(a, max(0.0, min(1.0, (d - inner) * 20)))
        return (255, 255, 255, int(round(a * 255)))
    return png(size, size, pixel)


def rounded_box():
    w, h, rad = 96, 48, 14

    def pixel(x, y):
        cx = min(max(x, rad), w - 1 - rad)
        cy = min(max(y, rad), h - 1 - rad)
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        a = max(0.0, min(1.0, (rad - d) * 1.5))
        return (255, 255, 255, int(round(a * 255)))
    return png(w, h, pixel)


# ---------------------------------------------------------------- entities

def block(name, position, size, material, layer):
    return entity(name, [comp("BoxCollider", size=[1, 1, 1])] + mesh("Cube", material),
                  layer=layer, transform=tf(position=position, scale=size))


# ---------------------------------------------------------------- levels

def floor(x0, x1, z0, z1):
    """A floor tile whose top is at height 0, spanning x0..x1 and z0..z1."""
    return ((x0 + x1) / 2.0, (z0 + z1) / 2.0, x1 - x0, z1 - z0)


def goal(name, z, x=0.0):
    """The goal flag: a stack of frozen blocks between two pillars, with its own probe."""
    base = name + "/Goal"
    blocks = []
    for row in range(3):
        for col in range(3):
            blocks.append(entity("Block%d" % (row * 3 + col + 1), [
                comp("BoxCollider", size=[1, 1, 1]), comp("Rigidbody", mass=0.2, isKinematic=True),
            ] + mesh("Cube", "Block"), layer="Goal",
                transform=tf(position=[(col - 1) * 0.45, 1.6 + row * 0.45, 0], scale=[0.4, 0.4, 0.4])))
    pillars = [entity("Pillar%s" % side, [
        comp("BoxCollider", size=[1, 1, 1]), comp("Rigidbody", mass=1, isKinematic=True),
    ] + mesh("Cube", "Pillar"), layer="Goal",
        transform=tf(position=[sx * 0.9, 1.2, 0], scale=[0.2, 2.4, 0.2]))
        for side, sx in (("Left", -1), ("Right", 1))]
    # The flag's foot, which the runner's own goal probe finds.
    pad = entity("Pad", [comp("BoxCollider", size=[1, 1, 1])] + mesh("Cube", "Pillar"), layer="Goal",
                 transform=tf(position=[0, 0.05, 0], scale=[1.8, 0.1, 0.8]))
    return entity("Goal", [
        comp("GoalFlag", blockParent=ref(base + "/Blocks"),
             pillars=[ref(base + "/PillarLeft"), ref(base + "/PillarRight")]),
        comp("CollisionDetector", shape="Sphere", radius=1.3, centerOffset=[0, 0.6, 0],
             layerMask=bit("Player"), OnDetectCollision=bind(base, "GoalFlag.Touch")),
    ], [entity("Blocks", None, blocks), pad] + pillars, layer="Goal",
        transform=tf(position=[x, 0, z]))


# Each level: floor tiles, walls and hazards as (x, z, width, depth), the goal, and
# the path a good player takes (the bot follows it; the game never reads it).
LEVELS = [
    {"name": "Level1", "floor": [floor(-2, 2, -2, 16)], "walls": [], "hazards": [],
     "goal": (0, 14), "path": [(0, 14)]},
    {"name": "Level2", "floor": [floor(-4, 4, -2, 18)],
     "walls": [(-1, 7, 6, 0.6)], "hazards": [],
     "goal": (0, 16), "path": [(3, 4), (3, 10), (0, 16)]},
    {"name": "Level3", "floor": [floor(-2, 2, -2, 6), floor(-0.8, 0.8, 6, 14), floor(-3, 3, 14, 20)],
     "walls": [], "hazards": [], "goal": (0, 18), "path": [(0, 18)]},
    {"name": "Level4", "floor": [floor(-4, 4, -2, 20)], "walls": [],
     "hazards": [(-1.5, 6, 5, 0.8), (1.5, 12, 5, 0.8)],
     "goal": (0, 18), "path": [(2.8, 4), (2.8, 8), (-2.8, 10), (-2.8, 14), (0, 18)]},
    {"name": "Level5", "floor": [floor(-4, 4, -2, 12), floor(-4, -2, 12, 18), floor(-4, 4, 18, 26)],
     "walls": [(1.5, 5, 5, 0.6), (-1.5, 10, 5, 0.6)], "hazards": [(2, 21, 4, 0.8)],
     "goal": (0, 24), "path": [(-2.8, 3), (-2.8, 7), (2.8, 8), (2.8, 11.3), (-3, 11.3), (-3, 19),
                               (-2, 22), (0, 24)]},
]


def level_template(level):
    name = level["name"]
    parts = [entity("Start", transform=tf(position=[0, 0.4, 0]))]
    for i, (x, z, w, d) in enumerate(level["floor"]):
        parts.append(block("Floor%d" % (i + 1), [x, -0.5, z], [w, 1, d], "Ground", "Ground"))
    for i, (x, z, w, d) in enumerate(level["walls"]):
        parts.append(block("Wall%d" % (i + 1), [x, 0.6, z], [w, 1.2, d], "Wall", "Wall"))
    for i, (x, z, w, d) in enumerate(level["hazards"]):
        parts.append(block("Hazard%d" % (i + 1), [x, 0.05, z], [w, 0.1, d], "Hazard", "Hazard"))
    gx, gz = level["goal"]
    parts.append(goal(name, gz, gx))
    parts.append(entity("Path", None, [entity("Point%d" % (i + 1), transform=tf(position=[x, 0.4, z]))
                                       for i, (x, z) in enumerate(level["path"])]))
    return entity(name, [comp("Stage")], parts)


# ---------------------------------------------------------------- interface


def play_button(name, position, label):
    return button(name, box([0.5, 0.5], position, [520, 170]), "UI/Button",
                  [text(label, 72, color=DARK)], color=[1, 0.8, 0.25, 1],
                  components=[comp("UIButtonAnimation")])


def screen(name, type_, children, tint=None, active=None):
    comps = [comp(type_)]
    if tint is not None:
        comps.insert(0, image(color=tint))
    return ui(name, stretch(), comps, children, active=active)


def interface():
    base = "Canvas"
    title = screen("TitleScreen", "TitleScreen", [
        ui("Band", box([0.5, 0.5], [0, 570], [1080, 400]), [image(color=[0.05, 0.08, 0.2, 0.35])]),
        ui("Title", box([0.5, 0.5], [0, 640], [1000, 200]),
           [text("ROLL TO THE FLAG", 100, color=WHITE)]),
        ui("Level", box([0.5, 0.5], [0, 480], [1000, 120]),
           [text("LEVEL 1", 64, color=[1, 0.85, 0.3, 1]), comp("LevelText", m_main=ref("Main"))]),
        ui("Hint", box([0.5, 0.5], [0, -380], [1000, 100]),
           [text("Drag to roll. Mind the gaps and the red floor.", 40, color=WHITE)]),
        play_button("Start", [0, -560], "PLAY"),
    ])
    play = screen("PlayScreen", "PlayScreen", [
        ui("Level", box([0.5, 1], [0, -110], [1000, 120]),
           [text("LEVEL 1", 64, color=WHITE), comp("LevelText", m_main=ref("Main"))]),
        ui("Joystick", stretch(), [comp("JoystickInputManager", showUI=True, radius=200,
                                        baseUI=ref(base + "/PlayScreen/Joystick/Base"),
                                        joystickUI=ref(base + "/PlayScreen/Joystick/Base/Knob"))],
           [ui("Base", box([0, 0], [0, 0], [400, 400]), [image("UI/Ring", color=[1, 1, 1, 0.6])],
               [ui("Knob", box([0.5, 0.5], [0, 0], [130, 130]),
                   [image("UI/Disc", color=[1, 1, 1, 0.85])])], active=False)]),
    ], active=False)
    win = screen("WinScreen", "WinScreen", [
        ui("Title", box([0.5, 0.5], [0, 420], [1000, 200]),
           [text("LEVEL CLEAR!", 110, color=WHITE)]),
        play_button("Next", [0, -560], "NEXT"),
    ], tint=[0.1, 0.4, 0.2, 0.45], active=False)
    fail = screen("FailScreen", "FailScreen", [
        ui("Title", box([0.5, 0.5], [0, 420], [1000, 200]), [text("FAILED", 110, color=WHITE)]),
        play_button("Next", [0, -560], "RETRY"),
    ], tint=[0.45, 0.1, 0.1, 0.45], active=False)
    return entity("Canvas", [
        comp("Canvas"),
        comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1080, 1920],
             matchWidthOrHeight=0.5),
        comp("GraphicRaycaster"),
        comp("Legacy.MainUI", TitleScreen=ref(base + "/TitleScreen"),
             PlayScreen=ref(base + "/PlayScreen"), WinScreen=ref(base + "/WinScreen"),
             FailScreen=ref(base + "/FailScreen")),
    ], [title, play, win, fail], layer="UI",
        rect={"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5], "size": [1080, 1920]})


# ---------------------------------------------------------------- the scene

def write_scene():
    rig = entity("CameraRig", [comp("ChasingCameraUnit", animTime=0.6, valueInfos=[
        {"Name": "Start", "Height": 0.5, "Length": 13, "Angles": [38, 18, 0], "Offset": [0, 0, 0]},
        {"Name": "Play", "Height": 0.5, "Length": 10, "Angles": [48, 0, 0], "Offset": [0, 0, 0]},
    ])], [entity("Pivot", None, [entity("Camera", [
        comp("Camera", fieldOfView=55, nearClipPlane=0.3, farClipPlane=200,
             cullingMask=["Default", "Player", "Ground", "Wall", "Hazard", "Goal"],
             clearFlags="SolidColor", backgroundColor=[0.55, 0.75, 0.95, 1]),
        comp("AudioListener"),
    ], tag="MainCamera")])])
    holder = entity("Levels", None, [{"template": "Levels/" + lv["name"], "name": lv["name"]}
                                     for lv in LEVELS], active=False)
    world = entity("World", [comp("World", cameraUnit=ref("CameraRig"),
                                  stages=[ref("Levels/" + lv["name"]) for lv in LEVELS],
                                  winGameAction=bind("Main", "MainScene.WinGame"),
                                  loseGameAction=bind("Main", "MainScene.LoseGame"))])
    runner = entity("Runner", [
        comp("SphereCollider", radius=0.4),
        comp("Runner", m_main=ref("Main"), m_world=ref("World"),
             m_joystick=ref("Canvas/PlayScreen/Joystick"), m_groundProbe=ref("Runner/Feet"),
             m_wallProbe=ref("Runner/Nose"),
             onWin=bind("World", "World.WinGame"), onLose=bind("World", "World.LoseGame")),
        comp("CollisionDetector", shape="Sphere", radius=0.45, layerMask=bit("Goal"),
             OnDetectCollision=bind("Runner", "Runner.ReachGoal")),
    ] + mesh("Sphere", "Ball"), [
        entity("Feet", [comp("Raycaster", direction=[0, -1, 0], length=0.55, resultSize=2,
                             mask=bit("Ground"))]),
        entity("Nose", [comp("Raycaster", direction=[0, 0, 1], length=0.5, resultSize=4,
                             mask=bit("Wall"))]),
        entity("Sting", [comp("CollisionDetector", shape="Sphere", radius=0.35,
                              centerOffset=[0, -0.2, 0], layerMask=bit("Hazard"),
                              OnDetectCollision=bind("Runner", "Runner.Hit"))]),
    ], layer="Player", transform=tf(position=[0, 0.4, 0], scale=[0.8, 0.8, 0.8]))
    confetti = entity("VictoryEffect", [
        comp("ParticleSystem", playOnAwake=True, main={
            "duration": 1, "looping": False, "startLifetime": 1.5, "startSpeed": 6,
            "startSize": 0.2, "gravityModifier": 1, "simulationSpace": "World", "maxParticles": 200},
             emission={"enabled": True, "rateOverTime": 0, "bursts": [{"time": 0, "count": 120}]},
             shape={"enabled": True, "shapeType": "Sphere", "radius": 0.3}),
        comp("ParticleSystemRenderer", materials=[res("Materials/Confetti")]),
    ], active=False, transform=tf(position=[0, 1, 0]))
    main = entity("Main", [
        comp("MainScene", ui=ref("Canvas"), world=ref("World"), victoryEffect=ref("Runner/VictoryEffect")),
        comp("PrefsManager"),
    ])
    runner["children"].append(confetti)
    # The kit's root: the logo, the common dialogs with the quit dialog on the back key,
    # the buttons' click. It outlives the scene, so a reload keeps the one it has.
    kit_root = {"template": "Prefabs/Kit/GameManager", "name": "GameManager"}
    write_json("scenes/Main.scene.json", {"entities": [
        entity("EventSystem", [comp("EventSystem")]), kit_root, main, rig, world, runner, holder,
        entity("Light", transform=tf(position=[0, 10, 0], euler=[50, -30, 0])), interface()]})


def main():
    # The game's identity: its name on the logo, the quit dialog and the window, and the
    # folder of its own settings and caches.
    write_json("build.json", {"product": "Template", "dataFolder": "longshot-template",
                              "scenes": ["Main"], "fonts": SYSTEM_FONTS})
    write_json("layers.json", {"layers": LAYERS, "tags": ["Untagged", "MainCamera", "Player"]})
    for name, color in MATERIALS.items():
        write_json("resources/Materials/%s.material.json" % name, {"shader": "Standard", "color": color})
    write_bytes("resources/UI/Disc.png", disc(0))
    write_bytes("resources/UI/Ring.png", disc(0.82))
    write_bytes("resources/UI/Button.png", rounded_box())
    for level in LEVELS:
        write_json("resources/Levels/%s.prefab.json" % level["name"], level_template(level))
    write_scene()


if __name__ == "__main__":
    main()
