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
        (frame, (255, 255, 255, 230)), (inner, (24, 30, 42, 150)),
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
    write_interface_pictures()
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
