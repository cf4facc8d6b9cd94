"""The game's pictures: icons, the scope's lens, the stage thumbnails and their atlas, the
interface's drawn icons and the shot's flash and hit marker."""

import math

from content_lib import png

from .common import STAGE_COUNT
from .stages import SETTING_LOOK, stage_setting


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


def write_pictures(out):
    size = 32
    pictures = {
        "Icons/Button": lambda x, y: (250, 250, 250, 255),
        "Icons/Panel": lambda x, y: (20, 20, 30, 200),
        "Icons/Bar": lambda x, y: (90, 200, 90, 255),
    }
    for name, pixel in pictures.items():
        out.write_bytes("resources/%s.png" % name, png(size, size, pixel))
    out.write_bytes("resources/Icons/Scope.png", png(SCOPE_PIXELS, SCOPE_PIXELS, scope_lens))
    # The status panel's pictures of the current and the next group of stages: each shows
    # the setting of its group (001 is the tutorial's next, the first group's street).
    for n in [0, 1] + list(range(4, STAGE_COUNT + 1, 4)):
        out.write_bytes("resources/StageImage/%03d.png" % n,
                        rasterise(64, 64, SETTING_PICTURES[stage_setting(n % STAGE_COUNT + 1)], samples=3))
    # The stage thumbnails as one atlas for the kit's sprite atlas manager: one
    # tile a stage, "Stage_01" first, a horizon with the stage's own colours.
    tiles = STAGE_COUNT

    def tile(x, y):
        k = x // size + 1
        hue = (k * 53) % 256
        if y % size >= 18:
            return (50 + hue // 3, 110 + hue // 6, 210 - hue // 4, 255)
        return (60 + hue // 8, 100 + hue // 4, 45, 255)
    out.write_bytes("resources/Atlases/Stages.png", png(size * tiles, size, tile))
    out.write_json("resources/Atlases/Stages.atlas.json", {"sprites": [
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


def sky(setting):
    top, bottom = SETTING_LOOK[setting]["sky"]
    return vertical(tuple(int(c * 255) for c in top[:3]), tuple(int(c * 255) for c in bottom[:3]))


def in_box(x0, y0, x1, y1):
    return lambda u, v: x0 <= u <= x1 and y0 <= v <= y1


def in_quad(points):
    """A convex quadrilateral, its corners in either turning order."""
    def inside(u, v):
        signs = [(bx - ax) * (v - ay) - (by - ay) * (u - ax)
                 for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1])]
        return all(s >= 0 for s in signs) or all(s <= 0 for s in signs)
    return inside


def windows(x0, x1, y0, y1, columns, rows, size=0.035, lit=None):
    """A grid of window squares; only those `lit(column, row)` picks, when it is given."""
    def inside(u, v):
        c = int((u - x0) / (x1 - x0) * columns)
        r = int((v - y0) / (y1 - y0) * rows)
        if not (0 <= c < columns and 0 <= r < rows) or (lit and not lit(c, r)):
            return False
        cx = x0 + (x1 - x0) * (c + 0.5) / columns
        cy = y0 + (y1 - y0) * (r + 0.5) / rows
        return abs(u - cx) <= size and abs(v - cy) <= size * 1.2
    return inside


def ferris(u, v):
    r = math.hypot(u - 0.62, v - 0.36)
    spoke = abs(((math.atan2(v - 0.36, u - 0.62) / math.pi * 4) % 1.0) - 0.5) > 0.44
    return (0.22 <= r <= 0.25) or (r < 0.22 and spoke) or r < 0.03


# What each setting looks like in the status panel: its sky and its landmarks, drawn small.
SETTING_PICTURES = {
    "street": [
        (in_box(0, 0, 1, 1), sky("street")),
        (in_quad([(0.5, 0.62), (1, 1), (0, 1)]), (60, 62, 66)),
        (in_quad([(0.49, 0.7), (0.51, 0.7), (0.53, 1), (0.47, 1)]), (235, 235, 225)),
        (in_quad([(0, 0.08), (0.36, 0.46), (0.36, 0.66), (0, 0.98)]), (168, 87, 66)),
        (in_quad([(1, 0.14), (0.64, 0.48), (0.64, 0.66), (1, 0.98)]), (176, 176, 170)),
        (in_box(0.36, 0.44, 0.64, 0.66), (216, 199, 158)),
        (windows(0.38, 0.62, 0.46, 0.62, 4, 2, 0.02), (70, 90, 120)),
    ],
    "park": [
        (in_box(0, 0, 1, 1), sky("park")),
        (ferris, (250, 250, 250)),
        (in_quad([(0.62, 0.36), (0.7, 0.72), (0.66, 0.72)]), (235, 235, 235)),
        (in_quad([(0.62, 0.36), (0.58, 0.72), (0.54, 0.72)]), (235, 235, 235)),
        (lambda u, v: v >= 0.7, (92, 148, 72)),
        (in_quad([(0.44, 0.7), (0.52, 0.7), (0.62, 1), (0.3, 1)]), (200, 180, 130)),
        (in_box(0.15, 0.5, 0.19, 0.74), (110, 74, 44)),
        (in_circle(0.17, 0.46, 0.13), (60, 130, 60)),
    ],
    "rooftops": [
        (in_box(0, 0, 1, 1), sky("rooftops")),
        (in_box(0.04, 0.2, 0.2, 1), (96, 98, 128)),
        (in_box(0.7, 0.12, 0.9, 1), (96, 98, 128)),
        (windows(0.7, 0.9, 0.16, 0.6, 2, 5, 0.025, lambda c, r: (c + r) % 3 == 0), (255, 214, 120)),
        (in_box(0, 0.48, 0.34, 1), (150, 78, 60)),
        (in_box(0.3, 0.56, 0.72, 1), (120, 116, 134)),
        (in_box(0.68, 0.44, 1, 1), (196, 176, 140)),
        (windows(0.02, 0.32, 0.54, 0.9, 3, 3, 0.03, lambda c, r: (c + 2 * r) % 3 == 0), (255, 214, 120)),
        (windows(0.32, 0.7, 0.62, 0.9, 4, 2, 0.03, lambda c, r: (c + r) % 2 == 0), (255, 214, 120)),
        (in_box(0, 0.9, 1, 1), (50, 50, 58)),
    ],
    "warehouse": [
        (in_box(0, 0, 1, 1), (62, 64, 70)),
        (in_box(0, 0, 1, 0.16), (40, 41, 46)),
        (in_box(0.2, 0.1, 0.34, 0.13), (255, 246, 200)),
        (in_box(0.66, 0.1, 0.8, 0.13), (255, 246, 200)),
        (lambda u, v: v >= 0.66, (130, 130, 126)),
        (in_box(0, 0.42, 1, 0.46), (96, 100, 110)),
        (in_box(0.06, 0.5, 0.3, 0.8), (153, 107, 51)),
        (in_box(0.1, 0.26, 0.3, 0.5), (110, 76, 36)),
        (in_box(0.62, 0.56, 0.92, 0.84), (153, 107, 51)),
        (in_box(0.4, 0.62, 0.56, 0.78), (110, 76, 36)),
        (lambda u, v: abs(u - 0.5) < 0.012 and v > 0.8, (220, 190, 40)),
    ],
}


def write_interface_pictures(out):
    white = (246, 248, 252)
    # The settings button: a gear with teeth, pale on a dark rim so it reads on the sky.
    out.write_bytes("resources/Icons/Setting.png", rasterise(128, 128, [
        (grown(gear, 0.035), INK),
        (gear, vertical((250, 252, 255), (200, 208, 220))),
    ]))
    # The hint: a lit bulb with its rays.
    def rays(u, v):
        dx, dy = u - 0.5, v - 0.4
        r = math.hypot(dx, dy)
        a = (math.atan2(dy, dx) / (2 * math.pi) * 8 + 0.5) % 1.0
        return 0.35 < r < 0.47 and abs(a - 0.5) < 0.12 and dy < 0.12
    out.write_bytes("resources/Icons/Hint.png", rasterise(128, 128, [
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
    out.write_bytes("resources/Icons/Bullet.png", rasterise(48, 96, [
        (cartridge(0.035), INK), (cartridge(), brass)]))
    out.write_bytes("resources/Icons/BulletSlot.png", rasterise(48, 96, [
        (cartridge(0.035), (255, 255, 255, 110)), (cartridge(), (30, 36, 48, 90))]))
    # The enemy row: an empty slot for each living target, a filled one for each down.
    frame = in_rounded(0.04, 0.04, 0.96, 0.96, 0.2)
    inner = in_rounded(0.12, 0.12, 0.88, 0.88, 0.14)
    # Opaque all through, so the slot keeps its contrast over any wall: the faint figure is
    # white already mixed into the backing, not white the wall shows through.
    backing = (24, 30, 42)
    figure = tuple(round(c + (255 - c) * 90 / 255) for c in backing)
    out.write_bytes("resources/Icons/EnemySlot.png", rasterise(64, 64, [
        (frame, (255, 255, 255)), (inner, backing),
        (lambda u, v: inner(u, v) and person()(u, v), figure)]))
    out.write_bytes("resources/Icons/Enemy.png", rasterise(64, 64, [
        (frame, (255, 255, 255, 240)), (inner, vertical((236, 70, 60), (176, 30, 30))),
        (lambda u, v: inner(u, v) and person()(u, v), white)]))
    # The settings view: an opaque panel, rows, a box for each switch and its check.
    aspect = 760 / 900
    out.write_bytes("resources/Icons/SettingsPanel.png", rasterise(152, 180, [
        (in_rounded(0, 0, 1, 1, 0.07, aspect), (120, 140, 175)),
        (in_rounded(0.012, 0.01, 0.988, 0.99, 0.062, aspect), vertical((44, 56, 80), (26, 32, 48))),
        (lambda u, v: in_rounded(0.012, 0.01, 0.988, 0.99, 0.062, aspect)(u, v) and v < 0.17,
         (58, 74, 106)),
    ]))
    out.write_bytes("resources/Icons/Row.png", rasterise(150, 30, [
        (in_rounded(0, 0, 1, 1, 0.3, 5), (60, 74, 102))]))
    out.write_bytes("resources/Icons/Box.png", rasterise(64, 64, [
        (in_rounded(0.04, 0.04, 0.96, 0.96, 0.18), (226, 232, 242)),
        (in_rounded(0.14, 0.14, 0.86, 0.86, 0.1), (18, 22, 32))]))

    def tick(u, v):
        return (in_capsule(0.26, 0.52, 0.44, 0.7, 0.07)(u, v) or
                in_capsule(0.44, 0.7, 0.76, 0.32, 0.07)(u, v))
    out.write_bytes("resources/Icons/Check.png", rasterise(64, 64, [
        (in_rounded(0.14, 0.14, 0.86, 0.86, 0.1), (84, 196, 96)), (tick, white)]))
    out.write_bytes("resources/Icons/Track.png", rasterise(120, 12, [
        (in_rounded(0, 0, 1, 1, 0.5, 10), (18, 22, 32))]))
    # Buttons drawn at their own shape (pictures stretch to their rectangle).
    def pill(name, top, bottom, width=180, height=60):
        a = width / height
        out.write_bytes("resources/Icons/%s.png" % name, rasterise(width, height, [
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
    out.write_bytes("resources/Icons/Hand.png", rasterise(128, 128, [
        (hand(0.03), INK), (hand(), vertical((255, 255, 255), (222, 226, 236)))]))
    out.write_bytes("resources/Icons/Ring.png", rasterise(96, 96, [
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


def write_shot_pictures(out):
    out.write_bytes("resources/Icons/MuzzleFlash.png", png(128, 128, muzzle_flash))
    out.write_bytes("resources/Icons/HitMarker.png", png(64, 64, hit_marker))
