#!/usr/bin/env python3
"""Writes the game's content under content/: the build list, the interface, main,
tutorial and stage scenes, the resource templates, materials, synthesised sounds
and tiny PNG pictures. Standard library only; the output is the same on every run.

    python3 tools/make_content.py [content-dir]
"""

import math
import os
import struct
import sys
import wave

from content_lib import ContentFolder, box, comp, png, ref, res, stretch, tf

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), "..", "content"))
RES = os.path.join(ROOT, "resources")
# Files shipped unprocessed, read through file requests (the kit's sound table).
RAW = os.path.join(ROOT, "raw")
SCENES = os.path.join(ROOT, "scenes")
_FOLDER = ContentFolder(ROOT)
write_bytes = _FOLDER.write_bytes
write_text = _FOLDER.write_text
write_json = _FOLDER.write_json

STAGE_COUNT = 20
# Faces for texts without a font of their own (Latin, then CJK for the alerts); the
# packages fonts-dejavu-core and fonts-droid-fallback install them.
SYSTEM_FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"]
EYE_HEIGHT = 1.5          # the camera rig stands at (0, EYE_HEIGHT, 0) looking along +Z
MUSIC = "Sounds/BGM"
GUNSHOT = "Sounds/Gunshot"
BUTTON_CLICK = "Button"


# ---------------------------------------------------------------- helpers

def entity(name, components=None, children=None, **keys):
    e = {"name": name}
    for k in ("tag", "layer", "active", "transform", "rect"):
        if k in keys and keys[k] is not None:
            e[k] = keys[k]
    if components:
        e["components"] = components
    if children:
        e["children"] = children
    return e


def mesh(kind, *materials):
    return [comp("MeshFilter", mesh=res("Meshes/" + kind)),
            comp("MeshRenderer", materials=[res("Materials/" + m) for m in materials])]


def model(kind, scale, material, position=None, slots=1, layer=None):
    """A visual child: the mesh scaled, no collider (colliders sit on the bone, unscaled)."""
    return entity("Model", mesh(kind, *([material] * slots)),
                  transform=tf(position=position or [0, 0, 0], scale=scale), layer=layer)


# UI rectangles: a stretched full-screen rectangle, or a box anchored at one point.
def image(sprite=None, color=None, raycast=False, **more):
    c = comp("Image", raycastTarget=raycast)
    if color is not None:
        c["color"] = color
    if sprite is not None:
        c["sprite"] = res(sprite)
    c.update(more)
    return c


def text(value, size=48, align="MiddleCenter", color=None):
    c = comp("Text", raycastTarget=False, text=value, fontSize=size, alignment=align,
             horizontalOverflow="Overflow", verticalOverflow="Overflow")
    if color is not None:
        c["color"] = color
    return c


def ui(name, rect, components=None, children=None, active=None):
    return entity(name, components, children, layer="UI", rect=rect, active=active)


def button(name, rect, behaviour, target_path, sprite="Icons/Button", label=None,
           active=None):
    children = [ui("Label", stretch(), [text(label, 48, color=[0.12, 0.12, 0.16, 1])])] if label else None
    return ui(name, rect, [
        image(sprite, raycast=True),
        comp("Button", onClick=[{"target": ref(target_path), "method": behaviour + ".OnClick"}]),
        comp(behaviour),
        press_feedback(),
    ], children, active=active)


def press_feedback():
    """Every button shrinks while pressed, clicks and buzzes (when those are on) on the press."""
    return comp("UIButtonAnimation", decreaseScale=0.08)


# An entrance: from small to a little past the rest size, then settling on it.
POP_CURVE = {"keys": [[0, 0, 0, 3.2], [0.65, 1.1, 0, 0], [1, 1, 0, 0]]}


def pop_in(seconds, shrink=0.6):
    """Grows the element to its rest scale each time it is shown, on real time."""
    return comp("UIScaleAnimation", animateOnEnable=True, animTime=seconds, scaleToInitScale=True,
                deltaScale=[shrink, shrink, 0], animCurve=POP_CURVE)


# ---------------------------------------------------------------- pictures

def disc(rgb, inner=0.0):
    def pixel(x, y):
        d = math.hypot(x - 15.5, y - 15.5) / 15.5
        return (*rgb, 255) if inner <= d <= 1.0 else (0, 0, 0, 0)
    return pixel


SCOPE_PIXELS = 512


def scope_lens(x, y):
    """The scope's lens: clear inside a soft-edged circle, black outside, a thin
    cross-hair with a gap at the centre and a dark rim."""
    c = (SCOPE_PIXELS - 1) / 2.0
    d = math.hypot(x - c, y - c) / c
    edge = min(1.0, max(0.0, (d - 0.96) / 0.02))  # 0 inside, 1 outside, smooth between
    if edge >= 1.0:
        return (0, 0, 0, 255)
    alpha = edge
    if 0.90 <= d < 0.96:
        alpha = max(alpha, 0.55)
    dx, dy = abs(x - c), abs(y - c)
    if (dx < 1.5 and dy > 12) or (dy < 1.5 and dx > 12):
        alpha = max(alpha, 0.85)
    return (0, 0, 0, int(round(alpha * 255)))


def write_pictures():
    size = 32
    pictures = {
        "Icons/Enemy": disc((220, 40, 40)),
        "Icons/Bullet": lambda x, y: (230, 190, 60, 255) if 11 <= x <= 20 and 3 <= y <= 28
        else (0, 0, 0, 0),
        "Icons/Button": lambda x, y: (250, 250, 250, 255),
        "Icons/Panel": lambda x, y: (20, 20, 30, 200),
        "Icons/Bar": lambda x, y: (90, 200, 90, 255),
        "Icons/Hint": disc((250, 210, 40)),
        "Icons/Setting": disc((200, 200, 200), 0.45),
    }
    for name, pixel in pictures.items():
        write_bytes("resources/%s.png" % name, png(size, size, pixel))
    write_bytes("resources/Icons/Scope.png", png(SCOPE_PIXELS, SCOPE_PIXELS, scope_lens))
    # Stage-group pictures: a horizon whose colour shifts with the group.
    numbers = [0, 1] + list(range(4, STAGE_COUNT + 1, 4))
    for n in numbers:
        hue = (n * 37) % 256

        def pixel(x, y, hue=hue):
            if y < 18:
                return (60 + hue // 3, 120, 200 - hue // 4, 255)
            return (70, 110 + hue // 5, 50, 255)
        write_bytes("resources/StageImage/%03d.png" % n, png(size, size, pixel))
    # The stage thumbnails as one atlas for the kit's sprite atlas manager: one
    # tile a stage, "Stage_01" first, a horizon with the stage's own colours.
    tiles = STAGE_COUNT

    def tile(x, y):
        k = x // size + 1
        hue = (k * 53) % 256
        if y % size >= 18:
            return (50 + hue // 3, 110 + hue // 6, 210 - hue // 4, 255)
        return (60 + hue // 8, 100 + hue // 4, 45, 255)
    write_bytes("resources/Atlases/Stages.png", png(size * tiles, size, tile))
    write_json("resources/Atlases/Stages.atlas.json", {"sprites": [
        {"name": "Stage_%02d" % k, "rect": [(k - 1) * size, 0, size, size]}
        for k in range(1, tiles + 1)]})


def muzzle_flash(x, y):
    """A hot white core in a yellow-orange glow with six short spikes; alpha falls to 0 at the rim."""
    c = 63.5
    dx, dy = (x - c) / c, (y - c) / c
    d = math.hypot(dx, dy)
    if d >= 1:
        return (0, 0, 0, 0)
    rays = abs(math.cos(3 * math.atan2(dy, dx))) ** 12 * (1 - d) ** 1.5
    glow = (1 - d) ** 2.2
    a = min(1.0, glow + 0.8 * rays)
    heat = min(1.0, (1 - d) ** 3 * 2.5)   # 1 white at the core, 0 orange at the edge
    return (255, int(170 + 85 * heat), int(60 + 195 * heat), int(round(255 * a)))


def hit_marker(x, y):
    """Four white ticks on the diagonals round a clear centre, with a dark edge so the mark reads
    on sky and on walls alike; the game tints it."""
    c = 31.5
    dx, dy = abs(x - c), abs(y - c)
    along = (dx + dy) / math.sqrt(2)
    across = abs(dx - dy) / math.sqrt(2)
    if not 9 <= along <= 29:
        return (0, 0, 0, 0)
    if across <= 2.2:
        return (255, 255, 255, 255)
    if across <= 3.6:
        return (0, 0, 0, 150)
    return (0, 0, 0, 0)


def write_shot_pictures():
    write_bytes("resources/Icons/MuzzleFlash.png", png(128, 128, muzzle_flash))
    write_bytes("resources/Icons/HitMarker.png", png(64, 64, hit_marker))


def shot_feedback_hud(base):
    """The shot's flash over the whole view, and the hit marker at the crosshair; both hidden
    until a shot and never in the way of a touch."""
    root = base + "/ShotFeedback"
    quiet = {"interactable": False, "blocksRaycasts": False}
    flash = ui("Flash", stretch(), [comp("CanvasGroup", alpha=0, **quiet)], [
        ui("Tint", stretch(), [image(color=[1, 0.9, 0.7, 0.18])]),
        ui("Glow", box([0.5, 0.5], [0, -140], [1100, 1100]), [image("Icons/MuzzleFlash")]),
    ], active=False)
    marker = ui("HitMarker", box([0.5, 0.5], [0, 0], [150, 150]),
                [comp("CanvasGroup", alpha=0, **quiet), image("Icons/HitMarker")], active=False)
    return ui("ShotFeedback", stretch(), [comp("ShotFeedback", m_flash=ref(root + "/Flash"),
                                               m_hitMarker=ref(root + "/HitMarker"))],
              [flash, marker])


# ---------------------------------------------------------------- sounds

class Noise:
    """A fixed linear congruential generator, so the noise is the same every run."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def write_wave(name, rate, samples, folder=RES):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples)
    path = os.path.join(folder, name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def write_sounds():
    rate = 11025
    noise = Noise(7)
    n = int(rate * 0.45)
    write_wave("Sounds/Death", rate, [
        0.7 * math.exp(-i / (rate * 0.08)) * (0.6 * noise.next() + 0.4 * math.sin(2 * math.pi * 110 * i / rate))
        for i in range(n)])
    n = int(rate * 0.35)
    write_wave("Sounds/Fail", rate, [
        0.5 * (1 - i / n) * math.sin(2 * math.pi * (440 - 220 * i / n) * i / rate) for i in range(n)])

    def click(i, at):
        t = i - int(at * rate)
        return math.exp(-t / (rate * 0.01)) * noise.next() if t >= 0 else 0.0
    n = int(rate * 0.6)
    write_wave("Sounds/Sniper Reload", rate, [0.6 * (click(i, 0.0) + click(i, 0.3)) for i in range(n)])
    # The kit's sound table: the button click and the game's loop.
    write_wave("Sounds/" + BUTTON_CLICK, rate, [
        0.5 * math.exp(-i / (rate * 0.004)) * math.sin(2 * math.pi * 1800 * i / rate)
        for i in range(int(rate * 0.05))], folder=RAW)


def write_gunshot():
    """The shot: a sharp crack, the blast, a low boom falling in pitch, and a tail with one
    echo off the far buildings."""
    rate = 11025
    noise = Noise(19)
    n = int(rate * 0.9)
    raw = [noise.next() for _ in range(n)]
    low, low2, out = 0.0, 0.0, []
    phase = 0.0
    for i in range(n):
        t = i / rate
        low += 0.18 * (raw[i] - low)      # dark noise for the blast and the tail
        low2 += 0.05 * (low - low2)
        phase += 2 * math.pi * (45 + 95 * math.exp(-t / 0.06)) / rate
        crack = raw[i] * math.exp(-t / 0.004)
        blast = 2.2 * low * math.exp(-t / 0.05)
        boom = 0.9 * math.sin(phase) * math.exp(-t / 0.13) * min(1.0, t / 0.002)
        tail = 3.0 * low2 * math.exp(-t / 0.28)
        echo_t = t - 0.17
        echo = 1.4 * low2 * math.exp(-echo_t / 0.12) if echo_t > 0 else 0.0
        out.append(crack + blast + boom + tail + echo)
    peak = max(abs(v) for v in out)
    write_wave(GUNSHOT, rate, [0.95 * math.tanh(1.3 * v / peak) / math.tanh(1.3) for v in out])


# The background loop: sixteen bars in A minor at 120 beats a minute, 32 s, in four phrases
# that add the parts one after another (pad and bass; then the arpeggio and the drums; then
# the tune), so it does not tire the ear the way a short loop does.
MUSIC_SECONDS = 32.0
MUSIC_BPM = 120


def _note(name):
    """MIDI number of a note name such as "A4", "G#3"."""
    steps = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    sharp = 1 if name[1] == "#" else 0
    return 12 * (int(name[1 + sharp:]) + 1) + steps[name[0]] + sharp


def _freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


MUSIC_CHORDS = {  # pad voicing, bass root
    "Am": (["A3", "C4", "E4"], "A2"), "F": (["F3", "A3", "C4"], "F2"),
    "C": (["G3", "C4", "E4"], "C3"), "G": (["G3", "B3", "D4"], "G2"),
    "E": (["G#3", "B3", "E4"], "E2"), "Em": (["G3", "B3", "E4"], "E2"),
    "Dm": (["A3", "D4", "F4"], "D2"),
}
MUSIC_BARS = ["Am", "F", "C", "G", "Am", "F", "G", "E", "F", "G", "Em", "Am", "Dm", "F", "G", "E"]
# The tune of the last two phrases: (note, beats) per bar.
MUSIC_TUNE = [
    [("A4", 2), ("C5", 1), ("A4", 1)], [("G4", 2), ("B4", 1), ("D5", 1)],
    [("E5", 3), ("D5", 1)], [("C5", 2), ("B4", 1), ("A4", 1)],
    [("D5", 2), ("F5", 1), ("E5", 1)], [("C5", 2), ("A4", 2)],
    [("B4", 1), ("C5", 1), ("D5", 2)], [("G#4", 2), ("B4", 2)],
]


def music_samples(rate):
    total = int(rate * MUSIC_SECONDS)
    beat = 60.0 / MUSIC_BPM
    buf = [0.0] * total
    noise = Noise(11)

    def add(start, seconds, voice):
        # Tails past the end wrap round to the start, so the loop joins without a seam.
        first = int(start * rate)
        for i in range(int(seconds * rate)):
            buf[(first + i) % total] += voice(i / rate)

    def pad(f, length, level):
        def v(t):
            env = min(1.0, t / 0.35) * min(1.0, max(0.0, (length - t) / 0.5))
            return level * env * (math.sin(2 * math.pi * f * t) + 0.5 * math.sin(2 * math.pi * f * 1.003 * t)
                                  + 0.15 * math.sin(4 * math.pi * f * t))
        return v

    def pluck(f, decay, level, bright=0.35):
        def v(t):
            env = min(1.0, t / 0.004) * math.exp(-t / decay)
            return level * env * (math.sin(2 * math.pi * f * t) + bright * math.sin(4 * math.pi * f * t)
                                  + 0.1 * math.sin(6 * math.pi * f * t))
        return v

    def kick(t):
        return 0.5 * math.exp(-t / 0.09) * math.sin(2 * math.pi * (50 * t + 60 * 0.04 * (1 - math.exp(-t / 0.04))))

    def hat(level):
        return lambda t: level * math.exp(-t / 0.018) * noise.next()

    for bar, name in enumerate(MUSIC_BARS):
        start = bar * 4 * beat
        phrase = bar // 4
        chord, root = MUSIC_CHORDS[name]
        for n in chord:
            add(start, 4 * beat + 0.5, pad(_freq(_note(n)), 4 * beat + 0.5, 0.05))
        for b in (0, 2):
            add(start + b * beat, 1.6, pluck(_freq(_note(root)), 0.45, 0.22, 0.6))
        if phrase >= 1:
            tones = [_note(n) + 12 for n in chord] + [_note(chord[0]) + 24]
            pattern = [0, 1, 2, 3, 2, 1, 0, 1] if phrase != 2 else [0, 2, 1, 3, 0, 2, 1, 3]
            for e, k in enumerate(pattern):
                add(start + e * beat / 2, 0.5, pluck(_freq(tones[k]), 0.12, 0.07))
            for b in range(4):
                if b % 2 == 0:
                    add(start + b * beat, 0.35, kick)
                add(start + (b + 0.5) * beat, 0.06, hat(0.05 if phrase >= 2 else 0.03))
        if phrase >= 2:
            at = start
            for n, beats in MUSIC_TUNE[bar - 8]:
                add(at, beats * beat + 0.4, pluck(_freq(_note(n)), 0.25 + 0.12 * beats, 0.13, 0.5))
                at += beats * beat
    peak = max(abs(v) for v in buf)
    return [0.8 * math.tanh(v / peak * 1.2) / math.tanh(1.2) for v in buf]


def write_music():
    rate = 11025
    music = music_samples(rate)
    write_wave(MUSIC, rate, music)
    write_wave(MUSIC, rate, music, folder=RAW)


# ---------------------------------------------------------------- materials

MATERIALS = {
    "Dead_Human": {"shader": "Custom/DeadHuman", "color": [0.45, 0.45, 0.45, 1]},
    "HumanOutline": {"shader": "Toon/Blended Outline", "color": [1, 1, 1, 1],
                     "colors": {"_OutlineColor": [1, 0.85, 0.1, 1]}, "floats": {"_Outline": 0.006}},
    "Preview": {"shader": "Custom/Preview", "color": [1, 0.2, 0.2, 1]},
    "Human_Skin": {"shader": "Toon/Lit", "color": [0.96, 0.8, 0.66, 1]},
    "Human_Shirt": {"shader": "Toon/Lit", "color": [0.2, 0.35, 0.75, 1]},
    "Human_Pants": {"shader": "Toon/Lit", "color": [0.22, 0.22, 0.25, 1]},
    "Hat": {"shader": "Toon/Lit", "color": [0.55, 0.3, 0.1, 1]},
    "Blood": {"shader": "Particles/Standard Unlit", "color": [0.7, 0, 0, 1]},
    "Spark": {"shader": "Particles/Standard Unlit", "color": [1, 0.85, 0.4, 1]},
    "Victory": {"shader": "Particles/Standard Unlit", "color": [1, 0.9, 0.2, 1]},
    "Gun": {"shader": "Standard", "color": [0.15, 0.15, 0.17, 1], "floats": {"_Metallic": 0.8}},
    "Ground": {"shader": "Standard", "color": [0.42, 0.55, 0.3, 1]},
    "Wall": {"shader": "Standard", "color": [0.75, 0.7, 0.62, 1]},
    "Crate": {"shader": "Standard", "color": [0.6, 0.42, 0.2, 1]},
    "Metal": {"shader": "Standard", "color": [0.5, 0.52, 0.55, 1], "floats": {"_Metallic": 0.9}},
    "Sign": {"shader": "Standard", "color": [0.85, 0.25, 0.18, 1]},
    "VertexColor": {"shader": "Unlit/VertexColor", "color": [1, 1, 1, 1]},
}


def write_materials():
    for name, doc in MATERIALS.items():
        write_json("resources/Materials/%s.material.json" % name, doc)


# ---------------------------------------------------------------- templates

def particles(name, material, burst, lifetime, speed, size, play_on_awake, position=None):
    return entity(name, [
        comp("ParticleSystem", playOnAwake=play_on_awake, main={
            "duration": 0.5, "looping": False, "startLifetime": lifetime, "startSpeed": speed,
            "startSize": size, "gravityModifier": 1, "simulationSpace": "World", "maxParticles": 200},
             emission={"enabled": True, "rateOverTime": 0, "bursts": [{"time": 0, "count": burst}]},
             shape={"enabled": True, "shapeType": "Sphere", "radius": 0.05}),
        comp("ParticleSystemRenderer", materials=[res("Materials/" + material)]),
    ], transform=tf(position=position or [0, 0, 0]))


def human_template():
    target = "Target"

    def bone(name, position, collider, visual, children=(), markers=()):
        comps = [comp(m) for m in markers] + [comp("RagdollJoint"), collider]
        return entity(name, comps, [visual] + list(children), layer=target,
                      transform=tf(position=position))

    hat = entity("Hat", [comp("UncharacterItem")],
                 [model("Cylinder", [0.3, 0.06, 0.3], "Hat", layer=target)],
                 layer=target, transform=tf(position=[0, 0.15, 0]))
    head = bone("Head", [0, 0.55, 0], comp("SphereCollider", radius=0.14),
                model("Sphere", [0.28, 0.28, 0.28], "Human_Skin", slots=2, layer=target),
                [hat, particles("BloodHead", "Blood", 30, 0.6, 2.0, 0.05, False)],
                markers=["HumanoidHead"])

    def arm(name, x):
        return bone(name, [x, 0.38, 0],
                    comp("CapsuleCollider", radius=0.06, height=0.6, direction=1, center=[0, -0.28, 0]),
                    model("Capsule", [0.12, 0.3, 0.12], "Human_Shirt", [0, -0.28, 0], 2, target))

    def leg(name, x):
        return bone(name, [x, -0.1, 0],
                    comp("CapsuleCollider", radius=0.08, height=0.9, direction=1, center=[0, -0.42, 0]),
                    model("Capsule", [0.16, 0.45, 0.16], "Human_Pants", [0, -0.42, 0], 2, target))

    spine = bone("Spine", [0, 0.12, 0],
                 comp("BoxCollider", size=[0.42, 0.5, 0.24], center=[0, 0.2, 0]),
                 model("Cube", [0.42, 0.5, 0.24], "Human_Shirt", [0, 0.2, 0], 2, target),
                 [head, arm("ArmL", -0.28), arm("ArmR", 0.28),
                  particles("BloodBody", "Blood", 40, 0.7, 2.5, 0.06, False, [0, 0.2, 0])])
    hips = bone("Hips", [0, 1.0, 0], comp("BoxCollider", size=[0.38, 0.22, 0.22]),
                model("Cube", [0.38, 0.22, 0.22], "Human_Pants", slots=2, layer=target),
                [spine, leg("LegL", -0.1), leg("LegR", 0.1)], markers=["HumanoidHips"])
    return entity("Human", [comp("HumanBehaviour", nRoundIndex=0)], [hips], layer=target)


def effect_template(name, material, burst, lifetime, speed, size, seconds):
    e = particles(name, material, burst, lifetime, speed, size, True)
    e["components"].append(comp("DestroyBehaviour", delay=seconds))
    return e


def screen_fade_template():
    # Black at the stage change only: the fade starts 2 s after the win, the next stage loads at
    # 2.85 s (0.85 s into the fade) and shows at once as the black lifts. While it is up, the
    # fade takes every touch, so the scope is not raised over a dark screen.
    return ui("ScreenFade", stretch(), [
        comp("ScreenFadeBehaviour"),
        comp("CanvasGroup", alpha=0, interactable=False, blocksRaycasts=True),
        comp("Animator", defaultState="Fade", states=[{
            "name": "Fade", "loop": False, "tracks": [
                {"path": "", "property": "field", "component": "CanvasGroup", "field": "alpha",
                 "x": [[0, 0], [0.75, 1], [0.9, 1], [1.2, 0]]}]}]),
        comp("DestroyBehaviour", delay=1.2),
    ], [ui("Black", stretch(), [image(color=[0, 0, 0, 1], raycast=True)])])


def settings_template():
    root = "SettingsScreen"

    def option(key, label, y):
        return ui(key, box([0.5, 0.5], [0, y], [600, 120]), [
            image("Icons/Button", raycast=True, color=[0.85, 0.85, 0.9, 1]),
            comp("Button", onClick=[{"target": ref(root + "/Panel/" + key),
                                     "method": "ConfigOption.OnClick"}]),
            # The keys say what is off, so the indicator shows while the option is on.
            comp("ConfigOption", id=key, inverse=True, m_on=ref(root + "/Panel/" + key + "/On")),
            press_feedback(),
        ], [ui("Label", box([0, 0.5], [40, 0], [380, 100], [0, 0.5]), [text(label, 44, "MiddleLeft",
                                                                           [0.1, 0.1, 0.1, 1])]),
            ui("On", box([1, 0.5], [-70, 0], [80, 80]), [image("Icons/Bar")])])

    panel = ui("Panel", box([0.5, 0.5], [0, 0], [760, 900]), [image("Icons/Panel", raycast=True)], [
        ui("Title", box([0.5, 1], [0, -90], [600, 100]), [text("SETTINGS", 64)]),
        option("NotBgsound", "MUSIC", 180),
        option("NotSound", "SOUND", 30),
        option("NotVibration", "VIBRATION", -120),
        button("Save", box([0.5, 0], [-160, 110], [260, 110]), "ButtonSetting",
               root + "/Panel/Save", label="OK"),
        button("Close", box([0.5, 0], [160, 110], [260, 110]), "ButtonClose",
               root + "/Panel/Close", label="CLOSE"),
    ])
    return ui(root, stretch(), [comp("ViewConfig"), image(color=[0, 0, 0, 0.6], raycast=True)],
              [panel])


def write_templates():
    write_json("resources/Prefabs/Human.prefab.json", human_template())
    write_json("resources/Impact.prefab.json",
               effect_template("Impact", "Spark", 12, 0.3, 1.5, 0.04, 1.0))
    write_json("resources/Spark.prefab.json",
               effect_template("Spark", "Spark", 10, 0.25, 2.0, 0.04, 1.0))
    # Placed at the camera with its rotation: the burst goes off ahead of the view, not in the lens.
    write_json("resources/Victory_Effect Variant.prefab.json", entity(
        "Victory_Effect Variant", [comp("DestroyBehaviour", delay=3.0)],
        [particles("Burst", "Victory", 120, 1.5, 3.0, 0.07, True, position=[0, 0.8, 6])]))
    write_json("resources/ScreenFade.prefab.json", screen_fade_template())
    write_json("resources/SettingsScreen.prefab.json", settings_template())
    write_json("resources/Thirdparts.prefab.json", entity("Thirdparts", None, [
        entity("Analytics", [comp("AnalyticsEventListener")]),
        entity("Social", [comp("SocialSdkEventListener")]),
    ]))


# ---------------------------------------------------------------- interface scene

def interface():
    base = "Canvas/Interface"
    white = [1, 1, 1, 1]
    enemies = [ui("Enemy%d" % (i + 1), box([0, 0.5], [30 + i * 70, 0], [60, 60], [0, 0.5]),
                  [image("Icons/Enemy")]) for i in range(5)]
    bullets = [ui("Bullet%d" % (i + 1), box([1, 0.5], [-30 - i * 50, 0], [40, 80], [1, 0.5]),
                  [image("Icons/Bullet")]) for i in range(8)]
    # Reference screen 1080 x 1920, rows from the top: time, stage label and settings;
    # enemy icons; the targets panel; the status panel (at the stage start) or the
    # preview (while aiming). The bullets sit at the bottom right.
    play_view = ui("PlayView", stretch(), None, [
        ui("Enemies", box([0, 1], [20, -170], [420, 80], [0, 1]), None, enemies),
        ui("Bullets", box([1, 0], [-20, 40], [440, 100], [1, 0]), None, bullets),
        ui("Targets", box([0.5, 1], [0, -300], [400, 90]), [image("Icons/Panel")], [
            ui("TargetText", stretch(), [text("", 56, color=white)])]),
    ])
    status = ui("Status", box([0.5, 1], [0, -560], [900, 220]), [image("Icons/Panel")], [
        ui("LevelText", box([0.5, 1], [0, -45], [600, 70]), [text("LEVEL 1", 56, color=white)]),
        ui("NowStage", box([0, 0], [20, 20], [110, 110], [0, 0]), [image("StageImage/000")]),
        ui("NextStage", box([1, 0], [-20, 20], [110, 110], [1, 0]), [image("StageImage/004")]),
        ui("Bar", box([0.5, 0], [0, 40], [560, 40]), [image("Icons/Panel")], [
            ui("Fill", stretch(), [image("Icons/Bar", imageType="Filled", fillMethod="Horizontal",
                                         fillOrigin=0, fillAmount=0)])]),
        ui("StatusText", box([0.5, 0], [0, 110], [300, 60]), [text("0/20", 40, color=white)]),
    ])
    # The lens keeps its round shape on any screen; black fills the rest.
    black = [0, 0, 0, 1]
    scope = ui("Scope", stretch(), None, [
        ui("Lens", box([0.5, 0.5], [0, 0], [1080, 1080]), [image("Icons/Scope")]),
        ui("Above", {"anchorMin": [0, 0.5], "anchorMax": [1, 1], "pivot": [0.5, 0],
                     "position": [0, 540], "size": [0, -540]}, [image(color=black)]),
        ui("Below", {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "pivot": [0.5, 1],
                     "position": [0, -540], "size": [0, -540]}, [image(color=black)]),
    ], active=False)
    children = [
        ui("StageLabel", box([0.5, 1], [0, -60], [600, 90]),
           [text("STAGE 1", 64, color=white), comp("TextBehaviour"),
            comp("UINumberAnimation", animTime=0.6)]),
        scope,
        play_view,
        ui("Main", stretch(), None, [status]),
        shot_feedback_hud(base),
        ui("Alert", box([0.5, 0.5], [0, 430], [800, 140]),
           [text("", 96, color=[1, 0.9, 0.2, 1]), comp("Shadow"), comp("TextBehaviour"),
            pop_in(0.3)], active=False),
        # Clear until a target's preview camera feeds it (the camera then clears to this colour).
        ui("Preview", box([1, 1], [-30, -280], [300, 300], [1, 1]), [comp("PreviewBehaviour")],
           [ui("Image", stretch(), [comp("RawImage", raycastTarget=False, color=[1, 1, 1, 0])])],
           active=False),
        ui("TapToPlay", box([0.5, 0], [0, 420], [800, 120]), [text("TAP TO PLAY", 72, color=white)]),
        # The time label: empty until the game sets a time on it (the stage flow sets none).
        ui("Time", box([0, 1], [30, -40], [300, 70], [0, 1]), [text("", 44, "MiddleLeft", white)]),
        button("Hint", box([0, 0], [40, 180], [150, 150], [0, 0]), "ButtonHint", base + "/Hint",
               sprite="Icons/Hint", active=False),
        button("Setting", box([1, 1], [-30, -30], [120, 120], [1, 1]), "ButtonConfig",
               base + "/Setting", sprite="Icons/Setting"),
        # The success view fades in while its title pops up.
        ui("Success", stretch(), [image(color=[0, 0, 0, 0.35]), comp("CanvasGroup"),
                                  comp("UIFadeAnimation", animateOnEnable=True, animTime=0.25,
                                       startFromTransparent=True, fadeOutValue=1, repeatNum=1)], [
            ui("Title", box([0.5, 0.5], [0, 250], [900, 160]), [text("STAGE CLEAR", 110, color=white),
                                                                 pop_in(0.4, 0.7)]),
            button("Next", box([0.5, 0.5], [0, -250], [460, 150]), "ButtonNextStage",
                   base + "/Success/Next", label="NEXT"),
        ], active=False),
        ui("Failed", stretch(), [image(color=[0, 0, 0, 0.55])], [
            ui("Title", box([0.5, 0.5], [0, 250], [900, 160]), [text("FAILED", 110, color=white)]),
            button("Restart", box([0.5, 0.5], [0, -150], [460, 150]), "ButtonRestart",
                   base + "/Failed/Restart", label="RESTART"),
        ], active=False),
    ]
    listener = comp(
        "InterfaceEventListener",
        m_stageLabel=ref(base + "/StageLabel"),
        m_scope=ref(base + "/Scope"),
        m_PlayView=ref(base + "/PlayView"),
        m_SuccessView=ref(base + "/Success"),
        m_FailedView=ref(base + "/Failed"),
        m_alert=ref(base + "/Alert"),
        Enemies=[ref(base + "/PlayView/Enemies/Enemy%d" % (i + 1)) for i in range(5)],
        Bullets=[ref(base + "/PlayView/Bullets/Bullet%d" % (i + 1)) for i in range(8)],
        m_preview=ref(base + "/Preview"),
        m_status=ref(base + "/Main/Status"),
        m_level_text=ref(base + "/Main/Status/LevelText"),
        m_status_text=ref(base + "/Main/Status/StatusText"),
        m_target_text=ref(base + "/PlayView/Targets/TargetText"),
        m_bullet=ref(base + "/PlayView/Bullets"),
        m_status_bar=ref(base + "/Main/Status/Bar/Fill"),
        m_main=ref(base + "/Main"),
        m_hint=ref(base + "/Hint"),
        m_now_stage=ref(base + "/Main/Status/NowStage"),
        m_next_stage=ref(base + "/Main/Status/NextStage"),
        m_tap_to_play=ref(base + "/TapToPlay"),
        m_setting=ref(base + "/Setting"),
        m_second=ref(base + "/Time"),
    )
    return ui("Interface", stretch(), [listener], children)


def write_main_ui():
    canvas = entity("Canvas", [
        comp("Canvas"),
        comp("CanvasScaler", uiScaleMode="ScaleWithScreenSize", referenceResolution=[1080, 1920],
             matchWidthOrHeight=0.5),
        comp("GraphicRaycaster"),
        comp("CanvasBehaviour", nDepth="UI"),
    ], [interface()], layer="UI",
        rect={"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5], "size": [1080, 1920]})
    write_json("scenes/MainUI.scene.json", {"entities": [
        entity("EventSystem", [comp("EventSystem")]), canvas]})


# ---------------------------------------------------------------- start-up scene

def write_startup():
    """The loader, and the kit's managers, which live as long as the start-up scene."""
    sound = entity("SoundManager", [
        comp("SoundManager", oneShotAudioSource=ref("Kit/SoundManager/OneShot"),
             loopAudioSource=ref("Kit/SoundManager/Loop"),
             clipInfos=[{"Name": BUTTON_CLICK, "Path": "Sounds/%s.wav" % BUTTON_CLICK, "Type": "WAV"},
                        {"Name": "Loop", "Path": MUSIC + ".wav", "Type": "WAV"}],
             buttonClipIndex=0),
    ], [entity("OneShot", [comp("AudioSource", playOnAwake=False)]),
        entity("Loop", [comp("AudioSource", playOnAwake=False, loop=True)])])
    kit = entity("Kit", [], [
        entity("AccessManager", [comp("AccessManager")]),
        entity("DeviceManager", [comp("DeviceManager")]),
        sound,
        entity("ObjectManager", [comp("ObjectManager")]),
        entity("SpriteAtlasManager", [comp("SpriteAtlasManager",
                                           spriteAtlas=res("Atlases/Stages"))]),
    ])
    # The kit's root with the common UI (logo, dialogs) lives on past the start-up
    # scene; the game's answers to its back key and rate-app flow sit beside it.
    kit_root = {"template": "Prefabs/Kit/GameManager", "name": "GameManager"}
    dialogs = entity("KitDialogs", [comp("KitDialogs")])
    write_json("scenes/Startup.scene.json", {"entities": [
        entity("Loader", [comp("Loader")]), kit, kit_root, dialogs]})


# ---------------------------------------------------------------- main scene

def write_main():
    lens = entity("Camera", [
        comp("Camera", fieldOfView=60, nearClipPlane=0.3, farClipPlane=200, depth=-1,
             cullingMask=["Default", "TransparentFX", "Ignore Raycast", "Water", "Target", "Field"],
             clearFlags="SolidColor", backgroundColor=[0.55, 0.72, 0.9, 1]),
        comp("RotationBehaviour"),
        comp("TranslateBehaviour", isLocal=True),
        comp("NightVisionEffect", enabled=False),
        comp("AudioListener"),
    ], tag="MainCamera", transform=tf(position=[0, 0, 0]))
    rig = entity("GameCamera", [comp("GameCamera")], [lens],
                 transform=tf(position=[0, EYE_HEIGHT, 0]))
    player = entity("PlayerController", [
        comp("AudioSource", clip=res(MUSIC), loop=True, playOnAwake=False, volume=0.5),
        comp("BgsoundBehaviour"),
        comp("PlayerController"),
    ])
    # The sky: deep blue overhead fading to a pale horizon, drawn before the camera's view.
    sky = entity("Sky", [comp("GradientBackground", backgroundCam=ref("GameCamera/Camera"),
                              topColor=[0.18, 0.4, 0.78, 1], bottomColor=[0.86, 0.91, 0.96, 1],
                              gradientLayerMask=["Gradient"],
                              vertexColorOnly=res("Materials/VertexColor"))])
    write_json("scenes/Main.scene.json", {"entities": [
        entity("Input", [comp("ProcBehaviour"), comp("TakeScreenshot")]), rig, player, sky]})


# ---------------------------------------------------------------- stage scenes

def cube(name, position, size, material, euler=None):
    return entity(name, [comp("BoxCollider", size=[1, 1, 1])] + mesh("Cube", material),
                  layer="Field", transform=tf(position=position, euler=euler, scale=size))


def gun(bullets):
    reroad = {"name": "Reroad", "loop": False, "next": "Idle", "tracks": [
        {"path": "Bolt", "property": "localPosition", "z": [[0, -0.05], [0.25, -0.15], [0.6, -0.05]]},
        {"path": "", "property": "localEuler", "x": [[0, 0], [0.2, -12], [0.6, 0]]}]}
    idle = {"name": "Idle", "loop": True, "length": 1, "tracks": []}
    body = entity("Body", mesh("Cube", "Gun"), transform=tf(position=[0, 0, 0.1], scale=[0.06, 0.09, 0.6]))
    barrel = entity("Barrel", mesh("Cylinder", "Metal"),
                    transform=tf(position=[0, 0.02, 0.55], euler=[90, 0, 0], scale=[0.03, 0.25, 0.03]))
    bolt = entity("Bolt", mesh("Cube", "Metal"),
                  transform=tf(position=[0.04, 0.03, -0.05], scale=[0.03, 0.03, 0.08]))
    scope = entity("Scope", mesh("Cylinder", "Gun"),
                   transform=tf(position=[0, 0.08, 0.1], euler=[90, 0, 0], scale=[0.05, 0.12, 0.05]))
    weapon = entity("Gun", [comp("Animator", defaultState="Idle", states=[idle, reroad])],
                    [body, barrel, bolt, scope])
    return entity("Player", [comp("PlayerBehaviour", nLife=bullets)], [weapon],
                  transform=tf(position=[0.22, EYE_HEIGHT - 0.28, 0.55]))


# Every stage holds as many targets as the interface counts for it (its enemy icons and the
# status bar, five a stage); the stages differ in distance, size, cover and spare bullets.
STAGE_TARGETS = 5


def stage_plan(k):
    """Stage k (1-based): the targets' places and the bullets. Farther, smaller, more spread,
    more cover and fewer spare bullets as k grows."""
    spare = 3 if k <= 7 else (2 if k <= 14 else 1)
    near = 10 + 1.4 * k
    scale = 1.0 - 0.015 * k
    spread = 10.0 + 0.3 * k
    shift = (k * 5) % 7 - 3
    targets = []
    for i in range(STAGE_TARGETS):
        angle = shift - spread + 2 * spread * i / (STAGE_TARGETS - 1)
        z = near + (i * 7 + k * 3) % 9
        x = z * math.tan(math.radians(angle))
        yaw = 180 + ((k * 31 + i * 47) % 60) - 30
        targets.append({"x": x, "z": z, "yaw": yaw, "scale": scale, "round": i})
    return targets, STAGE_TARGETS + spare


def tutorial_plan():
    """Close, large and in plain view; the tutorial spends no bullet."""
    targets = []
    for i in range(STAGE_TARGETS):
        angle = -12 + 6 * i
        z = 8 + (i % 2)
        targets.append({"x": z * math.tan(math.radians(angle)), "z": z, "yaw": 180 - angle,
                        "scale": 1.0, "round": i})
    return targets, 3


def scenery(targets, k, far):
    parts = [cube("Ground", [0, -0.5, far / 2], [80, 1, far + 40], "Ground")]
    props = [cube("WallBack", [0, 3, far + 8], [60, 6, 1], "Wall")]
    # Cover from the sixth stage: a crate before a target hides its legs (never the hips).
    cover = []
    for i, t in enumerate(targets):
        if k >= 6 and (i + k) % 2 == 0:
            cover.append(cube("Crate%d" % (i + 1), [t["x"] + 0.15, 0.35, t["z"] - 1.2], [0.9, 0.7, 0.7],
                              "Crate", [0, (k * 13 + i * 29) % 40, 0]))
    # Side walls and crates off the line of fire make the stage read as a place.
    props += [cube("WallLeft", [-14, 2, far / 2], [1, 4, far], "Wall"),
              cube("WallRight", [14, 2, far / 2], [1, 4, far], "Wall")]
    props += [cube("Barrel%d" % j, [(-9 if j % 2 else 9) + (k % 3) * 0.5, 0.5, 8 + j * 6], [1, 1, 1],
                   "Metal") for j in range(1 + k % 3)]
    # Scenery shows sparks where a shot strikes it; the ground, outside this branch, the impact.
    field = entity("Field", [comp("BulletMaterialBehaviour", sample=res("Spark"))], props + cover)
    return parts + [windmill(k, far), hanging_sign(k, far)], field


def hanging_sign(k, far):
    """A sign hanging from a bracket on the back wall's face, swinging in the wall's plane on game
    time. No colliders: a shot goes through it to the wall."""
    side = 1 if k % 2 else -1
    board = entity("Board", mesh("Cube", "Sign"), transform=tf(position=[0, -0.75, 0],
                                                                 scale=[1.6, 0.8, 0.06]))
    cords = [entity("Cord%d" % (i + 1), mesh("Cube", "Metal"),
                    transform=tf(position=[x, -0.18, 0], scale=[0.04, 0.36, 0.04]))
             for i, x in enumerate([-0.6, 0.6])]
    swing = entity("Swing", [comp("SwingBehaviour", swingAngle=10, legTime=1.3 + 0.1 * (k % 3),
                                  curve=EASE_CURVE)], [board] + cords)
    bracket = entity("Bracket", mesh("Cube", "Metal"), transform=tf(position=[0, 0.03, 0.25],
                                                                     scale=[1.6, 0.06, 0.5]))
    return entity("Sign", None, [bracket, swing],
                  transform=tf(position=[side * (2.5 + k % 2), 5.2, far + 7.2]))


# Slow at both ends of each leg.
EASE_CURVE = [[0, 0, 0, 0], [1, 1, 0, 0]]


def windmill(k, far):
    """A wind wheel standing behind the back wall, turning on game time (so it stops while the
    game is paused). No colliders: it sits out of the line of fire."""
    side = -1 if k % 2 else 1
    blades = [entity("Blade%d" % (i + 1), mesh("Cube", "Wall"),
                     transform=tf(position=[0, 0, 0], euler=[0, 0, 45 + i * 90], scale=[0.4, 4.4, 0.08]))
              for i in range(2)]
    wheel = entity("Wheel", [comp("SimpleRotateAnimation", AnimateOnEnable=True,
                                  RotateSpeeds=[0, 0, 40 + 5 * (k % 4)])],
                   blades, transform=tf(position=[0, 8.5, -0.4]))
    post = entity("Post", mesh("Cube", "Metal"), transform=tf(position=[0, 4.25, 0], scale=[0.35, 8.5, 0.35]))
    hub = entity("Hub", mesh("Cylinder", "Metal"),
                 transform=tf(position=[0, 8.5, -0.5], euler=[90, 0, 0], scale=[0.6, 0.15, 0.6]))
    return entity("Windmill", None, [post, wheel, hub],
                  transform=tf(position=[side * (3.5 + k % 3), 0, far + 12]))


def stage_scene(targets, bullets, k):
    far = max(t["z"] for t in targets)
    ground, field = scenery(targets, k, far)
    humans = []
    for i, t in enumerate(targets):
        humans.append({"template": "Prefabs/Human", "name": "Target%d" % (i + 1),
                       "transform": tf(position=[t["x"], 0, t["z"]], euler=[0, t["yaw"], 0],
                                       scale=[t["scale"]] * 3),
                       "overrides": {"": {"components": {"HumanBehaviour": {"nRoundIndex": t["round"]}}}}})
    # The aiming boundary: a thin wall far behind everything, on a layer the shot ignores.
    boundary = entity("Boundary", [comp("BoxCollider", size=[1, 1, 1])], layer="Ignore Raycast",
                      transform=tf(position=[0, EYE_HEIGHT, 100], scale=[120, 80, 1]))
    stage = entity("Stage", [comp("StageBehaviour", m_boundary=ref("Stage/Boundary"))],
                   [boundary, gun(bullets), field] + ground + humans)
    light = entity("Light", transform=tf(position=[0, 10, 0], euler=[50, -30, 0]))
    return {"entities": [stage, light]}


def write_stages():
    tutorial, bullets = tutorial_plan()
    write_json("scenes/Tutorial.scene.json", stage_scene(tutorial, bullets, 0))
    names = []
    for k in range(1, STAGE_COUNT + 1):
        targets, bullets = stage_plan(k)
        name = "Stage%02d" % k
        write_json("scenes/%s.scene.json" % name, stage_scene(targets, bullets, k))
        names.append(name)
    # Texts without a font of their own use these faces, each glyph from the first that has it.
    write_json("build.json", {"scenes": ["Startup", "MainUI", "Main", "Tutorial"] + names,
                              "fonts": SYSTEM_FONTS})


def main():
    write_pictures()
    write_sounds()
    write_gunshot()
    write_music()
    write_shot_pictures()
    write_materials()
    write_templates()
    write_startup()
    write_main_ui()
    write_main()
    write_stages()


if __name__ == "__main__":
    main()
