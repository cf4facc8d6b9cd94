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

STAGE_COUNT = 40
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
        "Icons/Button": lambda x, y: (250, 250, 250, 255),
        "Icons/Panel": lambda x, y: (20, 20, 30, 200),
        "Icons/Bar": lambda x, y: (90, 200, 90, 255),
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


# ---------------------------------------------------------------- interface pictures
#
# Drawn from shapes given as "is this point inside" tests over the unit square (x right, y
# down, 0 to 1), sampled 4 x 4 times a pixel so edges are smooth. A layer is a shape with
# its colour; later layers cover earlier ones.

def rasterise(width, height, layers, samples=4):
    def pixel(px, py):
        r = g = b = a = 0.0
        for j in range(samples):
            for i in range(samples):
                u = (px + (i + 0.5) / samples) / width
                v = (py + (j + 0.5) / samples) / height
                colour = None
                for inside, paint in layers:
                    if inside(u, v):
                        colour = paint(u, v) if callable(paint) else paint
                if colour is not None:
                    alpha = colour[3] / 255.0 if len(colour) > 3 else 1.0
                    r += colour[0] * alpha
                    g += colour[1] * alpha
                    b += colour[2] * alpha
                    a += alpha
        n = samples * samples
        if a == 0:
            return (0, 0, 0, 0)
        return (int(round(r / a)), int(round(g / a)), int(round(b / a)), int(round(255 * a / n)))
    return png(width, height, pixel)


def in_circle(cx, cy, radius):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= radius ** 2


def in_rounded(x0, y0, x1, y1, radius, aspect=1.0):
    """A rounded rectangle; `aspect` is the picture's width over its height, so the corners
    stay round on a picture that is not square."""
    def inside(u, v):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        dx = max(x0 + radius / aspect - u, 0, u - (x1 - radius / aspect)) * aspect
        dy = max(y0 + radius - v, 0, v - (y1 - radius))
        return dx * dx + dy * dy <= radius * radius
    return inside


def in_capsule(ax, ay, bx, by, radius):
    def inside(u, v):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
        return (u - ax - t * dx) ** 2 + (v - ay - t * dy) ** 2 <= radius * radius
    return inside


def union(*shapes):
    return lambda u, v: any(s(u, v) for s in shapes)


def minus(shape, hole):
    return lambda u, v: shape(u, v) and not hole(u, v)


def vertical(top, bottom):
    """A colour running from `top` at v = 0 to `bottom` at v = 1."""
    return lambda u, v: tuple(int(t + (b - t) * v) for t, b in zip(top, bottom)) + (255,)


INK = (28, 34, 46)


def gear(u, v):
    """Eight square-cut teeth around a ring, with a hole through the middle."""
    dx, dy = u - 0.5, v - 0.5
    r = math.hypot(dx, dy)
    angle = (math.atan2(dy, dx) / (2 * math.pi) * 8) % 1.0
    tooth = 0.45 if 0.25 < angle < 0.75 else 0.35
    return 0.14 < r <= tooth


def grown(shape, by):
    """The shape widened by `by` on every side (an outline drawn under it)."""
    offsets = [(by * math.cos(k * math.pi / 4), by * math.sin(k * math.pi / 4)) for k in range(8)]
    return lambda u, v: shape(u, v) or any(shape(u + du, v + dv) for du, dv in offsets)


def bulb(grow=0.0):
    glass = in_circle(0.5, 0.4, 0.27 + grow)
    neck = lambda u, v: 0.52 <= v <= 0.78 + grow and abs(u - 0.5) <= 0.15 + grow - 0.1 * (v - 0.52)
    base = in_rounded(0.35 - grow, 0.72 - grow, 0.65 + grow, 0.92 + grow, 0.06 + grow)
    return union(glass, neck, base)


def cartridge(grow=0.0):
    """A rifle round standing up: a pointed copper bullet in a brass case with a rim."""
    def tip(u, v):
        if not 0.04 - grow <= v <= 0.42:
            return False
        half = 0.2 * math.sqrt(max(0.0, (v - 0.04 + grow) / 0.38)) + grow
        return abs(u - 0.5) <= half
    case = in_rounded(0.28 - grow, 0.4 - grow, 0.72 + grow, 0.9 + grow, 0.03)
    rim = in_rounded(0.24 - grow, 0.88 - grow, 0.76 + grow, 0.97 + grow, 0.02)
    return union(tip, case, rim)


def person(grow=0.0):
    """Head and shoulders, as a target marker."""
    head = in_circle(0.5, 0.36, 0.15 + grow)
    shoulders = lambda u, v: v <= 0.8 + grow and (u - 0.5) ** 2 / 0.3 ** 2 + (v - 0.86) ** 2 / 0.3 ** 2 <= (1 + grow * 3) ** 2
    return union(head, shoulders)


def hand(grow=0.0):
    """A hand pointing up with its index finger; the fingertip is at (0.42, 0.06)."""
    index = in_capsule(0.42, 0.14, 0.42, 0.55, 0.085 + grow)
    palm = in_rounded(0.3 - grow, 0.45 - grow, 0.8 + grow, 0.9 + grow, 0.12 + grow)
    knuckles = union(in_capsule(0.57, 0.44, 0.57, 0.55, 0.07 + grow),
                     in_capsule(0.7, 0.47, 0.7, 0.57, 0.065 + grow))
    thumb = in_capsule(0.32, 0.7, 0.16, 0.5, 0.075 + grow)
    return union(index, palm, knuckles, thumb)


def write_interface_pictures():
    white = (246, 248, 252)
    # The settings button: a gear with teeth, pale on a dark rim so it reads on the sky.
    write_bytes("resources/Icons/Setting.png", rasterise(128, 128, [
        (grown(gear, 0.035), INK),
        (gear, vertical((250, 252, 255), (200, 208, 220))),
    ]))
    # The hint: a lit bulb with its rays.
    def rays(u, v):
        dx, dy = u - 0.5, v - 0.4
        r = math.hypot(dx, dy)
        a = (math.atan2(dy, dx) / (2 * math.pi) * 8 + 0.5) % 1.0
        return 0.35 < r < 0.47 and abs(a - 0.5) < 0.12 and dy < 0.12
    write_bytes("resources/Icons/Hint.png", rasterise(128, 128, [
        (rays, (255, 230, 90)),
        (bulb(0.035), INK),
        (bulb(), vertical((255, 244, 140), (250, 196, 40))),
        (lambda u, v: 0.72 <= v <= 0.92 and bulb()(u, v), (150, 156, 168)),
        (lambda u, v: (abs(v - 0.79) < 0.015 or abs(v - 0.85) < 0.015) and bulb()(u, v),
         (96, 102, 116)),
        (in_circle(0.4, 0.3, 0.06), (255, 255, 235)),
    ]))
    # The bullets: rounds for those left, a faint empty case for each one spent.
    def brass(u, v):
        shine = 1 - abs(u - 0.42) * 2.2
        if v < 0.42:
            return (int(150 + 80 * shine), int(80 + 50 * shine), int(40 + 30 * shine), 255)
        return (int(170 + 80 * shine), int(130 + 70 * shine), int(40 + 40 * shine), 255)
    write_bytes("resources/Icons/Bullet.png", rasterise(48, 96, [
        (cartridge(0.035), INK), (cartridge(), brass)]))
    write_bytes("resources/Icons/BulletSlot.png", rasterise(48, 96, [
        (cartridge(0.035), (255, 255, 255, 110)), (cartridge(), (30, 36, 48, 90))]))
    # The enemy row: an empty slot for each living target, a filled one for each down.
    frame = in_rounded(0.04, 0.04, 0.96, 0.96, 0.2)
    inner = in_rounded(0.12, 0.12, 0.88, 0.88, 0.14)
    write_bytes("resources/Icons/EnemySlot.png", rasterise(64, 64, [
        (frame, (255, 255, 255, 230)), (inner, (24, 30, 42, 255)),
        (lambda u, v: inner(u, v) and person()(u, v), (255, 255, 255, 90))]))
    write_bytes("resources/Icons/Enemy.png", rasterise(64, 64, [
        (frame, (255, 255, 255, 240)), (inner, vertical((236, 70, 60), (176, 30, 30))),
        (lambda u, v: inner(u, v) and person()(u, v), white)]))
    # The settings view: an opaque panel, rows, a box for each switch and its check.
    aspect = 760 / 900
    write_bytes("resources/Icons/SettingsPanel.png", rasterise(152, 180, [
        (in_rounded(0, 0, 1, 1, 0.07, aspect), (120, 140, 175)),
        (in_rounded(0.012, 0.01, 0.988, 0.99, 0.062, aspect), vertical((44, 56, 80), (26, 32, 48))),
        (lambda u, v: in_rounded(0.012, 0.01, 0.988, 0.99, 0.062, aspect)(u, v) and v < 0.17,
         (58, 74, 106)),
    ]))
    write_bytes("resources/Icons/Row.png", rasterise(150, 30, [
        (in_rounded(0, 0, 1, 1, 0.3, 5), (60, 74, 102))]))
    write_bytes("resources/Icons/Box.png", rasterise(64, 64, [
        (in_rounded(0.04, 0.04, 0.96, 0.96, 0.18), (226, 232, 242)),
        (in_rounded(0.14, 0.14, 0.86, 0.86, 0.1), (18, 22, 32))]))

    def tick(u, v):
        return (in_capsule(0.26, 0.52, 0.44, 0.7, 0.07)(u, v) or
                in_capsule(0.44, 0.7, 0.76, 0.32, 0.07)(u, v))
    write_bytes("resources/Icons/Check.png", rasterise(64, 64, [
        (in_rounded(0.14, 0.14, 0.86, 0.86, 0.1), (84, 196, 96)), (tick, white)]))
    write_bytes("resources/Icons/Track.png", rasterise(120, 12, [
        (in_rounded(0, 0, 1, 1, 0.5, 10), (18, 22, 32))]))
    # Buttons drawn at their own shape (pictures stretch to their rectangle).
    def pill(name, top, bottom, width=180, height=60):
        a = width / height
        write_bytes("resources/Icons/%s.png" % name, rasterise(width, height, [
            (in_rounded(0, 0, 1, 1, 0.5, a), tuple(int(c * 0.55) for c in bottom)),
            (in_rounded(0.02, 0.05, 0.98, 0.9, 0.42, a), vertical(top, bottom)),
            (lambda u, v: in_rounded(0.06, 0.1, 0.94, 0.4, 0.3, a)(u, v),
             tuple(min(255, int(c * 1.08) + 12) for c in top) + (120,)),
        ], samples=3))
    pill("ButtonGreen", (120, 214, 110), (52, 150, 62))
    pill("ButtonOrange", (255, 176, 70), (214, 104, 24))
    pill("ButtonGrey", (150, 160, 182), (88, 98, 122))
    pill("ButtonRound", (110, 160, 236), (50, 96, 190), 64, 64)
    # The tutorial's hand and the ring its fingertip leaves on the screen.
    write_bytes("resources/Icons/Hand.png", rasterise(128, 128, [
        (hand(0.03), INK), (hand(), vertical((255, 255, 255), (222, 226, 236)))]))
    write_bytes("resources/Icons/Ring.png", rasterise(96, 96, [
        (minus(in_circle(0.5, 0.5, 0.48), in_circle(0.5, 0.5, 0.38)), (255, 255, 255, 220))]))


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


def styled_button(name, rect, behaviour, target_path, sprite, label, size=56):
    """A button drawn at its own shape with a white label; shrinks while pressed."""
    return ui(name, rect, [
        image(sprite, raycast=True),
        comp("Button", onClick=[{"target": ref(target_path), "method": behaviour + ".OnClick"}]),
        comp(behaviour),
        press_feedback(),
    ], [ui("Label", stretch(), [text(label, size, color=[1, 1, 1, 1]), text_shadow()])])


def text_shadow():
    return comp("Shadow", effectColor=[0, 0, 0, 0.45], effectDistance=[3, -3])


def bold(value, size, align="MiddleCenter", color=None):
    c = text(value, size, align, color)
    c["fontStyle"] = "Bold"
    return c


SETTINGS_TEXT = [0.93, 0.95, 1, 1]


def settings_template():
    """The settings view: an opaque panel with a row for each switch (its box always shows, its
    check only while the feature is on) and the aim sensitivity with its steps and bar."""
    root = "SettingsScreen"
    panel_path = root + "/Panel"

    def option(key, label, y):
        return ui(key, box([0.5, 0.5], [0, y], [640, 120]), [
            image("Icons/Row", raycast=True),
            comp("Button", onClick=[{"target": ref(panel_path + "/" + key),
                                     "method": "ConfigOption.OnClick"}]),
            # The keys say what is off, so the check shows while the option is on.
            comp("ConfigOption", id=key, inverse=True, m_on=ref(panel_path + "/" + key + "/On")),
            press_feedback(),
        ], [ui("Label", box([0, 0.5], [40, 0], [420, 100], [0, 0.5]),
               [bold(label, 46, "MiddleLeft", SETTINGS_TEXT)]),
            ui("Box", box([1, 0.5], [-70, 0], [84, 84]), [image("Icons/Box")]),
            ui("On", box([1, 0.5], [-70, 0], [84, 84]), [image("Icons/Check")])])

    def step(name, x, steps, label):
        path = panel_path + "/AimSensitivity/" + name
        return ui(name, box([0.5, 0.5], [x, -24], [96, 96]), [
            image("Icons/ButtonRound", raycast=True),
            comp("Button", onClick=[{"target": ref(path), "method": "ButtonStep.OnClick"}]),
            comp("ButtonStep", steps=steps),
            press_feedback(),
        ], [ui("Label", stretch(), [bold(label, 60, color=[1, 1, 1, 1])])])

    sensitivity_path = panel_path + "/AimSensitivity"
    sensitivity = ui("AimSensitivity", box([0.5, 0.5], [0, -190], [640, 190]), [
        image("Icons/Row"),
        comp("ConfigValue", id="AimSensitivity", defaultValue=1, min=0.5, max=2, step=0.1,
             m_label=ref(sensitivity_path + "/Value"), m_fill=ref(sensitivity_path + "/Track/Fill")),
    ], [
        ui("Label", box([0, 1], [40, -44], [420, 70], [0, 0.5]),
           [bold("AIM SENSITIVITY", 40, "MiddleLeft", SETTINGS_TEXT)]),
        ui("Value", box([1, 1], [-40, -44], [160, 70], [1, 0.5]),
           [bold("1.0x", 44, "MiddleRight", [1, 0.86, 0.35, 1])]),
        step("Less", -250, -1, "-"),
        ui("Track", box([0.5, 0.5], [0, -24], [340, 26]), [image("Icons/Track")], [
            ui("Fill", stretch(), [image("Icons/Bar", imageType="Filled", fillMethod="Horizontal",
                                         fillOrigin=0, fillAmount=0.333)])]),
        step("More", 250, 1, "+"),
    ])
    panel = ui("Panel", box([0.5, 0.5], [0, 0], [760, 1000]),
               [image("Icons/SettingsPanel", raycast=True)], [
        ui("Title", box([0.5, 1], [0, -80], [600, 100]),
           [bold("SETTINGS", 66, color=[1, 1, 1, 1]), text_shadow()]),
        option("NotBgsound", "MUSIC", 260),
        option("NotSound", "SOUND", 120),
        option("NotVibration", "VIBRATION", -20),
        sensitivity,
        styled_button("Save", box([0.5, 0], [-165, 100], [280, 110]), "ButtonSetting",
                      panel_path + "/Save", "Icons/ButtonGreen", "OK"),
        styled_button("Close", box([0.5, 0], [165, 100], [280, 110]), "ButtonClose",
                      panel_path + "/Close", "Icons/ButtonGrey", "CLOSE"),
    ])
    return ui(root, stretch(), [comp("ViewConfig"), image(color=[0, 0, 0, 0.6], raycast=True)],
              [panel])


def victory_template():
    """Placed at the camera with its rotation: two bursts go off ahead of the view, at its sides
    and low enough that they never rise into the success view's title."""
    return entity("Victory_Effect Variant", [comp("DestroyBehaviour", delay=3.0)], [
        particles("Burst%d" % (i + 1), "Victory", 70, 1.3, 1.8, 0.07, True, position=[x, 0.4, 6])
        for i, x in enumerate([-1.5, 1.5])])


def write_templates():
    write_json("resources/Prefabs/Human.prefab.json", human_template())
    write_json("resources/Impact.prefab.json",
               effect_template("Impact", "Spark", 12, 0.3, 1.5, 0.04, 1.0))
    write_json("resources/Spark.prefab.json",
               effect_template("Spark", "Spark", 10, 0.25, 2.0, 0.04, 1.0))
    write_json("resources/Victory_Effect Variant.prefab.json", victory_template())
    write_json("resources/ScreenFade.prefab.json", screen_fade_template())
    write_json("resources/SettingsScreen.prefab.json", settings_template())
    write_json("resources/Thirdparts.prefab.json", entity("Thirdparts", None, [
        entity("Analytics", [comp("AnalyticsEventListener")]),
        entity("Social", [comp("SocialSdkEventListener")]),
    ]))


# ---------------------------------------------------------------- interface scene

def icon_rows():
    """The enemy row (an empty slot per target; the filled icon over it shows once the target
    is down) and the bullets (a round per bullet left over the empty case it leaves)."""
    enemies = []
    for i in range(5):
        at = box([0, 0.5], [10 + i * 86, 0], [76, 76], [0, 0.5])
        enemies += [ui("Slot%d" % (i + 1), at, [image("Icons/EnemySlot")]),
                    ui("Enemy%d" % (i + 1), at, [image("Icons/Enemy")])]
    bullets = []
    for i in range(8):
        at = box([1, 0.5], [-20 - i * 52, 0], [44, 88], [1, 0.5])
        bullets += [ui("Case%d" % (i + 1), at, [image("Icons/BulletSlot")]),
                    ui("Bullet%d" % (i + 1), at, [image("Icons/Bullet")])]
    return enemies, bullets


# The success and failure views keep the middle of the screen clear, where the targets stand
# and fall: the title sits high (below the stage label, the enemy row and the targets figure),
# the button low, above the bullets.
VIEW_TITLE_Y = -470
VIEW_BUTTON_Y = 560


def view_title(label, colour):
    return ui("Title", box([0.5, 1], [0, VIEW_TITLE_Y], [960, 170]), [image("Icons/Panel")], [
        ui("Text", stretch(), [bold(label, 104, color=colour), text_shadow()])])


def success_view(base):
    """Fades in while its title pops up. AdRoom is the free band kept for a house-ad panel:
    960 x 240 reference pixels at the bottom centre, between the bullets and the button."""
    return ui("Success", stretch(), [comp("CanvasGroup"),
                                     comp("UIFadeAnimation", animateOnEnable=True, animTime=0.25,
                                          startFromTransparent=True, fadeOutValue=1,
                                          repeatNum=1)], [
        dict(view_title("STAGE CLEAR", [1, 0.88, 0.3, 1]),
             components=[image("Icons/Panel"), pop_in(0.4, 0.7)]),
        # The kit's cross-promotion panel: it hides itself while there is nothing to promote.
        ui("AdRoom", box([0.5, 0], [0, 290], [960, 240]), None, [
            {"template": "Prefabs/Kit/HouseAdNative", "name": "HouseAdNative", "rect": stretch()}]),
        styled_button("Next", box([0.5, 0], [0, VIEW_BUTTON_Y], [460, 150]), "ButtonNextStage",
                      base + "/Success/Next", "Icons/ButtonGreen", "NEXT", 64),
    ], active=False)


def failed_view(base):
    return ui("Failed", stretch(), None, [
        view_title("FAILED", [1, 0.45, 0.35, 1]),
        styled_button("Restart", box([0.5, 0], [0, VIEW_BUTTON_Y], [460, 150]), "ButtonRestart",
                      base + "/Failed/Restart", "Icons/ButtonOrange", "RESTART", 64),
    ], active=False)


GUIDE_LOOP = 3.2


def tutorial_guide():
    """The tutorial's "press, drag, release": a hand presses (a ring shows under its
    fingertip), drags up and across, and lets go, over and over, while the three words above
    light up in turn; while the scope is up, a line at the bottom says what to do next. On real
    time, so it keeps moving whatever the game's clock does."""
    base = "Canvas/Interface/Guide"
    dim, lit = [1, 1, 1, 0.45], [1, 0.86, 0.3, 1]
    # The hand shows, rests a moment on the screen, then presses, drags and lets go.
    press, drag, release = (0.75, 1.0), (1.0, 2.3), (2.3, 2.55)

    def word(name, x, label, caption, at):
        start, end = at
        colour = {"path": name + "/Word", "property": "field", "component": "Text",
                  "field": "color"}
        for channel, off, on in zip("xyzw", dim, lit):
            colour[channel] = [[0, off], [start - 0.01, off], [start, on], [end + 0.5, on],
                               [end + 0.51, off], [GUIDE_LOOP, off]]
        return colour, ui(name, box([0.5, 0.5], [x, 600], [340, 170]), None, [
            ui("Word", box([0.5, 1], [0, -40], [340, 80]), [bold(label, 66, color=dim),
                                                              text_shadow()]),
            ui("Caption", box([0.5, 0], [0, 30], [340, 50]),
               [text(caption, 34, color=[1, 1, 1, 0.9]), text_shadow()])])

    tracks = []
    words = []
    for name, x, label, caption, at in [("Press", -330, "PRESS", "to raise the scope", press),
                                        ("Drag", 0, "DRAG", "to aim", drag),
                                        ("Release", 330, "RELEASE", "to fire", release)]:
        track, element = word(name, x, label, caption, at)
        tracks.append(track)
        words.append(element)
    # The finger: from lower left up to the right; the hand leans in while pressed.
    start, end = [-170, -360], [150, -110]
    tracks += [
        {"path": "Finger", "property": "localPosition",
         "x": [[0, start[0]], [drag[0], start[0]], [drag[1], end[0]], [GUIDE_LOOP, end[0]]],
         "y": [[0, start[1]], [drag[0], start[1]], [drag[1], end[1]], [GUIDE_LOOP, end[1]]]},
        {"path": "Finger/Hand", "property": "localScale",
         "x": [[0, 1], [press[0], 1], [press[1], 0.86], [release[0], 0.86], [release[1], 1]],
         "y": [[0, 1], [press[0], 1], [press[1], 0.86], [release[0], 0.86], [release[1], 1]]},
        {"path": "Finger/Ring", "property": "active",
         "x": [[0, 0], [press[1], 0], [press[1] + 0.01, 1], [release[0], 1],
               [release[0] + 0.01, 0], [GUIDE_LOOP, 0]]},
        {"path": "Finger/Hand", "property": "field", "component": "Image", "field": "color",
         "w": [[0, 0], [0.3, 1], [release[1] + 0.25, 1], [GUIDE_LOOP - 0.05, 0],
               [GUIDE_LOOP, 0]]},
    ]
    finger = ui("Finger", box([0.5, 0.5], start, [10, 10]), None, [
        ui("Ring", box([0.5, 0.5], [0, 0], [110, 110]), [image("Icons/Ring")], active=False),
        # The picture's fingertip is 42% across and 6% down: the pivot, so it touches the point.
        ui("Hand", box([0.5, 0.5], [0, 0], [190, 190], [0.42, 0.94]), [image("Icons/Hand")]),
    ])
    ready = ui("Ready", stretch(), [comp("Animator", defaultState="Show", updateMode="UnscaledTime",
                                         states=[{"name": "Show", "loop": True,
                                                  "length": GUIDE_LOOP, "tracks": tracks}])],
               words + [finger])
    aiming = ui("Aiming", box([0.5, 0], [0, 380], [1000, 90]), None, [
        ui("Text", stretch(), [bold("DRAG TO AIM, RELEASE TO FIRE", 52, color=[1, 1, 1, 1]),
                               text_shadow()])])
    return ui("Guide", stretch(), [comp("TutorialGuide", m_ready=ref(base + "/Ready"),
                                        m_aiming=ref(base + "/Aiming"))], [ready, aiming])


def interface():
    base = "Canvas/Interface"
    white = [1, 1, 1, 1]
    enemies, bullets = icon_rows()
    # Reference screen 1080 x 1920, rows from the top: time, stage label and settings;
    # enemy icons; the targets panel; the status panel (at the stage start) or the
    # preview (while aiming). The bullets sit at the bottom right.
    play_view = ui("PlayView", stretch(), None, [
        ui("Enemies", box([0, 1], [20, -160], [440, 90], [0, 1]), None, enemies),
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
        success_view(base),
        failed_view(base),
        tutorial_guide(),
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
        # Opponent names and countries; tools/names_content.py writes the lists and flags.
        entity("IoGameManager", [comp("IoGameManager", flagAtlas=res("Atlases/Flags"),
                                      CountryNamesFile=res("Data/country_names"),
                                      CountryNamesHighFile=res("Data/country_names_high"),
                                      EnglishNamesMakeFile=res("Data/english_names_make"),
                                      EnglishNamesGeneratedFile=res("Data/english_names_generated"))]),
    ])
    # The kit's root with the common UI (logo, dialogs) lives on past the start-up
    # scene; the game's answers to its back key and rate-app flow sit beside it.
    kit_root = {"template": "Prefabs/Kit/GameManager", "name": "GameManager"}
    dialogs = entity("KitDialogs", [comp("KitDialogs")])
    write_json("scenes/Startup.scene.json", {"entities": [
        entity("Loader", [comp("Loader")]), kit, kit_root, dialogs]})


# ---------------------------------------------------------------- aim tuning

# The scope's field of view and the unzoomed one, in degrees.
SCOPE_FOV = 15
WIDE_FOV = 60
# The largest aim weight. The weight falls as sqrt(d * s / 1000) once a target's hips are
# nearer the centre than 1000 * w^2 reference pixels: with 0.45 that is 11% of the screen's
# height, and half speed within a quarter of that.
AIM_WEIGHT = 0.45
# Reference pixels (s * screen pixels) of a portrait 9:16 screen's height: s = 1024 / width.
REFERENCE_HEIGHT = 1024 * 16 / 9


def aim_tuning():
    """The controller's aim figures: with the scope up and no target near the centre, a drag
    turns the view by as many degrees as the picture shows over the same pixels, so the
    picture under the finger moves as far as the finger (turn per pixel = weight * s * drag
    scale; picture degrees per pixel near the centre = 2 tan(fov / 2) / screen height)."""
    degrees_per_pixel_of_height = 2 * math.tan(math.radians(SCOPE_FOV / 2)) * 180 / math.pi
    drag_scale = degrees_per_pixel_of_height / (REFERENCE_HEIGHT * AIM_WEIGHT)
    return {"rangeZoom": {"min": SCOPE_FOV, "max": WIDE_FOV}, "fCameraMoveWeight": AIM_WEIGHT,
            "fDragScale": round(drag_scale, 5)}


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
        comp("PlayerController", **aim_tuning()),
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


# ---------------------------------------------------------------- stage set
#
# Forty stages in four settings, four stages a setting in turn (a group of the status bar
# is one setting): the street, the rooftops, the warehouse and the park with its Ferris
# wheel. Every stage holds five targets, as many as the interface counts for it (its enemy
# icons and the status bar, five a stage). Along the set the targets stand farther off and
# smaller, more of them stand behind cover that shows only part of the body (windows,
# crates, car bonnets, parapets, hedges, the wheel's gondolas), more of them move (walkers
# on SimpleMover paths, riders on the wheel) and fewer bullets are spare.

STAGE_TARGETS = 5
SETTINGS = ["street", "park", "rooftops", "warehouse"]
STAGES_PER_SETTING = 4

# One frame of the walkers' SimpleMover is a fixed step (metres a frame at 60 frames a second).
WALK_CURVE = [[0, 0, 0, 0], [0.03, 1, 0, 0], [0.97, 1, 0, 0], [1, 0, 0, 0]]

STAGE_MATERIALS = {
    # street
    "Asphalt": ("Standard", [0.23, 0.24, 0.26]),
    "Sidewalk": ("Standard", [0.62, 0.6, 0.56]),
    "Brick": ("Standard", [0.66, 0.34, 0.26]),
    "Plaster": ("Standard", [0.85, 0.78, 0.62]),
    "Stone": ("Standard", [0.55, 0.56, 0.6]),
    "Glass": ("Standard", [0.16, 0.22, 0.3]),
    "Interior": ("Standard", [0.2, 0.17, 0.15]),
    "CarRed": ("Toon/Lit", [0.78, 0.16, 0.14]),
    "CarBlue": ("Toon/Lit", [0.2, 0.38, 0.7]),
    "CarYellow": ("Toon/Lit", [0.92, 0.72, 0.15]),
    "Tyre": ("Standard", [0.08, 0.08, 0.09]),
    "Awning": ("Toon/Lit", [0.2, 0.55, 0.4]),
    # rooftops
    "RoofTar": ("Standard", [0.3, 0.29, 0.31]),
    "Parapet": ("Standard", [0.58, 0.5, 0.46]),
    "Tower": ("Standard", [0.45, 0.44, 0.52]),
    "TowerFar": ("Standard", [0.52, 0.55, 0.66]),
    "Tank": ("Toon/Lit", [0.5, 0.33, 0.2]),
    "Vent": ("Standard", [0.68, 0.7, 0.72]),
    "LitWindow": ("Unlit/Color", [1.0, 0.85, 0.5]),
    # warehouse
    "Concrete": ("Standard", [0.52, 0.52, 0.5]),
    "ShedWall": ("Standard", [0.5, 0.6, 0.66]),
    "Ceiling": ("Standard", [0.25, 0.27, 0.3]),
    "CrateDark": ("Standard", [0.45, 0.3, 0.15]),
    "Rack": ("Toon/Lit", [0.9, 0.45, 0.1]),
    "Forklift": ("Toon/Lit", [0.95, 0.75, 0.1]),
    "Lamp": ("Unlit/Color", [1.0, 0.96, 0.8]),
    "Stripe": ("Unlit/Color", [0.95, 0.8, 0.1]),
    # park
    "Grass": ("Standard", [0.36, 0.58, 0.28]),
    "Path": ("Standard", [0.78, 0.7, 0.52]),
    "Trunk": ("Standard", [0.4, 0.27, 0.16]),
    "Leaves": ("Toon/Lit", [0.22, 0.5, 0.22]),
    "Hedge": ("Toon/Lit", [0.18, 0.42, 0.2]),
    "Bench": ("Toon/Lit", [0.55, 0.36, 0.2]),
    "WheelWhite": ("Toon/Lit", [0.92, 0.92, 0.95]),
    "Gondola": ("Toon/Lit", [0.85, 0.22, 0.3]),
    "GondolaBlue": ("Toon/Lit", [0.2, 0.5, 0.85]),
    "Lake": ("Standard", [0.25, 0.45, 0.65]),
}

# The setting's light (the direction as Euler angles, colour, intensity, ambient share) and sky.
SETTING_LOOK = {
    "street": {"light": ([48, -35, 0], [1, 0.97, 0.9], 1.0, 0.5),
               "sky": ([0.2, 0.45, 0.82, 1], [0.88, 0.92, 0.96, 1])},
    "rooftops": {"light": ([22, 62, 0], [1, 0.86, 0.7], 1.05, 0.5),
                 "sky": ([0.22, 0.2, 0.45, 1], [0.98, 0.62, 0.38, 1])},
    "warehouse": {"light": ([70, 20, 0], [1, 0.96, 0.86], 1.1, 0.6),
                  "sky": ([0.12, 0.13, 0.16, 1], [0.3, 0.3, 0.32, 1])},
    "park": {"light": ([38, 28, 0], [1, 1, 0.94], 1.0, 0.5),
             "sky": ([0.28, 0.58, 0.95, 1], [0.8, 0.93, 1.0, 1])},
}


def write_stage_materials():
    for name, (shader, rgb) in STAGE_MATERIALS.items():
        write_json("resources/Materials/%s.material.json" % name,
                   {"shader": shader, "color": rgb + [1]})


# ---- geometry (left-handed, Y up, +Z forward; Euler angles applied z, then x, then y)

def rotate(v, euler):
    """v turned by the Euler angles (degrees), as the engine turns it."""
    x, y, z = v
    ax, ay, az = (math.radians(a) for a in euler)
    x, y = x * math.cos(az) - y * math.sin(az), x * math.sin(az) + y * math.cos(az)
    y, z = y * math.cos(ax) - z * math.sin(ax), y * math.sin(ax) + z * math.cos(ax)
    x, z = x * math.cos(ay) + z * math.sin(ay), -x * math.sin(ay) + z * math.cos(ay)
    return [x, y, z]


def add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


def look_angles(eye, point):
    """The pitch and yaw (degrees) that turn +Z from the eye towards the point."""
    dx, dy, dz = point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]
    return [-math.degrees(math.atan2(dy, math.hypot(dx, dz))), math.degrees(math.atan2(dx, dz))]


def prop(name, position, size, material, euler=None, solid=True, mesh_kind="Cube"):
    """A scenery piece: a scaled mesh, with a collider unless it is only for the look."""
    comps = ([comp("BoxCollider", size=[1, 1, 1])] if solid and mesh_kind == "Cube" else []) + \
        ([comp("CapsuleCollider", radius=0.5, height=2, direction=1)]
         if solid and mesh_kind == "Cylinder" else []) + \
        ([comp("SphereCollider", radius=0.5)] if solid and mesh_kind == "Sphere" else []) + \
        mesh(mesh_kind, material)
    return entity(name, comps, layer="Field", transform=tf(position=position, euler=euler, scale=size))


def wall_with_holes(name, origin, axis, length, height, thickness, material, holes):
    """A wall standing at `origin` (its lower start corner), running `length` along x
    (axis "x") or z (axis "z"), with rectangular openings (u centre along the wall, v
    bottom, width, height). Built from boxes around the openings, band by band."""
    cuts = sorted({0.0, height} | {h[1] for h in holes} | {h[1] + h[3] for h in holes})
    parts = []
    for b0, b1 in zip(cuts, cuts[1:]):
        if b1 - b0 < 1e-3:
            continue
        gaps = sorted((h[0] - h[2] / 2, h[0] + h[2] / 2) for h in holes
                      if h[1] <= b0 + 1e-6 and h[1] + h[3] >= b1 - 1e-6)
        u = 0.0
        for g0, g1 in gaps + [(length, length)]:
            if g0 - u > 1e-3:
                mid, w = (u + g0) / 2, g0 - u
                if axis == "x":
                    pos, size = [origin[0] + mid, origin[1] + (b0 + b1) / 2, origin[2]], [w, b1 - b0, thickness]
                else:
                    pos, size = [origin[0], origin[1] + (b0 + b1) / 2, origin[2] + mid], [thickness, b1 - b0, w]
                parts.append(prop("%s%d" % (name, len(parts) + 1), pos, size, material))
            u = max(u, g1)
    return parts


class Stage:
    """Collects one stage: its scenery, cover, targets and the points the view must reach."""

    def __init__(self, k, setting, eye):
        self.k = k
        self.setting = setting
        self.eye = eye
        self.field = []      # scenery a shot strikes (sparks)
        self.ground = []     # the ground, outside the sparks' branch
        self.decor = []      # moving or hanging pieces of their own
        self.targets = []    # {"kind", "position", "yaw", "scale", "round", ...}
        self.reach = []      # points the aim must be able to reach
        self.movers = 0
        self.cover = 0
        self.cover_spots = []  # where cover stands, kept clear of other figures' bearings
        self.view = None       # the start view's Euler angles, when not the targets' middle

    def human(self, name, position, yaw, scale, rnd, parent=None):
        return {"template": "Prefabs/Human", "name": name,
                "transform": tf(position=position, euler=[0, yaw, 0], scale=[scale] * 3),
                "overrides": {"": {"components": {"HumanBehaviour": {"nRoundIndex": rnd}}}}}

    def stand(self, position, scale, yaw, covered=False):
        self.targets.append({"kind": "stand", "position": position, "yaw": yaw, "scale": scale,
                             "covered": covered})
        self.reach.append(add(position, [0, 1.4 * scale, 0]))
        self.cover += 1 if covered else 0

    def walker(self, start, heading, speed, seconds, scale):
        """Walks from `start` along the heading (degrees about y) for `seconds`, then
        starts over (shrinking away and growing back at the ends of the walk)."""
        self.targets.append({"kind": "walker", "position": start, "yaw": heading, "scale": scale,
                             "speed": speed, "seconds": seconds})
        end = add(start, rotate([0, 0, speed * 60 * seconds], [0, heading, 0]))
        self.reach += [add(start, [0, 1.4 * scale, 0]), add(end, [0, 1.4 * scale, 0])]
        self.movers += 1

    def facing_yaw(self, position):
        """The yaw that turns a figure at `position` to face the player."""
        return look_angles(position, self.eye)[1]


def facing(stage, position):
    return stage.facing_yaw(position)


# ---- the street: a road between two rows of houses, shop windows, parked cars

def street_house(stage, side, z0, length, floors, material):
    """A row house on the left (side -1) or right (+1) of the road, its facade at x = side*9,
    glass in its windows above the shop floor and an awning over the pavement."""
    x = side * 9.0
    h = 3.2 * floors
    tag = "%s%d" % ("L" if side < 0 else "R", int(z0))
    stage.field.append(prop("House" + tag, [x + side * 3.0, h / 2, z0 + length / 2], [6.0, h, length], material))
    stage.field.append(prop("Cornice" + tag, [x - side * 0.15, h + 0.15, z0 + length / 2], [0.6, 0.3, length],
                            "Stone"))
    for f in range(1, floors):
        for j in range(int(length // 3)):
            stage.decor.append(entity("Window", mesh("Cube", "Glass"), transform=tf(
                position=[x - side * 0.02, 3.2 * f + 1.6, z0 + 1.5 + 3 * j], scale=[0.05, 1.5, 1.2])))
    stage.decor.append(entity("Awning", mesh("Cube", "Awning"), transform=tf(
        position=[x - side * 0.9, 3.0, z0 + length / 2], euler=[0, 0, side * 15], scale=[1.8, 0.08, length * 0.8])))


def end_house(stage, z, floors, windows):
    """The house across the end of the street, facing the player. `windows` are (x, floor)
    openings a target stands behind: the sill hides the legs and hips, the room is dark."""
    h = 3.2 * floors
    sill = 0.9
    holes = [(x + 20, 3.2 * f + sill, 2.0, 1.7) for x, f in windows]
    stage.field += wall_with_holes("Facade", [-20, 0, z], "x", 40, h, 0.3, "Plaster", holes)
    stage.field.append(prop("EndBlock", [0, h / 2, z + 3.6], [40, h, 4.4], "Plaster"))
    for i, (x, f) in enumerate(windows):
        fy = 3.2 * f
        room = "Room%d" % (i + 1)
        stage.field += [prop(room + "Floor", [x, fy - 0.1, z + 0.8], [2.8, 0.2, 1.4], "Interior"),
                        prop(room + "Back", [x, fy + 1.6, z + 1.45], [2.8, 3.2, 0.1], "Interior"),
                        prop(room + "Top", [x, fy + 3.1, z + 0.8], [2.8, 0.2, 1.4], "Interior")]
    taken = {(round(x), f) for x, f in windows}
    for f in range(1, floors):
        for j in range(12):
            x = -16.5 + 3 * j
            if any(abs(x - wx) < 2.6 and f == wf for wx, wf in windows):
                continue
            stage.decor.append(entity("Window", mesh("Cube", "Glass"), transform=tf(
                position=[x, 3.2 * f + 1.7, z - 0.17], scale=[1.2, 1.5, 0.05])))
    del taken
    return sill


def car(stage, name, position, material, yaw=0):
    """A parked car: a body and a cabin with colliders, wheels for the look. Its bonnet hides
    a figure up to the waist."""
    body = prop(name + "Body", add(position, [0, 0.65, 0]), [1.8, 0.75, 4.2], material, [0, yaw, 0])
    cabin = prop(name + "Cabin", add(position, rotate([0, 1.3, -0.3], [0, yaw, 0])), [1.6, 0.6, 2.2], material,
                 [0, yaw, 0])
    stage.field += [body, cabin]
    stage.cover_spots += [add(position, rotate([0, 0, dz], [0, yaw, 0])) for dz in (-2.1, 0, 2.1)]
    for dx in (-0.9, 0.9):
        for dz in (-1.3, 1.3):
            stage.decor.append(entity("Wheel", mesh("Cylinder", "Tyre"), transform=tf(
                position=add(position, rotate([dx, 0.35, dz], [0, yaw, 0])), euler=[0, yaw, 90],
                scale=[0.7, 0.12, 0.7])))


def build_street(stage, d, scale):
    near = 16 + 20 * d
    far = near + 12
    stage.ground.append(prop("Road", [0, -0.5, far / 2 + 10], [10, 1, far + 60], "Asphalt"))
    for side in (-1, 1):
        stage.ground.append(prop("Pavement%d" % (side + 1), [side * 7.0, -0.4, far / 2 + 10], [4, 1, far + 60],
                                 "Sidewalk"))
        street_house(stage, side, -6, far + 12, 4, "Brick" if side < 0 else "Stone")
    for j in range(int((far + 8) // 6)):
        stage.decor.append(entity("Line", mesh("Cube", "Stripe"), transform=tf(
            position=[0, 0.005, 9 + j * 6], scale=[0.15, 0.01, 2.5])))
    return near, far


# ---- the rooftops: the player on a roof, the targets on the roofs across the street

def roof_block(stage, name, x, z, w, depth, top, material, parapet=1.0):
    """A block of flats whose roof is at height `top`, with a parapet round its roof edge."""
    bottom = -30.0
    stage.field.append(prop(name, [x, (top + bottom) / 2, z + depth / 2], [w, top - bottom, depth], material))
    if parapet > 0:
        stage.field.append(prop(name + "Parapet", [x, top + parapet / 2, z + 0.15], [w, parapet, 0.3], "Parapet"))
    # Lit windows down its face.
    for f in range(1, 6):
        for j in range(max(1, int(w // 3))):
            stage.decor.append(entity("Window", mesh("Cube", "LitWindow" if (f + j + int(x)) % 3 == 0 else "Glass"),
                                      transform=tf(position=[x - w / 2 + 1.5 + 3 * j, top - 3.2 * f + 1.2, z - 0.03],
                                                   scale=[1.1, 1.4, 0.05])))


def build_rooftops(stage, d, scale):
    near = 18 + 22 * d
    far = near + 14
    # The player's own roof and its parapet, just below the view.
    stage.ground.append(prop("OwnRoof", [0, -0.5, -2], [14, 1, 10], "RoofTar"))
    stage.field.append(prop("OwnParapet", [0, 0.25, 1.3], [14, 0.5, 0.3], "Parapet"))
    # The street far below, and the towers of the city behind.
    stage.ground.append(prop("StreetBelow", [0, -30.5, far], [120, 1, far * 2 + 80], "Asphalt"))
    for j in range(11):
        x = -75 + j * 15
        h = 6 + (j * 37 + stage.k * 11) % 30
        z = far + 60 + (j % 3) * 14
        stage.field.append(prop("Tower%d" % (j + 1), [x, (h - 30) / 2, z], [9, h + 30, 9], "TowerFar"))
        for f in range(2, int(h // 3.2) + 8, 2):
            for c in (-2.5, 0, 2.5):
                lit = (f + j + int(c)) % 4 == 0
                stage.decor.append(entity("Window", mesh("Cube", "LitWindow" if lit else "Glass"), transform=tf(
                    position=[x + c, h - 3.2 * f / 2, z - 4.55], scale=[1.2, 1.1, 0.05])))
    return near, far


# ---- the warehouse: a hall of crate stacks and racks, a catwalk along its back wall

def crate_stack(stage, name, x, z, levels, size=1.2, material="Crate", yaw=0):
    stage.cover_spots.append([x, 0, z])
    for i in range(levels):
        stage.field.append(prop("%s_%d" % (name, i + 1), [x, size * (i + 0.5), z], [size, size, size],
                                material if i % 2 == 0 else "CrateDark", [0, yaw + (i * 7) % 15, 0]))


def build_warehouse(stage, d, scale):
    near = 14 + 16 * d
    far = near + 12
    depth = far + 10
    stage.ground.append(prop("Floor", [0, -0.5, depth / 2], [30, 1, depth + 8], "Concrete"))
    stage.field += [prop("BackWall", [0, 5, depth], [30, 10, 0.5], "ShedWall"),
                    prop("WallL", [-15, 5, depth / 2], [0.5, 10, depth + 8], "ShedWall"),
                    prop("WallR", [15, 5, depth / 2], [0.5, 10, depth + 8], "ShedWall"),
                    prop("Roof", [0, 10.2, depth / 2], [30, 0.4, depth + 8], "Ceiling"),
                    prop("FrontWall", [0, 5, -3], [30, 10, 0.5], "ShedWall")]
    for j in range(int(depth // 6) + 1):
        z = 2 + j * 6
        stage.decor.append(entity("Beam", mesh("Cube", "Ceiling"), transform=tf(
            position=[0, 9.6, z], scale=[30, 0.4, 0.3])))
        for x in (-6, 6):
            stage.decor.append(entity("Lamp", mesh("Cube", "Lamp"), transform=tf(
                position=[x, 8.6, z], scale=[1.2, 0.12, 0.5])))
            stage.decor.append(entity("Cord", mesh("Cube", "Ceiling"), transform=tf(
                position=[x, 9.1, z], scale=[0.04, 1.0, 0.04])))
    # Yellow lines along the aisle.
    for x in (-3.2, 3.2):
        stage.decor.append(entity("Line", mesh("Cube", "Stripe"), transform=tf(
            position=[x, 0.005, depth / 2], scale=[0.12, 0.01, depth])))
    return near, far


def rack(stage, name, x, z, length, levels=3):
    """A pallet rack along z: uprights, beams and crates on its shelves."""
    for i, dz in enumerate([-length / 2, length / 2]):
        for dx in (-0.6, 0.6):
            stage.field.append(prop("%sPost%d%d" % (name, i, int(dx > 0)), [x + dx, 2.2, z + dz], [0.12, 4.4, 0.12],
                                    "Rack"))
    for lv in range(levels):
        y = 0.2 + lv * 1.45
        stage.field.append(prop("%sShelf%d" % (name, lv), [x, y, z], [1.3, 0.1, length], "Rack"))
        for j in range(int(length // 1.3)):
            if (j + lv + stage.k) % 3 == 0:
                continue
            stage.field.append(prop("%sBox%d_%d" % (name, lv, j), [x, y + 0.5, z - length / 2 + 0.7 + j * 1.3],
                                    [0.9, 0.9, 0.9], "Crate" if j % 2 else "CrateDark"))


# ---- the park: lawns and paths, trees, hedges, a lake and the Ferris wheel

def tree(stage, name, x, z, h=4.0):
    stage.field.append(prop(name + "Trunk", [x, h / 2, z], [0.4, h / 2, 0.4], "Trunk", mesh_kind="Cylinder"))
    stage.field.append(prop(name + "Crown", [x, h + 0.6, z], [2.6, 2.4, 2.6], "Leaves", mesh_kind="Sphere"))
    stage.decor.append(entity(name + "Crown2", mesh("Sphere", "Leaves"),
                              transform=tf(position=[x + 0.7, h - 0.2, z - 0.4], scale=[1.8, 1.6, 1.8])))


def build_park(stage, d, scale):
    near = 16 + 18 * d
    far = near + 14
    stage.ground.append(prop("Lawn", [0, -0.5, far / 2 + 15], [120, 1, far + 90], "Grass"))
    stage.decor.append(entity("PathMain", mesh("Cube", "Path"), transform=tf(
        position=[0, 0.01, far / 2 + 8], scale=[3, 0.02, far + 30])))
    stage.decor.append(entity("PathCross", mesh("Cube", "Path"), transform=tf(
        position=[0, 0.012, near - 2.5], scale=[60, 0.02, 5])))
    stage.decor.append(entity("Lake", mesh("Cylinder", "Lake"), transform=tf(
        position=[-22, 0.02, far + 4], scale=[16, 0.01, 9])))
    for j in range(8):
        side = -1 if j % 2 else 1
        tree(stage, "Tree%d" % (j + 1), side * (9 + (j * 5 + stage.k) % 7), 6 + j * (far / 7.0),
             3.5 + (j * 3 + stage.k) % 3 * 0.6)
    # The fence at the back of the park.
    stage.field.append(prop("Fence", [0, 0.6, far + 22], [120, 1.2, 0.2], "Bench"))
    return near, far


def ferris_wheel(stage, centre, radius, seats, speed, riders, scale):
    """The wheel turns on its own axis (FerrisWheel_Rotation); each gondola hangs from a
    seat on its rim that keeps hanging down (FerrisWheel_SeatsPos); a rider standing in a
    gondola follows its seat (AttachBehaviour) and shows from the waist up."""
    spokes = [entity("Spoke%d" % (i + 1), mesh("Cube", "WheelWhite"), transform=tf(
        euler=[0, 0, i * 180.0 / seats], scale=[0.12, radius * 2, 0.12])) for i in range(seats)]
    rim = []
    for i in range(seats * 2):
        a = (i + 0.5) * math.pi / seats
        rim.append(entity("Rim%d" % (i + 1), mesh("Cube", "WheelWhite"), transform=tf(
            position=[radius * math.cos(a), radius * math.sin(a), 0], euler=[0, 0, math.degrees(a)],
            scale=[0.16, 2 * radius * math.sin(math.pi / (2 * seats)) + 0.05, 0.16])))
    seat_entities = []
    paths = []
    for i in range(seats):
        a = 2 * math.pi * i / seats
        pivot = [radius * math.cos(a), radius * math.sin(a), 0]
        colour = "Gondola" if i % 2 == 0 else "GondolaBlue"
        gondola = [
            entity("Hanger", mesh("Cube", "WheelWhite"), transform=tf(position=[0, -0.35, 0], scale=[0.08, 0.7, 0.08])),
            entity("Canopy", mesh("Cube", colour), transform=tf(position=[0, -0.7, 0], scale=[1.6, 0.12, 1.4])),
            # The front panel is cover: it hides the rider's legs and hips.
            entity("Front", [comp("BoxCollider", size=[1, 1, 1])] + mesh("Cube", colour), layer="Field",
                   transform=tf(position=[0, -2.35, -0.62], scale=[1.6, 1.1 * scale + 0.1, 0.08])),
            entity("Back", mesh("Cube", colour), transform=tf(position=[0, -2.35, 0.62], scale=[1.6, 1.2, 0.08])),
            entity("FloorPlate", mesh("Cube", colour), transform=tf(position=[0, -2.9, 0], scale=[1.6, 0.1, 1.3])),
        ]
        seat_entities.append(entity("Seat%d" % (i + 1), [comp("FerrisWheel_SeatsPos")], gondola,
                                    transform=tf(position=pivot)))
        paths.append(add(centre, pivot))
    wheel = entity("Wheel", [comp("FerrisWheel_Rotation", speed=speed)], spokes + rim + seat_entities,
                   transform=tf(position=centre))
    legs = []
    for side in (-1, 1):
        for dz in (-0.8, 0.8):
            top = add(centre, [0, 0, dz])
            foot = [centre[0] + side * radius * 0.55, 0, centre[2] + dz]
            mid = [(top[0] + foot[0]) / 2, top[1] / 2, top[2]]
            length = math.hypot(top[0] - foot[0], top[1])
            legs.append(prop("Leg%d%d" % (side + 1, int(dz > 0)), mid, [0.35, length, 0.35], "WheelWhite",
                             [0, 0, math.degrees(math.atan2(top[0] - foot[0], top[1]))]))
    hub = entity("Hub", mesh("Cylinder", "Stone"), transform=tf(position=centre, euler=[90, 0, 0],
                                                                 scale=[1.0, 1.0, 1.0]))
    base = prop("WheelBase", [centre[0], 0.3, centre[2]], [radius * 1.4, 0.6, 3], "Stone")
    stage.field += legs + [base]
    stage.decor += [hub, entity("FerrisWheel", None, [wheel])]
    for i in range(riders):
        seat = (i * seats) // riders + (stage.k % 2)
        pivot = paths[seat % seats]
        feet = add(pivot, [0, -2.85, 0])
        stage.targets.append({"kind": "rider", "position": feet, "yaw": 180, "scale": scale,
                              "seat": "Scenery/FerrisWheel/Wheel/Seat%d" % (seat % seats + 1)})
        stage.movers += 1
        stage.cover += 1
    for a in range(0, 360, 30):
        stage.reach.append(add(centre, [radius * math.cos(math.radians(a)), radius * math.sin(math.radians(a)) - 1.5, 0]))


# ---- moving decor of the stages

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


# ---- the stages

def stage_difficulty(k):
    """What stage k (1-based) asks: 0 to 1 along the set, the figures' size, how many are
    covered and how many move, and the spare bullets."""
    d = (k - 1) / 39.0
    scale = round(1.0 - 0.22 * d, 3)
    movers = min(5, (k + 2) // 8)
    covered = min(STAGE_TARGETS - movers, 1 + int(3.5 * d))
    spare = 3 if k <= 10 else (2 if k <= 25 else 1)
    return d, scale, movers, covered, spare


def free_spot(stage, slots, candidates, separation=4.0):
    """The first candidate place whose bearing from the eye stays `separation` degrees off
    every target placed so far (so no figure stands hidden behind another's cover), else
    the one farthest off them."""
    taken = [look_angles(stage.eye, slot[1])[1] for slot in slots if slot[0] == "stand"] + \
        [look_angles(stage.eye, p)[1] for p in stage.cover_spots]
    best, best_gap = candidates[0], -1.0
    for c in candidates:
        gap = min([abs(look_angles(stage.eye, c)[1] - a) for a in taken] or [180.0])
        if gap >= separation:
            return c
        if gap > best_gap:
            best, best_gap = c, gap
    return best


def bearings(k, z, limit, count=9, widest=15.0):
    """Places at distance z on bearings spread over +-widest degrees (in a stage's own order),
    within `limit` of the middle."""
    out = []
    for j in range(count):
        a = -widest + 2 * widest * ((j * 4 + k) % count) / (count - 1)
        x = z * math.tan(math.radians(a))
        if abs(x) <= limit:
            out.append([x, 0, z])
    return out or [[0, 0, z]]


def spot(k, i, count, lo, hi):
    """Spreads `count` places over [lo, hi] with a stage's own shuffle."""
    order = [(j * 3 + k) % count for j in range(count)]
    return lo + (hi - lo) * (order[i] + 0.5) / count


def walk(start, end, speed=None):
    """A walker's slot: from start to end (on level ground), then again from the start."""
    return ("walk", start, end)


def plan_street(stage, d, scale, movers, covered):
    near, far = build_street(stage, d, scale)
    k = stage.k
    slots, windows = [], []
    house_z = far + 6
    for i in range(covered):
        if i % 2 == 0:
            # Behind a car stopped across the lane: its bonnet hides the figure up to the waist.
            z = near + spot(k, i // 2, max((covered + 1) // 2, 1), 0, far - near)
            x = (-1 if (i // 2 + k) % 2 else 1) * 3.0
            car(stage, "Car%d" % (i + 1), [x, 0, z], ["CarRed", "CarBlue", "CarYellow"][(i + k) % 3],
                90 if x < 0 else -90)
            slots.append(("stand", [x * 0.5, 0, z + 1.3], True))
        else:
            x = [-6.0, 5.5, -2.5, 2.2][(i // 2 + k) % 4]
            floor = 1 + (1 if d > 0.5 and (i + k) % 2 else 0)
            windows.append((x, floor))
            slots.append(("stand", [x, 3.2 * floor, house_z + 0.75], True))
    end_house(stage, house_z, 4, windows)
    # A shop sign swinging on the house across the street.
    sign = hanging_sign(k, far)
    sign["transform"] = tf(position=[0, 5.4, house_z - 0.45])
    stage.decor.append(sign)
    # A wind wheel on its roof.
    mill = windmill(k, far)
    mill["transform"] = tf(position=[-12 if k % 2 else 12, 12.8, house_z + 3])
    stage.decor.append(mill)
    statics = STAGE_TARGETS - movers - covered
    for i in range(statics):
        z = near + spot(k + 1, i, max(statics, 1), 0, far - near)
        slots.append(("stand", free_spot(stage, slots, bearings(k + i, z, 6.0)), False))
    for i in range(movers):
        z = near - 3 - 2.5 * i
        x0 = -6.5 if (i + k) % 2 else 6.5
        slots.append(walk([x0, 0, z], [-x0, 0, z]))
    return slots, far


def plan_rooftops(stage, d, scale, movers, covered):
    near, far = build_rooftops(stage, d, scale)
    k = stage.k
    slots = []
    # Three roofs across the street, each at its own height.
    roofs = []
    for j in range(3):
        x = -9 + j * 9
        z = near + (j * 5 + k * 2) % 8
        top = -7 + ((j * 5 + k * 3) % 9)
        roofs.append((x, z, top))
        roof_block(stage, "Roof%d" % (j + 1), x, z, 8.4, 12, top, ["Brick", "Tower", "Plaster"][(j + k) % 3])
        stage.field.append(prop("Vent%d" % (j + 1), [x + 2.8, top + 0.6, z + 8], [1.6, 1.2, 1.6], "Vent"))
        stage.field.append(prop("TankLeg%d" % (j + 1), [x - 2.8, top + 1.2, z + 9], [0.3, 1.2, 0.3], "Vent",
                                mesh_kind="Cylinder"))
        stage.field.append(prop("Tank%d" % (j + 1), [x - 2.8, top + 3.2, z + 9], [2.2, 1.0, 2.2], "Tank",
                                mesh_kind="Cylinder"))
    for i in range(covered):
        x, z, top = roofs[i % 3]
        if i % 2 == 0:
            # Behind the parapet: only the chest and head rise over it (the parapet is raised).
            px = x - 2 + (i * 3 + k) % 4
            stage.field.append(prop("HighParapet%d" % (i + 1), [px, top + 0.6 * scale + 0.05, z - 0.2],
                                    [2.2, 1.2 * scale + 0.1, 0.3], "Parapet"))
            slots.append(("stand", [px, top, z + 0.6], True, 0))
            stage.cover_spots += [[px - 1.1, top, z], [px + 1.1, top, z]]
        else:
            # In the window of a stair hut on the roof.
            hx = x + 2 - (i % 3)
            hz = z + 3.5
            stage.field += wall_with_holes("Hut%dFront" % (i + 1), [hx - 1.5, top, hz], "x", 3.0, 3.0, 0.25,
                                           "Parapet", [(1.5, 1.1 * scale, 1.3, 1.5)])
            stage.field += [prop("Hut%dBack" % (i + 1), [hx, top + 1.5, hz + 2.5], [3, 3, 0.25], "Interior"),
                            prop("Hut%dSideA" % (i + 1), [hx - 1.5, top + 1.5, hz + 1.25], [0.25, 3, 2.5], "Parapet"),
                            prop("Hut%dSideB" % (i + 1), [hx + 1.5, top + 1.5, hz + 1.25], [0.25, 3, 2.5], "Parapet"),
                            prop("Hut%dTop" % (i + 1), [hx, top + 3.1, hz + 1.25], [3.3, 0.25, 2.8], "RoofTar")]
            slots.append(("stand", [hx, top, hz + 0.9], True, 0))
            stage.cover_spots += [[hx - 1.5, top, hz], [hx + 1.5, top, hz]]
    statics = STAGE_TARGETS - movers - covered
    for i in range(statics):
        x, z, top = roofs[(i + 1) % 3]
        zz = z + 2 + i % 2
        slots.append(("stand", free_spot(stage, slots, [[x + dx, top, zz] for dx in
                                                        ([-2, -1, 0, 1, 2][(i + k) % 5:] + [-2, -1, 0, 1, 2])]),
                      False, 0))
    for i in range(movers):
        x, z, top = roofs[(i + 2) % 3]
        x0 = x - 3.6 if (i + k) % 2 else x + 3.6
        slots.append(walk([x0, top, z + 1.5], [2 * x - x0, top, z + 1.5]))
    return slots, far


def plan_warehouse(stage, d, scale, movers, covered):
    near, far = build_warehouse(stage, d, scale)
    k = stage.k
    slots = []
    # Racks down both sides, the catwalk along the back wall.
    for side in (-1, 1):
        rack(stage, "Rack%s" % ("L" if side < 0 else "R"), side * 12.5, near - 2, 10)
    cat_y = 4.0
    cat_z = far + 6
    stage.field += [prop("Catwalk", [0, cat_y - 0.1, cat_z], [26, 0.2, 2.0], "Rack"),
                    prop("CatwalkRail", [0, cat_y + 0.5, cat_z - 0.95], [26, 0.08, 0.08], "Rack", solid=False)]
    for x in range(-12, 13, 4):
        stage.field.append(prop("CatwalkPost%d" % (x + 12), [x, cat_y / 2, cat_z + 0.8], [0.15, cat_y, 0.15], "Rack"))
    for i in range(covered):
        z = near + spot(k, i, max(covered, 1), 0, far - near)
        x = free_spot(stage, slots, bearings(k + i, z, 10.0), 6.0)[0]
        if i % 3 == 1:
            # On the catwalk, behind a steel kick-panel.
            stage.field.append(prop("Panel%d" % (i + 1), [x, cat_y + 0.55 * scale + 0.05, cat_z - 0.9],
                                    [2.0, 1.1 * scale + 0.1, 0.06], "Rack"))
            slots.append(("stand", [x, cat_y, cat_z], True, 0))
            stage.cover_spots += [[x - 1.0, cat_y, cat_z - 0.9], [x + 1.0, cat_y, cat_z - 0.9]]
        else:
            # Between two stacks of crates, behind a low one: a slice of the body shows.
            gap = 0.42
            crate_stack(stage, "StackA%d" % (i + 1), x - gap - 0.6, z - 0.4, 3)
            crate_stack(stage, "StackB%d" % (i + 1), x + gap + 0.6, z - 0.4, 2 + (i + k) % 2)
            stage.field.append(prop("Low%d" % (i + 1), [x, 0.6 * scale, z - 1.0], [1.4, 1.2 * scale, 0.9],
                                    "CrateDark"))
            slots.append(("stand", [x, 0, z + 0.1], True, 0))
    statics = STAGE_TARGETS - movers - covered
    for i in range(statics):
        z = near + spot(k + 2, i, max(statics, 1), 0, far - near)
        slots.append(("stand", free_spot(stage, slots, bearings(k + i, z, 10.0)), False, 0))
    # A forklift in the aisle, and loose crates for the look.
    stage.field += [prop("Forklift", [-9.5, 0.8, near - 6], [1.4, 1.6, 2.4], "Forklift", [0, 35, 0]),
                    prop("ForkliftMast", [-10.25, 1.8, near - 4.93], [1.2, 3.6, 0.15], "Tyre", [0, 35, 0])]
    for i in range(movers):
        x0 = -11 if (i + k) % 2 else 11
        if i % 2 == 0:
            slots.append(walk([x0, cat_y, cat_z + 0.6], [-x0, cat_y, cat_z + 0.6]))
        else:
            slots.append(walk([x0 * 0.9, 0, near - 1], [-x0 * 0.9, 0, near - 1]))
    return slots, far


def plan_park(stage, d, scale, movers, covered):
    near, far = build_park(stage, d, scale)
    k = stage.k
    slots = []
    riders = max(1, min(3, movers))
    walkers = movers - riders if movers > riders else 0
    side = -1 if k % 2 else 1
    centre = [side * 10.0, 10.5, far + 8]
    ferris_wheel(stage, centre, 7.0, 8, (6 + (k % 4)) * (1 if k % 3 else -1), riders, scale)
    mill = windmill(k, far)
    mill["transform"] = tf(position=[-side * 14, 0, far + 18])
    stage.decor.append(mill)
    covered_left = max(0, covered - riders)
    for i in range(covered_left):
        z = near + spot(k, i, max(covered_left, 1), 0, far - near)
        x = free_spot(stage, slots, [c for c in bearings(k + i, z, 9.0) if c[0] * side <= 1] or
                      [[-side * 4, 0, z]], 6.0)[0]
        if i % 2 == 0:
            # Behind a hedge up to the chest.
            stage.field.append(prop("Hedge%d" % (i + 1), [x, 0.65 * scale, z - 0.8], [2.6, 1.3 * scale, 0.9],
                                    "Hedge"))
            stage.cover_spots += [[x - 1.3, 0, z - 0.8], [x + 1.3, 0, z - 0.8]]
        else:
            # Behind a tree's trunk and a bench: a side shows.
            stage.field.append(prop("BenchSeat%d" % (i + 1), [x, 0.45, z - 0.9], [2.0, 0.9 * scale + 0.1, 0.5],
                                    "Bench"))
            stage.field.append(prop("Pillar%d" % (i + 1), [x - 0.45, 1.8, z - 0.5], [0.55, 3.6, 0.55], "Stone"))
            stage.cover_spots += [[x - 1.0, 0, z - 0.9], [x + 1.0, 0, z - 0.9]]
        slots.append(("stand", [x, 0, z], True, 0))
    statics = STAGE_TARGETS - riders - walkers - covered_left
    for i in range(statics):
        z = near + spot(k + 1, i, max(statics, 1), 0, far - near)
        slots.append(("stand", free_spot(stage, slots, bearings(k + i, z, 8.0)), False, 0))
    for i in range(walkers):
        x0 = -8 if (i + k) % 2 else 8
        slots.append(walk([x0, 0, near - 2 - 2.5 * i], [-x0, 0, near - 2 - 2.5 * i]))
    return slots, far


PLANS = {"street": plan_street, "rooftops": plan_rooftops, "warehouse": plan_warehouse, "park": plan_park}
EYES = {"street": [0, EYE_HEIGHT, 0], "rooftops": [0, EYE_HEIGHT, 0], "warehouse": [0, EYE_HEIGHT, 0],
        "park": [0, EYE_HEIGHT, 0]}


def stage_setting(k):
    return SETTINGS[((k - 1) // STAGES_PER_SETTING) % len(SETTINGS)]


def build_stage(k):
    setting = stage_setting(k)
    d, scale, movers, covered, spare = stage_difficulty(k)
    stage = Stage(k, setting, EYES[setting])
    slots, far = PLANS[setting](stage, d, scale, movers, covered)
    for slot in slots:
        kind, position = slot[0], slot[1]
        if kind == "stand":
            stage.stand(position, scale, facing(stage, position), covered=slot[2])
        else:
            # About 1.1 m a second on the first walks, 0.8 on the farthest.
            speed = round(0.018 - 0.005 * d, 4)
            end = slot[2]
            heading = math.degrees(math.atan2(end[0] - position[0], end[2] - position[2]))
            seconds = round(math.dist(position, end) / (speed * 60), 2)
            stage.walker(position, heading, speed, seconds, scale)
    return stage, STAGE_TARGETS + spare, far


def tutorial_stage():
    """Close, large and in plain view, but none straight ahead: each needs a real aim.
    The tutorial spends no bullet."""
    stage = Stage(0, "street", [0, EYE_HEIGHT, 0])
    far = 14
    stage.ground.append(prop("Yard", [0, -0.5, 10], [60, 1, 50], "Sidewalk"))
    stage.field += [prop("YardWall", [0, 2, 22], [40, 4, 0.6], "Brick"),
                    prop("YardWallL", [-14, 2, 10], [0.6, 4, 24], "Brick"),
                    prop("YardWallR", [14, 2, 10], [0.6, 4, 24], "Brick")]
    # Four on the ground to both sides, one on the wall straight ahead above the aim: a shot
    # fired straight ahead strikes the wall below its feet.
    for i, angle in enumerate([-13, -7, 7, 13]):
        z = 9 + (i % 2) * 1.5
        position = [z * math.tan(math.radians(angle)), 0, z]
        stage.stand(position, 1.0, facing(stage, position))
    stage.field.append(prop("WallWalk", [0, 3.9, 21.2], [6, 0.2, 1.2], "Stone"))
    stage.stand([0.4, 4.0, 21.4], 1.0, 180)
    stage.view = [1.5, 0, 0]
    for j, x in enumerate([-8, -3, 3, 8]):
        stage.field.append(prop("Barrel%d" % (j + 1), [x, 0.5, 18], [0.9, 0.5, 0.9], "Metal", mesh_kind="Cylinder"))
    return stage, 3, far


def stage_scene(stage, bullets, far):
    """The stage's scene: the view, the gun beside it, the boundary round the targets' area,
    the scenery, light and the targets."""
    eye = stage.eye
    # The start view looks at the middle of the targets as they stand at the start.
    chests = [add(t["position"], [0, 1.3 * t["scale"], 0]) for t in stage.targets]
    centre = [sum(p[i] for p in chests) / len(chests) for i in range(3)]
    pitch, yaw = look_angles(eye, centre)
    view = stage.view or [pitch, yaw, 0]
    pitch, yaw = view[0], view[1]
    # The aiming boundary: a board far out along the view, wide enough for every point to be
    # reached with some room round it, on a layer the shot ignores.
    half_yaw, half_pitch = 18.0, 14.0
    for p in stage.reach:
        pp, py = look_angles(eye, p)
        half_yaw = max(half_yaw, abs(py - yaw) + 9)
        half_pitch = max(half_pitch, abs(pp - pitch) + 8)
    distance = 120.0
    boundary = entity("Boundary", [comp("BoxCollider", size=[1, 1, 1])], layer="Ignore Raycast",
                      transform=tf(position=add(eye, rotate([0, 0, distance], view)), euler=view,
                                   scale=[2 * distance * math.tan(math.radians(min(half_yaw, 75))),
                                          2 * distance * math.tan(math.radians(min(half_pitch, 70))), 1]))
    weapon = gun(bullets)
    weapon["transform"] = tf(position=add(eye, rotate([0.22, -0.28, 0.55], view)), euler=view)
    humans, rnd = [], 0
    # The rounds go from the easiest: in the open, behind cover, walking, on the wheel.
    def rank(t):
        return {"stand": 1 if t.get("covered") else 0, "walker": 2, "rider": 3}[t["kind"]]
    order = sorted(range(len(stage.targets)), key=lambda i: (rank(stage.targets[i]), i))
    for n, i in enumerate(order):
        t = stage.targets[i]
        name = "Target%d" % (n + 1)
        if t["kind"] == "stand":
            humans.append(stage.human(name, t["position"], t["yaw"], t["scale"], n))
        elif t["kind"] == "walker":
            humans.append(entity("Walker%d" % (n + 1), [
                comp("SimpleMover", forward=[0, 0, 1], curve=WALK_CURVE, MoveTime=t["seconds"], speed=t["speed"],
                     RandomFactorScale=0)],
                [stage.human(name, [0, 0, 0], 0, t["scale"], n)],
                transform=tf(position=t["position"], euler=[0, t["yaw"], 0])))
        else:
            humans.append(entity("Rider%d" % (n + 1), [comp("AttachBehaviour", target=ref(t["seat"]))],
                                 [stage.human(name, [0, 0, 0], t["yaw"], t["scale"], n)],
                                 transform=tf(position=t["position"])))
        rnd += 1
    look = SETTING_LOOK[stage.setting]
    sky_top, sky_bottom = look["sky"]
    view_comp = comp("StageView", vPosition=eye, vEuler=view, setSky=True, topColor=sky_top, bottomColor=sky_bottom)
    field = entity("Field", [comp("BulletMaterialBehaviour", sample=res("Spark"))], stage.field)
    stage_root = entity("Stage", [comp("StageBehaviour", m_boundary=ref("Stage/Boundary")), view_comp],
                        [boundary, weapon, field] + stage.ground + humans)
    scenery_root = entity("Scenery", None, stage.decor) if stage.decor else None
    direction, colour, intensity, ambient = look["light"]
    light = entity("Light", [comp("Light", color=colour + [1], intensity=intensity, ambient=ambient)],
                   transform=tf(position=[0, 10, 0], euler=direction))
    roots = [stage_root, light] + ([scenery_root] if scenery_root else [])
    return {"entities": roots}


def stage_row(k, stage, bullets):
    d, scale, movers, covered, spare = stage_difficulty(k)
    walkers = sum(1 for t in stage.targets if t["kind"] == "walker")
    riders = sum(1 for t in stage.targets if t["kind"] == "rider")
    nearest = min(math.dist(stage.eye, t["position"]) for t in stage.targets)
    farthest = max(math.dist(stage.eye, t["position"]) for t in stage.targets)
    moving = ", ".join(x for x in ["%d walking" % walkers if walkers else "",
                                   "%d on the wheel" % riders if riders else ""] if x) or "—"
    return "| %d | %s | %d (%d behind cover) | %s | %d | %.0f–%.0f m | %.2f |" % (
        k, stage.setting, len(stage.targets), stage.cover, moving, bullets, nearest, farthest, scale)


def write_stages():
    tutorial, bullets, far = tutorial_stage()
    write_json("scenes/Tutorial.scene.json", stage_scene(tutorial, bullets, far))
    names, rows = [], []
    for k in range(1, STAGE_COUNT + 1):
        stage, bullets, far = build_stage(k)
        name = "Stage%02d" % k
        write_json("scenes/%s.scene.json" % name, stage_scene(stage, bullets, far))
        names.append(name)
        rows.append(stage_row(k, stage, bullets))
    # Texts without a font of their own use these faces, each glyph from the first that has it.
    write_json("build.json", {"scenes": ["Startup", "MainUI", "Main", "Tutorial"] + names,
                              "fonts": SYSTEM_FONTS})
    return rows


def stage_table():
    """The README's stage table, in Markdown."""
    rows = [build_stage(k) for k in range(1, STAGE_COUNT + 1)]
    head = ["| stage | setting | targets | moving | bullets | distance | size |",
            "|---|---|---|---|---|---|---|"]
    return "\n".join(head + [stage_row(k, s, b) for k, (s, b, _) in enumerate(rows, 1)])


def main():
    write_pictures()
    write_interface_pictures()
    write_sounds()
    write_gunshot()
    write_music()
    write_shot_pictures()
    write_materials()
    write_stage_materials()
    write_templates()
    write_startup()
    write_main_ui()
    write_main()
    write_stages()


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--table":
        print(stage_table())
    else:
        main()
