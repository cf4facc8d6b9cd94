#!/usr/bin/env python3
"""Writes the content of the kit's player-name service: the four list texts under
resources/Data/ (every country, the frequent countries, hand-made and generated
opponent names) and the flag atlas, resources/Atlases/Flags.png with its
Flags.atlas.json, one simple flag per country of the frequent list and a few more.

    tools/names_content.py [content-dir]      # default: the repository's content/

The countries are the engine's own region names (platform/device/regions.cc), so
the country the device reports is always one of them. Flags are drawn from
stripes, crosses, discs, stars and triangles; the output is identical on every run.
"""

import math
import os
import re
import sys

from content_lib import ContentFolder, png

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "content"))
REGIONS = os.path.join(HERE, "..", "platform", "device", "regions.cc")
_FOLDER = ContentFolder(ROOT)

# The countries opponents come from most often.
FREQUENT = [
    "United States", "United Kingdom", "Canada", "Australia", "Germany", "France", "Italy",
    "Spain", "Netherlands", "Sweden", "Norway", "Denmark", "Finland", "Poland", "Russia",
    "Ukraine", "Turkey", "Brazil", "Mexico", "Argentina", "Japan", "South Korea", "China",
    "India", "Indonesia", "Philippines", "Vietnam", "Thailand", "Malaysia", "Saudi Arabia",
    "Egypt", "Nigeria", "South Africa",
]

# Names a person picked; none longer than the 11 characters a name may show.
HAND_MADE = [
    "Sharpshot", "NightOwl", "Deadeye", "IronSight", "SilentFox", "Hawkeye", "RedViper",
    "LoneWolf", "Ghost", "Maverick", "Blaze", "Frostbite", "Shadow", "Falcon", "Raven",
    "Bullseye", "Tracker", "Nomad", "Cobra", "Wildcard", "Stormy", "Ace", "Bandit", "Ranger",
    "Scout", "Striker", "Phantom", "Tango", "Vortex", "Zephyr", "Onyx", "Jester", "Rogue",
    "Sparrow", "Titan", "Echo", "Grizzly", "Hunter", "Kestrel", "Lynx", "Mamba", "Nova",
    "Outlaw", "Pike", "Quill", "Rebel", "Sable", "Thorn", "Viking", "Wraith", "Yeti", "Zulu",
    "CaptainK", "MissBang", "OldTom", "DocHolly", "BigMike", "LuckyLou", "SlowJoe", "QuietAnn",
]

# Syllables the generated names are made of.
STARTS = ["Al", "Bel", "Cor", "Dan", "El", "Fin", "Gar", "Hal", "Is", "Jor", "Kel", "Lor", "Mar",
          "Nor", "Or", "Pel", "Ros", "Sam", "Tor", "Ul", "Val", "Wen", "Yor", "Zan"]
MIDDLES = ["", "a", "e", "i", "o", "an", "en", "ar", "el"]
ENDS = ["a", "an", "as", "en", "er", "ia", "in", "is", "o", "on", "us", "y", "ette", "ric"]
GENERATED_COUNT = 180


def region_names():
    """The English region names of the engine's table, in its (code) order."""
    with open(REGIONS, encoding="utf-8") as f:
        text = f.read()
    names = re.findall(r'\{"[A-Z]{2}", "([^"]+)"\}', text)
    if len(names) < 200:
        sys.exit("names_content: only %d regions found in %s" % (len(names), REGIONS))
    return names


def generated_names():
    """Made-up first names from the syllables, by a fixed generator: the same every run."""
    state = 20261224
    names, seen = [], set()
    while len(names) < GENERATED_COUNT:
        parts = []
        for table in (STARTS, MIDDLES, ENDS):
            state = (state * 1103515245 + 12345) % 2147483648
            parts.append(table[(state >> 8) % len(table)])
        name = "".join(parts)
        # Two like vowels or three vowels in a row read badly.
        if re.search(r"([aeiouy])\1|[aeiouy]{3}", name.lower()):
            continue
        if len(name) <= 9 and name not in seen:
            seen.add(name)
            names.append(name)
    return names


# ---------------------------------------------------------------- flags

FLAG_W, FLAG_H = 48, 32   # pixels of one flag
PAD = 1                   # transparent pixels around each, so sampling never bleeds
COLUMNS = 8
ASPECT = FLAG_W / FLAG_H  # shapes are placed in units of the flag's height: x in [0, 1.5)

RED, WHITE, BLUE, NAVY = (206, 17, 38), (255, 255, 255), (0, 56, 168), (1, 33, 105)
GREEN, DARK_GREEN, YELLOW = (0, 146, 70), (0, 106, 68), (252, 209, 22)
BLACK, ORANGE, SKY, GOLD = (0, 0, 0), (247, 127, 0), (116, 172, 223), (198, 156, 40)


def full():
    return lambda x, y: True


def hband(top, bottom):
    return lambda x, y: top <= y < bottom


def vband(left, right):
    """A vertical band between fractions of the width."""
    return lambda x, y: left * ASPECT <= x < right * ASPECT


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 < r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 < r * r


def cross(cx, cy, width):
    return lambda x, y: abs(x - cx) < width / 2 or abs(y - cy) < width / 2


def diamond(cx, cy, rx, ry):
    return lambda x, y: abs(x - cx) / rx + abs(y - cy) / ry < 1


def segment(x0, y0, x1, y1, width):
    """A bar of the given width along a line segment."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 < (width / 2) ** 2
    return inside


def saltire(width):
    a = segment(0, 0, ASPECT, 1, width)
    b = segment(0, 1, ASPECT, 0, width)
    return lambda x, y: a(x, y) or b(x, y)


def hoist_triangle(depth):
    """A triangle on the hoist side whose tip is `depth` into the flag."""
    return lambda x, y: x < depth * (1 - abs(y - 0.5) * 2)


def star(cx, cy, r, points=5, inner=0.4):
    corners = []
    for k in range(points * 2):
        radius = r if k % 2 == 0 else r * inner
        angle = -math.pi / 2 + k * math.pi / points
        corners.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))

    def inside(x, y):
        hit = False
        j = len(corners) - 1
        for i in range(len(corners)):
            (xi, yi), (xj, yj) = corners[i], corners[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def within(shape, x0, y0, x1, y1):
    """`shape` drawn for the whole flag, shrunk into the rectangle (a canton)."""
    sx, sy = (x1 - x0) / ASPECT, (y1 - y0)

    def inside(x, y):
        return x0 <= x < x1 and y0 <= y < y1 and shape((x - x0) / sx, (y - y0) / sy)
    return inside


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def stripes(*colours):
    """Equal horizontal stripes, top first."""
    n = len(colours)
    return [(hband(i / n, (i + 1) / n), c) for i, c in enumerate(colours)]


def columns(*colours):
    """Equal vertical stripes, hoist first."""
    n = len(colours)
    return [(vband(i / n, (i + 1) / n), c) for i, c in enumerate(colours)]


def union_jack():
    return [(full(), NAVY), (saltire(0.2), WHITE), (saltire(0.07), RED),
            (cross(0.75, 0.5, 0.33), WHITE), (cross(0.75, 0.5, 0.2), RED)]


def canton(layers, x0, y0, x1, y1):
    return [(within(shape, x0, y0, x1, y1), colour) for shape, colour in layers]


def us_stars():
    dots = []
    for row in range(5):
        for col in range(6 - row % 2):
            dots.append(disc(0.06 + col * 0.105 + (row % 2) * 0.052, 0.06 + row * 0.1, 0.022))
    return lambda x, y: any(d(x, y) for d in dots)


def korea_trigrams():
    """Three short bars in each corner, square to the diagonal through the centre."""
    layers = []
    for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        dx, dy = sx * 0.45, sy * 0.25                  # centre of the group from the flag's centre
        length = math.hypot(dx, dy)
        ux, uy = dx / length, dy / length              # along the diagonal
        px, py = -uy, ux                               # across it
        for k in (-1, 0, 1):
            cx, cy = 0.75 + dx + ux * k * 0.045, 0.5 + dy + uy * k * 0.045
            layers.append((segment(cx - px * 0.09, cy - py * 0.09, cx + px * 0.09, cy + py * 0.09,
                                   0.03), BLACK))
    return layers


FLAGS = {
    "United States": [(full(), WHITE)] + [(hband(i / 13, (i + 1) / 13), RED) for i in range(0, 13, 2)]
    + [(rect(0, 0, 0.6, 7 / 13), NAVY), (us_stars(), WHITE)],
    "United Kingdom": union_jack(),
    "Canada": [(full(), RED), (vband(0.25, 0.75), WHITE), (star(0.75, 0.52, 0.26, 5, 0.5), RED),
               (rect(0.735, 0.6, 0.765, 0.8), RED)],
    "Australia": [(full(), NAVY)] + canton(union_jack(), 0, 0, 0.75, 0.5)
    + [(star(0.375, 0.76, 0.13, 7, 0.45), WHITE), (star(1.12, 0.22, 0.06, 7, 0.45), WHITE),
       (star(0.97, 0.48, 0.06, 7, 0.45), WHITE), (star(1.27, 0.42, 0.06, 7, 0.45), WHITE),
       (star(1.12, 0.8, 0.06, 7, 0.45), WHITE)],
    "Germany": stripes(BLACK, RED, (255, 206, 0)),
    "France": columns(BLUE, WHITE, RED),
    "Italy": columns(GREEN, WHITE, RED),
    "Spain": [(full(), (170, 21, 27)), (hband(0.25, 0.75), (241, 191, 0))],
    "Netherlands": stripes((174, 28, 40), WHITE, (33, 70, 139)),
    "Sweden": [(full(), (0, 106, 167)), (cross(0.55, 0.5, 0.2), (254, 204, 0))],
    "Norway": [(full(), (186, 12, 47)), (cross(0.55, 0.5, 0.25), WHITE),
               (cross(0.55, 0.5, 0.125), (0, 32, 91))],
    "Denmark": [(full(), (200, 16, 46)), (cross(0.53, 0.5, 0.14), WHITE)],
    "Finland": [(full(), WHITE), (cross(0.55, 0.5, 0.27), (0, 47, 108))],
    "Poland": stripes(WHITE, (220, 20, 60)),
    "Russia": stripes(WHITE, (0, 57, 166), (213, 43, 30)),
    "Ukraine": stripes((0, 87, 183), (255, 215, 0)),
    "Turkey": [(full(), (227, 10, 23)), (minus(disc(0.5, 0.5, 0.25), disc(0.56, 0.5, 0.2)), WHITE),
               (star(0.83, 0.5, 0.11), WHITE)],
    "Brazil": [(full(), (0, 156, 59)), (diamond(0.75, 0.5, 0.64, 0.41), (255, 223, 0)),
               (disc(0.75, 0.5, 0.21), (0, 39, 118)),
               (both(ring(0.6, 0.95, 0.58, 0.05), disc(0.75, 0.5, 0.21)), WHITE)],
    "Mexico": columns((0, 104, 71), WHITE, (206, 17, 38)) + [(disc(0.75, 0.5, 0.13), (140, 90, 40)),
                                                            (disc(0.75, 0.53, 0.06), (0, 104, 71))],
    "Argentina": stripes(SKY, WHITE, SKY) + [(star(0.75, 0.5, 0.12, 16, 0.65), (246, 180, 14))],
    "Japan": [(full(), WHITE), (disc(0.75, 0.5, 0.3), (188, 0, 45))],
    "South Korea": [(full(), WHITE), (disc(0.75, 0.5, 0.25), (205, 46, 58)),
                    (minus(disc(0.75, 0.5, 0.25), hband(0, 0.5)), (0, 71, 160))] + korea_trigrams(),
    "China": [(full(), (238, 28, 37)), (star(0.25, 0.25, 0.15), (255, 255, 0))]
    + [(star(cx, cy, 0.05), (255, 255, 0))
       for cx, cy in ((0.5, 0.1), (0.6, 0.2), (0.6, 0.35), (0.5, 0.45))],
    "India": stripes((255, 153, 51), WHITE, (19, 136, 8))
    + [(ring(0.75, 0.5, 0.13, 0.025), (0, 0, 128)), (disc(0.75, 0.5, 0.03), (0, 0, 128))],
    "Indonesia": stripes(RED, WHITE),
    "Philippines": [(hband(0, 0.5), (0, 56, 168)), (hband(0.5, 1), (206, 17, 38)),
                    (hoist_triangle(0.87), WHITE), (star(0.3, 0.5, 0.12, 8, 0.55), (252, 209, 22))],
    "Vietnam": [(full(), (218, 37, 29)), (star(0.75, 0.52, 0.3), (255, 255, 0))],
    "Thailand": [(full(), (165, 25, 49)), (hband(1 / 6, 5 / 6), WHITE),
                 (hband(2 / 6, 4 / 6), (45, 42, 74))],
    "Malaysia": [(full(), WHITE)] + [(hband(i / 14, (i + 1) / 14), (204, 0, 1))
                                     for i in range(0, 14, 2)]
    + [(rect(0, 0, 0.75, 8 / 14), (1, 0, 102)),
       (minus(disc(0.3, 0.29, 0.2), disc(0.36, 0.29, 0.17)), (255, 204, 0)),
       (star(0.56, 0.29, 0.12, 14, 0.5), (255, 204, 0))],
    "Saudi Arabia": [(full(), (0, 108, 53)), (rect(0.35, 0.28, 1.15, 0.34), WHITE),
                     (rect(0.35, 0.38, 1.15, 0.44), WHITE), (rect(0.5, 0.3, 0.53, 0.44), WHITE),
                     (rect(0.8, 0.3, 0.83, 0.44), WHITE), (segment(0.4, 0.68, 1.1, 0.68, 0.05), WHITE),
                     (rect(1.02, 0.63, 1.06, 0.73), WHITE)],
    "Egypt": stripes((206, 17, 38), WHITE, BLACK) + [(disc(0.75, 0.5, 0.1), (192, 147, 0))],
    "Nigeria": columns((0, 135, 81), WHITE, (0, 135, 81)),
    "South Africa": [(hband(0, 0.5), (224, 60, 49)), (hband(0.5, 1), (0, 35, 149)),
                     (segment(0, 0, 0.6, 0.5, 0.34), WHITE), (segment(0, 1, 0.6, 0.5, 0.34), WHITE),
                     (rect(0.6, 0.33, ASPECT, 0.67), WHITE),
                     (segment(0, 0, 0.6, 0.5, 0.2), (0, 119, 73)),
                     (segment(0, 1, 0.6, 0.5, 0.2), (0, 119, 73)),
                     (rect(0.6, 0.4, ASPECT, 0.6), (0, 119, 73)),
                     (hoist_triangle(0.5), (255, 184, 28)), (hoist_triangle(0.4), BLACK)],
    # Beyond the frequent list: the two countries also found by their names
    # without diacritics, and some flags that are quick to draw.
    "Reunion": columns(BLUE, WHITE, RED),
    "Cote d\u2019Ivoire": columns(ORANGE, WHITE, (0, 158, 96)),
    "Austria": stripes((200, 16, 46), WHITE, (200, 16, 46)),
    "Belgium": columns(BLACK, (253, 218, 36), (239, 51, 64)),
    "Ireland": columns((22, 155, 98), WHITE, (255, 136, 62)),
    "Switzerland": [(full(), (218, 41, 28)), (rect(0.65, 0.2, 0.85, 0.8), WHITE),
                    (rect(0.45, 0.4, 1.05, 0.6), WHITE)],
    "Portugal": [(full(), (255, 0, 0)), (vband(0, 0.4), (0, 102, 0)),
                 (ring(0.6, 0.5, 0.18, 0.05), (255, 255, 0)), (disc(0.6, 0.5, 0.09), WHITE)],
    "Chile": [(hband(0, 0.5), WHITE), (hband(0.5, 1), (213, 43, 30)), (rect(0, 0, 0.5, 0.5), (0, 57, 166)),
              (star(0.25, 0.25, 0.12), WHITE)],
    "Colombia": [(hband(0, 0.5), (252, 209, 22)), (hband(0.5, 0.75), (0, 56, 147)),
                 (hband(0.75, 1), (206, 17, 38))],
    "Hungary": stripes((205, 42, 62), WHITE, (67, 111, 77)),
    "Estonia": stripes((0, 114, 206), BLACK, WHITE),
    "Lithuania": stripes((253, 185, 19), (0, 106, 68), (193, 39, 45)),
    "Romania": columns((0, 43, 127), (252, 209, 22), (206, 17, 38)),
    "Bulgaria": stripes(WHITE, (0, 150, 110), (214, 38, 18)),
    "Peru": columns((217, 16, 35), WHITE, (217, 16, 35)),
    "Greece": [(full(), WHITE)] + [(hband(i / 9, (i + 1) / 9), (13, 94, 175)) for i in range(0, 9, 2)]
    + [(rect(0, 0, 5 / 9, 5 / 9), (13, 94, 175)), (within(cross(0.75, 0.5, 0.2), 0, 0, 5 / 9, 5 / 9), WHITE)],
    "Iceland": [(full(), (2, 82, 156)), (cross(0.55, 0.5, 0.25), WHITE), (cross(0.55, 0.5, 0.12), (220, 30, 53))],
    "Bangladesh": [(full(), (0, 106, 78)), (disc(0.68, 0.5, 0.3), (244, 42, 65))],
    "Czechia": [(hband(0, 0.5), WHITE), (hband(0.5, 1), (215, 20, 26)), (hoist_triangle(0.75), (17, 69, 126))],
    "Israel": [(full(), WHITE), (hband(0.1, 0.25), (0, 56, 184)), (hband(0.75, 0.9), (0, 56, 184)),
               (minus(star(0.75, 0.5, 0.2, 6, 0.58), star(0.75, 0.5, 0.15, 6, 0.58)), (0, 56, 184))],
}

SUPERSAMPLE = 3


def draw(layers):
    """The flag's pixels, top row first, each pixel averaged over a few samples."""
    rows = []
    for py in range(FLAG_H):
        row = []
        for px in range(FLAG_W):
            total = [0, 0, 0]
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (px + (sx + 0.5) / SUPERSAMPLE) / FLAG_H
                    y = (py + (sy + 0.5) / SUPERSAMPLE) / FLAG_H
                    colour = (128, 128, 128)
                    for shape, c in layers:
                        if shape(x, y):
                            colour = c
                    for i in range(3):
                        total[i] += colour[i]
            n = SUPERSAMPLE * SUPERSAMPLE
            row.append(tuple((v + n // 2) // n for v in total) + (255,))
        rows.append(row)
    return rows


def write_flags(countries):
    names = list(FLAGS)
    plain = {"Reunion": "Réunion", "Cote d\u2019Ivoire": "Côte d\u2019Ivoire"}
    for name in names:
        if plain.get(name, name) not in countries:
            sys.exit("names_content: the flag '%s' is not a country" % name)
    tile_w, tile_h = FLAG_W + 2 * PAD, FLAG_H + 2 * PAD
    rows_of_tiles = (len(names) + COLUMNS - 1) // COLUMNS
    width, height = COLUMNS * tile_w, rows_of_tiles * tile_h
    image = [[(0, 0, 0, 0)] * width for _ in range(height)]
    sprites = []
    for k, name in enumerate(names):
        left = (k % COLUMNS) * tile_w + PAD
        top = (k // COLUMNS) * tile_h + PAD
        for y, row in enumerate(draw(FLAGS[name])):
            image[top + y][left:left + FLAG_W] = row
        # Atlas rectangles count from the bottom edge.
        sprites.append({"name": name, "rect": [left, height - top - FLAG_H, FLAG_W, FLAG_H]})
    _FOLDER.write_bytes("resources/Atlases/Flags.png", png(width, height, lambda x, y: image[y][x]))
    _FOLDER.write_json("resources/Atlases/Flags.atlas.json", {"sprites": sprites})


def main():
    countries = region_names()
    missing = [c for c in FREQUENT if c not in countries or c not in FLAGS]
    if missing:
        sys.exit("names_content: frequent countries without a region or a flag: %s" % missing)
    # Country rows are entries as they stand (an empty row would be a country), so
    # the texts end without a line break.
    _FOLDER.write_text("resources/Data/country_names.txt", "\n".join(countries))
    _FOLDER.write_text("resources/Data/country_names_high.txt", "\n".join(FREQUENT))
    _FOLDER.write_text("resources/Data/english_names_make.txt", "".join(n + "\n" for n in HAND_MADE))
    _FOLDER.write_text("resources/Data/english_names_generated.txt",
                       "".join(n + "\n" for n in generated_names()))
    write_flags(set(countries))


if __name__ == "__main__":
    main()
