"""The stage scenes: each stage's difficulty, where its targets stand in its setting, the
scene written from it, the tutorial stage, the build list and the README's stage table."""

import math

from content_lib import SYSTEM_FONTS, comp, entity, mesh, ref, res, tf

from .common import EYE_HEIGHT, STAGE_COUNT
from .figures import bystander_count, bystander_entities, dressed, figure_look, place_bystanders
from .scenery import (RIDER_DROP, Stage, add, build_park, build_rooftops, build_street, build_warehouse, car,
                      crate_stack, end_house, facing, ferris_wheel, hanging_sign, look_angles, prop,
                      rack, roof_block, rotate, wall_with_holes, windmill)


def gun(bullets):
    reroad = {"name": "Reroad", "loop": False, "next": "Idle", "tracks": [
        {"path": "Bolt", "property": "localPosition", "z": [[0, -0.05], [0.25, -0.15], [0.6, -0.05]]},
        {"path": "", "property": "localEuler", "x": [[0, 0], [0.2, -12], [0.6, 0]]}]}
    idle = {"name": "Idle", "loop": True, "length": 1, "tracks": []}
    body = entity("Body", mesh("Cube", "Gun"), transform=tf(position=[0, 0, 0.1], scale=[0.06, 0.09, 0.6]))
    barrel = entity("Barrel", mesh("Cylinder", "Metal"),
                    transform=tf(position=[0, 0.02, 0.55], euler=[90, 0, 0], scale=[0.03, 0.25, 0.03]))
    bolt = entity("Bolt", mesh("Cube", "Metal"),
                  transform=tf(position=[0.04, 0.036, -0.05], scale=[0.03, 0.03, 0.08]))
    scope = entity("Scope", mesh("Cylinder", "Gun"),
                   transform=tf(position=[0, 0.08, 0.1], euler=[90, 0, 0], scale=[0.05, 0.12, 0.05]))
    weapon = entity("Gun", [comp("Animator", defaultState="Idle", states=[idle, reroad])],
                    [body, barrel, bolt, scope])
    return entity("Player", [comp("PlayerBehaviour", nLife=bullets)], [weapon],
                  transform=tf(position=[0.22, EYE_HEIGHT - 0.28, 0.55]))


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


def bearings(k, z, limit, count=9, widest=6.0):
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
            x = [-3.6, 3.4, -1.8, 1.6][(i // 2 + k) % 4]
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
    # Three blocks across the street, one behind another, each roof higher than the one in
    # front so its figures show over it; all within a swipe of the middle.
    roofs = []
    for j in range(3):
        x = [-1.5, 1.0, 0.0][(j + k) % 3]
        z = near - 3 + 7 * j
        top = -2.0 + 1.0 * j + 0.1 * ((j + k) % 3)
        roofs.append((x, z, top))
        roof_block(stage, "Roof%d" % (j + 1), x, z, 14, 12, top, ["Brick", "Tower", "Plaster"][(j + k) % 3],
                   bottom=-30.0 - 0.3 * j)
        # Vents and tanks at the roof's sides, clear of the figures and of the lines to them.
        vx = x + (5.6 if (j + k) % 2 else -5.6)
        stage.field.append(prop("Vent%d" % (j + 1), [vx, top + 0.6, z + 4.0], [1.6, 1.2, 1.6], "Vent"))
        stage.field.append(prop("TankLeg%d" % (j + 1), [2 * x - vx, top + 1.2, z + 4.5], [0.3, 1.2, 0.3], "Vent",
                                mesh_kind="Cylinder"))
        stage.field.append(prop("Tank%d" % (j + 1), [2 * x - vx, top + 3.2, z + 4.5], [2.2, 1.0, 2.2], "Tank",
                                mesh_kind="Cylinder"))
    for i in range(covered):
        if i % 2 == 0:
            # Behind the parapet of a front roof: only the chest and head rise over it (the
            # parapet is raised).
            x, z, top = roofs[(i // 2) % 2]
            px = x - 1.5 + (i * 3 + k) % 3 * 1.2
            stage.field.append(prop("HighParapet%d" % (i + 1), [px, top + 0.6 * scale + 0.05, z - 0.2],
                                    [2.2, 1.2 * scale + 0.1, 0.3], "Parapet"))
            slots.append(("stand", [px, top, z + 0.6], True, 0))
            stage.cover_spots += [[px - 1.1, top, z], [px + 1.1, top, z]]
        else:
            # In the window of a stair hut on the back roof, where it hides no one behind it.
            x, z, top = roofs[2]
            hx = x + (1.5 if (i + k) % 2 else -1.5)
            hz = z + 2.5
            stage.field += wall_with_holes("Hut%dFront" % (i + 1), [hx - 1.5, top, hz], "x", 3.0, 3.0, 0.25,
                                           "Parapet", [(1.5, 1.1 * scale, 1.3, 1.5)])
            stage.field += [prop("Hut%dBack" % (i + 1), [hx, top + 1.5, hz + 2.5], [3, 3, 0.25], "Interior"),
                            prop("Hut%dSideA" % (i + 1), [hx - 1.5, top + 1.49, hz + 1.25], [0.25, 3, 2.5], "Parapet"),
                            prop("Hut%dSideB" % (i + 1), [hx + 1.5, top + 1.49, hz + 1.25], [0.25, 3, 2.5], "Parapet"),
                            prop("Hut%dTop" % (i + 1), [hx, top + 3.1, hz + 1.25], [3.3, 0.25, 2.8], "RoofTar")]
            slots.append(("stand", [hx, top, hz + 0.9], True, 0))
            stage.cover_spots += [[hx - 1.5, top, hz], [hx + 1.5, top, hz]]
    statics = STAGE_TARGETS - movers - covered
    for i in range(statics):
        x, z, top = roofs[(i + 1) % 3]
        zz = z + 2 + i % 2
        slots.append(("stand", free_spot(stage, slots, [[x + dx, top, zz] for dx in
                                                        ([-1.6, -0.8, 0, 0.8, 1.6][(i + k) % 5:] + [-1.6, -0.8, 0, 0.8, 1.6])]),
                      False, 0))
    for i in range(movers):
        x, z, top = roofs[(i + 2) % 3]
        x0 = x - 3.6 if (i + k) % 2 else x + 3.6
        slots.append(walk([x0, top, z + 1.5 + 0.8 * (i // 3)], [2 * x - x0, top, z + 1.5 + 0.8 * (i // 3)]))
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
        stage.field.append(prop("CatwalkPost%d" % (x + 12), [x, cat_y / 2 - 0.1, cat_z + 0.8], [0.15, cat_y - 0.2, 0.15],
                                "Rack"))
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
            stage.field.append(prop("Low%d" % (i + 1), [x, 0.6 * scale - 0.01, z - 1.0], [1.4, 1.2 * scale, 0.9],
                                    "CrateDark"))
            slots.append(("stand", [x, 0, z + 0.1], True, 0))
    statics = STAGE_TARGETS - movers - covered
    for i in range(statics):
        z = near + spot(k + 2, i, max(statics, 1), 0, far - near)
        slots.append(("stand", free_spot(stage, slots, bearings(k + i, z, 10.0)), False, 0))
    # A forklift in the aisle, and loose crates for the look.
    stage.field += [prop("Forklift", [-9.5, 0.8, near - 6], [1.4, 1.6, 2.4], "Forklift", [0, 35, 0]),
                    prop("ForkliftMast", [-10.25, 1.81, near - 4.93], [1.2, 3.6, 0.15], "Tyre", [0, 35, 0])]
    for i in range(movers):
        x0 = -11 if (i + k) % 2 else 11
        if i % 2 == 0:
            # The second on the catwalk walks the other way, nearer its rail.
            x0 = x0 if i % 4 == 0 else -x0
            cz = cat_z + (0.6 if i % 4 == 0 else 0.1)
            slots.append(walk([x0, cat_y, cz], [-x0, cat_y, cz]))
        else:
            x0 = x0 if i % 4 == 1 else -x0
            zz = near - 1 - 1.5 * (i // 2)
            slots.append(walk([x0 * 0.9, 0, zz], [-x0 * 0.9, 0, zz]))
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
    place_bystanders(stage, bystander_count(k))
    return stage, STAGE_TARGETS + spare, far


def tutorial_stage():
    """Close, large and in plain view, but none straight ahead: each needs a real aim.
    The tutorial spends no bullet."""
    stage = Stage(0, "street", [0, EYE_HEIGHT, 0])
    far = 14
    stage.ground.append(prop("Yard", [0, -0.5, 10], [60, 1, 50], "Sidewalk"))
    stage.field += [prop("YardWall", [0, 2, 22], [40, 4, 0.6], "Brick"),
                    prop("YardWallL", [-14, 1.98, 10], [0.6, 3.98, 24], "Brick"),
                    prop("YardWallR", [14, 1.98, 10], [0.6, 3.98, 24], "Brick")]
    # Four on the ground to both sides, one on the wall straight ahead above the aim: a shot
    # fired straight ahead strikes the wall below its feet.
    # The inner two stand farther back, so the middle of the view stays clear between them.
    for angle, z in [(-6.8, 10.5), (-3.0, 14.0), (3.0, 14.0), (6.8, 10.5)]:
        position = [z * math.tan(math.radians(angle)), 0, z]
        stage.stand(position, 1.0, facing(stage, position))
    stage.field.append(prop("WallWalk", [0, 2.4, 21.2], [6, 0.2, 1.2], "Stone"))
    stage.stand([0.4, 2.5, 21.4], 1.0, 180)
    stage.view = [0, 0, 0]
    for j, x in enumerate([-8, -3, 3, 8]):
        stage.field.append(prop("Barrel%d" % (j + 1), [x, 0.5, 18], [0.9, 0.5, 0.9], "Metal", mesh_kind="Cylinder"))
    return stage, 3, far


# Every target lies within one comfortable swipe of the stage's opening view. A slow stroke as
# long as the screen is wide turns the scoped view 8.47 degrees at 1:1 (in any direction: a
# thumb crosses a phone's width without lifting, not its height); the writer keeps every
# target within REACH of the view, which leaves room for the aim's slow-down over the
# targets it passes.
REACH = 7.5
HIPS, HEAD = 1.0, 1.67   # the figure's hips and head above its feet, at scale 1


def off_view(eye, view, point):
    """Degrees between the view's forward and the line from the eye to the point."""
    f = rotate([0, 0, 1], view)
    d = [point[i] - eye[i] for i in range(3)]
    c = sum(a * b for a, b in zip(f, d)) / math.sqrt(sum(a * a for a in d))
    return math.degrees(math.acos(max(-1.0, min(1.0, c))))


def target_track(t):
    """The points the aim must reach on a target: the hips and head of a standing figure; the
    hips along a walk, or round the wheel for a rider (it comes to be aimed at on the way)."""
    s = t["scale"]
    if t["kind"] == "stand":
        return [add(t["position"], [0, HIPS * s, 0]), add(t["position"], [0, HEAD * s, 0])], False
    if t["kind"] == "walker":
        start = t["position"]
        end = add(start, rotate([0, 0, t["speed"] * 60 * t["seconds"]], [0, t["yaw"], 0]))
        return [add([a + (b - a) * u / 40 for a, b in zip(start, end)], [0, HIPS * s, 0])
                for u in range(41)], True
    centre, radius = t["centre"], t["radius"]
    return [add(centre, [radius * math.cos(a), radius * math.sin(a) + RIDER_DROP + HIPS * s, 0])
            for a in (math.radians(x) for x in range(0, 360, 5))], True


def reach_needed(eye, view, t):
    """The turn from the view that brings the target under the crosshair: the farthest of a
    figure's marks, the nearest point of a walk or a ride."""
    points, moving = target_track(t)
    turns = [off_view(eye, view, p) for p in points]
    return min(turns) if moving else max(turns)


def opening_view(stage):
    """The view (pitch, yaw) that keeps the largest turn to a target smallest: the middle of
    the targets' spread, found by a few rounds of stepping towards the worst one."""
    chests = [add(t["position"], [0, 1.3 * t["scale"], 0]) for t in stage.targets if t["kind"] == "stand"] or \
        [add(t["position"], [0, 1.3 * t["scale"], 0]) for t in stage.targets]
    centre = [sum(p[i] for p in chests) / len(chests) for i in range(3)]
    view = look_angles(stage.eye, centre) + [0]
    step = 2.0
    for _ in range(60):
        worst = max(reach_needed(stage.eye, view, t) for t in stage.targets)
        if worst <= REACH - 2:
            break
        best = None
        for dp, dy in ((step, 0), (-step, 0), (0, step), (0, -step)):
            v = [view[0] + dp, view[1] + dy, 0]
            w = max(reach_needed(stage.eye, v, t) for t in stage.targets)
            if w < worst - 1e-6 and (best is None or w < best[0]):
                best = (w, v)
        if best:
            view = best[1]
        else:
            step /= 2
    return [round(view[0], 3), round(view[1], 3), 0]


def stage_scene(stage, bullets, far):
    """The stage's scene: the view, the gun beside it, the boundary round the targets' area,
    the scenery, light and the targets."""
    eye = stage.eye
    # The start view looks at the middle of the targets' spread.
    view = stage.view or opening_view(stage)
    pitch, yaw = view[0], view[1]
    for t in stage.targets:
        turn = reach_needed(eye, view, t)
        if turn > REACH:
            raise ValueError("stage %d: a target %.1f degrees off the opening view" % (stage.k, turn))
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
        clothes = figure_look(stage.k, n) if stage.k > 0 else None
        if t["kind"] == "stand":
            humans.append(dressed(stage.human(name, t["position"], t["yaw"], t["scale"], n), clothes))
        elif t["kind"] == "walker":
            humans.append(entity("Walker%d" % (n + 1), [
                comp("SimpleMover", forward=[0, 0, 1], curve=WALK_CURVE, MoveTime=t["seconds"], speed=t["speed"],
                     RandomFactorScale=0)],
                [dressed(stage.human(name, [0, 0, 0], 0, t["scale"], n), clothes)],
                transform=tf(position=t["position"], euler=[0, t["yaw"], 0])))
        else:
            humans.append(entity("Rider%d" % (n + 1), [comp("AttachBehaviour", target=ref(t["seat"]))],
                                 # A rider keeps the template's height: a taller one's head would
                                 # rise under the gondola's roof.
                                 [dressed(stage.human(name, [0, 0, 0], t["yaw"], t["scale"], n),
                                          clothes and dict(clothes, height=1.0))],
                                 transform=tf(position=t["position"])))
        rnd += 1
    look = SETTING_LOOK[stage.setting]
    sky_top, sky_bottom = look["sky"]
    view_comp = comp("StageView", vPosition=eye, vEuler=view, setSky=True, topColor=sky_top, bottomColor=sky_bottom)
    field = entity("Field", [comp("BulletMaterialBehaviour", sample=res("Spark"))], stage.field)
    stage_root = entity("Stage", [comp("StageBehaviour", m_boundary=ref("Stage/Boundary")), view_comp],
                        [boundary, weapon, field] + stage.ground + humans +
                        bystander_entities(stage, stage.targets[0]["scale"]))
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


def write_stages(out):
    tutorial, bullets, far = tutorial_stage()
    out.write_json("scenes/Tutorial.scene.json", stage_scene(tutorial, bullets, far))
    names, rows = [], []
    for k in range(1, STAGE_COUNT + 1):
        stage, bullets, far = build_stage(k)
        name = "Stage%02d" % k
        out.write_json("scenes/%s.scene.json" % name, stage_scene(stage, bullets, far))
        names.append(name)
        rows.append(stage_row(k, stage, bullets))
    # Texts without a font of their own use these faces, each glyph from the first that has it.
    # The game's identity: its name on the logo, the quit dialog and the window, and the
    # folder of its own settings and caches below the user's data folder.
    out.write_json("build.json", {"product": "Longshot", "dataFolder": "longshot",
                              "scenes": ["Startup", "MainUI", "Main", "Tutorial"] + names,
                              "fonts": SYSTEM_FONTS})
    return rows


def stage_table():
    """The README's stage table, in Markdown."""
    rows = [build_stage(k) for k in range(1, STAGE_COUNT + 1)]
    head = ["| stage | setting | targets | moving | bullets | distance | size |",
            "|---|---|---|---|---|---|---|"]
    return "\n".join(head + [stage_row(k, s, b) for k, (s, b, _) in enumerate(rows, 1)])
