"""The stars a win earns on the success view, and the stage map opened from the main view:
pages of stage tiles with their best stars (the locked ones padlocked), slid between by the
arrows, with a dot for each page."""

import math

from content_lib import bind, box, button, comp, image, ref, stretch, text, ui

from .common import STAGE_COUNT, WHITE, bold, press_feedback, text_shadow
from .pictures import INK, in_circle, rasterise

STAR_GROW = {"keys": [[0, 0, 0, 3.2], [0.6, 1.25, 0, 0], [1, 1, 0, 0]]}
PER_PAGE = 12
PAGE_WIDTH = 1080


def in_star(cx, cy, outer, inner):
    """A five-pointed star, one point up (pictures run top row first)."""
    corners = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + k * math.pi / 5
        corners.append((cx + r * math.cos(a), cy + r * math.sin(a)))

    def inside(u, v):
        hit = False
        for i in range(10):
            (x0, y0), (x1, y1) = corners[i], corners[(i + 1) % 10]
            if (y0 > v) != (y1 > v) and u < x0 + (v - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit
    return inside


def write_map_pictures(out):
    # White, so each image's colour tints it (gold when won, dark when not).
    out.write_bytes("resources/Icons/Star.png", rasterise(96, 96, [
        (in_star(0.5, 0.53, 0.5, 0.21), INK), (in_star(0.5, 0.53, 0.43, 0.18), (255, 255, 255))]))
    out.write_bytes("resources/Icons/Lock.png", rasterise(96, 96, [
        (lambda u, v: 0.28 < u < 0.72 and 0.12 < v < 0.5 and
         not (0.38 < u < 0.62 and v > 0.22), (200, 205, 215)),
        (lambda u, v: 0.2 < u < 0.8 and 0.45 < v < 0.9, (200, 205, 215)),
        (in_circle(0.5, 0.65, 0.07), INK)]))
    out.write_bytes("resources/Icons/Dot.png", rasterise(32, 32, [(in_circle(0.5, 0.5, 0.45), (255, 255, 255))]))


def star_row(base):
    """Three stars under the success view's title, the count and the stage's best below."""
    path = base + "/Success/Stars"
    stars = [ui("Star%d" % (i + 1), box([0.5, 0.5], [(i - 1) * 190, 20 if i == 1 else 0], [170, 170]),
                [image("Icons/Star", color=[1, 0.82, 0.15, 1]),
                 comp("UIScaleAnimation", animTime=0.35, scaleToInitScale=True, hideUntilDelay=True,
                      deltaScale=[1, 1, 0], animCurve=STAR_GROW)]) for i in range(3)]
    return ui("Stars", box([0.5, 1], [0, -700], [700, 300]),
              [comp("StarRow", m_stars=[ref(path + "/Star%d" % (i + 1)) for i in range(3)],
                    m_count=ref(path + "/Count"), m_best=ref(path + "/Best/Text"))],
              stars + [
                  ui("Count", box([0.5, 0], [0, 0], [300, 70]),
                     [bold("0/3", 56, color=[1, 0.9, 0.4, 1]), text_shadow(), comp("UINumberAnimation")]),
                  ui("Best", box([0.5, 0], [0, -70], [400, 60]), [image("Icons/Panel")], [
                      ui("Text", stretch(), [text("BEST 0/3", 40, color=WHITE)])]),
              ])


def stages_button(base):
    """On the main view: opens the map."""
    return button("Stages", box([0.5, 0], [0, 230], [440, 130]), "Icons/ButtonGreen",
                  [bold("STAGES", 60, color=WHITE), text_shadow()],
                  on_click=bind(base + "/StageMap", "StageMap.OnClickOpen"),
                  components=[press_feedback()])


def map_button(name, rect, base, method, label, sprite="Icons/ButtonOrange", size=64):
    return button(name, rect, sprite, [bold(label, size, color=WHITE), text_shadow()],
                  on_click=bind(base + "/StageMap", "StageMap." + method),
                  components=[press_feedback()])


def tile():
    """One stage: its number, its best stars, a padlock while locked."""
    stars = [ui("Star%d" % (i + 1), box([0.5, 0], [(i - 1) * 70, 40], [64, 64]), [image("Icons/Star")])
             for i in range(3)]
    return button("Tile", box([0.5, 0.5], [0, 0], [270, 230]), "Icons/Panel", None,
                  components=[press_feedback()]) | {"children": [
                      ui("Label", box([0.5, 1], [0, -30], [260, 110]),
                         [bold("1", 60, color=WHITE), text_shadow()]),
                      ui("Lock", box([0.5, 0.5], [0, 0], [120, 120]), [image("Icons/Lock")], active=False),
                  ] + stars}


def stage_map(base):
    """The map: kept hidden until the STAGES button opens it; it covers the game (its ground
    takes every touch), so no shot goes off behind it."""
    path = base + "/StageMap"
    pages = (STAGE_COUNT + 1 + PER_PAGE - 1) // PER_PAGE
    page = ui("Page", box([0.5, 0.5], [0, 0], [PAGE_WIDTH, 1300]), [
        comp("GridLayoutGroup", cellSize=[270, 230], spacing=[50, 50], childAlignment="MiddleCenter",
             constraint="FixedColumnCount", constraintCount=3),
        comp("GridCellPositioner", additionalHeight=[0, -40, 0]),
    ], [tile()])
    view = ui("View", stretch(), [image(color=[0.1, 0.16, 0.28, 1], raycast=True)], [
        ui("Title", box([0.5, 1], [0, -130], [800, 120]), [bold("STAGES", 96, color=[1, 0.88, 0.3, 1]),
                                                            text_shadow()]),
        ui("Total", box([0.5, 1], [50, -240], [200, 70]), [text("0/120", 52, "MiddleLeft", WHITE)]),
        ui("TotalStar", box([0.5, 1], [-100, -240], [70, 70]), [image("Icons/Star", color=[1, 0.82, 0.15, 1])]),
        ui("Pages", box([0.5, 0.5], [0, -110], [PAGE_WIDTH, 1300]), None, [page]),
        ui("Dots", box([0.5, 0], [0, 330], [600, 40]),
           [comp("ListIndicator", UsePrepared=True,
                 selectedColor=[1, 0.85, 0.2, 1], deselectedColor=[1, 1, 1, 0.35])],
           # A dot a page, laid out here: the tutorial and every stage, a page of tiles each.
           [ui("Dot%d" % (i + 1), box([0.5, 0.5], [(i - (pages - 1) / 2) * 54, 0], [30, 30]),
               [image("Icons/Dot")]) for i in range(pages)]),
        map_button("MapPrev", box([0, 0], [60, 140], [200, 150], [0, 0]), base, "OnClickPrev", "<"),
        map_button("MapNext", box([1, 0], [-60, 140], [200, 150], [1, 0]), base, "OnClickNext", ">"),
        map_button("MapClose", box([0.5, 0], [0, 140], [380, 150]), base, "OnClickClose", "BACK",
                   "Icons/ButtonGreen"),
    ], active=False)
    return ui("StageMap", stretch(), [comp("StageMap", m_view=ref(path + "/View"),
                                           m_pages=ref(path + "/View/Pages"),
                                           m_indicator=ref(path + "/View/Dots"),
                                           m_total=ref(path + "/View/Total"),
                                           nPerPage=PER_PAGE, fPageWidth=PAGE_WIDTH)], [view])
