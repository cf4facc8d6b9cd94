"""The stages' scenery: the geometry of placing things, the stage being built, the four
settings (street, rooftops, warehouse, park with its Ferris wheel) and the moving decor."""

import math

from content_lib import comp, entity, mesh, tf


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
        stage.field += [prop(room + "Floor", [x, fy - 0.1, z + 0.8], [2.76, 0.2, 1.4], "Interior"),
                        prop(room + "Back", [x, fy + 1.55, z + 1.35], [2.8, 3.1, 0.1], "Interior"),
                        prop(room + "Top", [x, fy + 3.1, z + 0.8], [2.76, 0.2, 1.4], "Interior")]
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
        street_house(stage, side, -6, far + 11.8, 4, "Brick" if side < 0 else "Stone")
    for j in range(int((far + 8) // 6)):
        stage.decor.append(entity("Line", mesh("Cube", "Stripe"), transform=tf(
            position=[0, 0.01, 9 + j * 6], scale=[0.15, 0.01, 2.5])))
    return near, far


# ---- the rooftops: the player on a roof, the targets on the roofs across the street

def roof_block(stage, name, x, z, w, depth, top, material, parapet=1.0, bottom=-30.0):
    """A block of flats whose roof is at height `top`, with a parapet round its roof edge."""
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
    stage.field += [prop("BackWall", [0, 4.95, depth], [30.2, 10.1, 0.5], "ShedWall"),
                    prop("WallL", [-15, 5.1, depth / 2], [0.5, 10.2, depth + 8], "ShedWall"),
                    prop("WallR", [15, 5.1, depth / 2], [0.5, 10.2, depth + 8], "ShedWall"),
                    prop("Roof", [0, 10.2, depth / 2], [30.6, 0.4, depth + 8.2], "Ceiling"),
                    prop("FrontWall", [0, 4.95, -3], [30.2, 10.1, 0.5], "ShedWall")]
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
            position=[x, 0.01, depth / 2], scale=[0.12, 0.01, depth])))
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
        position=[0, 0.015, far / 2 + 8], scale=[3, 0.02, far + 30])))
    stage.decor.append(entity("PathCross", mesh("Cube", "Path"), transform=tf(
        position=[0, 0.025, near - 2.5], scale=[60, 0.02, 5])))
    stage.decor.append(entity("Lake", mesh("Cylinder", "Lake"), transform=tf(
        position=[-22, 0.02, far + 4], scale=[16, 0.01, 9])))
    for j in range(8):
        side = -1 if j % 2 else 1
        tree(stage, "Tree%d" % (j + 1), side * (9 + (j * 5 + stage.k) % 7), 6 + j * (far / 7.0),
             3.5 + (j * 3 + stage.k) % 3 * 0.6)
    # The fence at the back of the park.
    stage.field.append(prop("Fence", [0, 0.6, far + 22], [120, 1.2, 0.2], "Bench"))
    return near, far


# A rider's feet below its gondola's pivot on the rim.
RIDER_DROP = -2.85


def ferris_wheel(stage, centre, radius, seats, speed, riders, scale):
    """The wheel turns on its own axis (FerrisWheel_Rotation); each gondola hangs from a
    seat on its rim that keeps hanging down (FerrisWheel_SeatsPos); a rider standing in a
    gondola follows its seat (AttachBehaviour) and shows from the waist up."""
    spokes = [entity("Spoke%d" % (i + 1), mesh("Cube", "WheelWhite"), transform=tf(
        position=[0, 0, 0.004 * (i - seats // 2)], euler=[0, 0, i * 180.0 / seats],
        scale=[0.12, radius * 2 - 0.04, 0.12])) for i in range(seats)]
    rim = []
    for i in range(seats * 2):
        a = (i + 0.5) * math.pi / seats
        rim.append(entity("Rim%d" % (i + 1), mesh("Cube", "WheelWhite"), transform=tf(
            position=[radius * math.cos(a), radius * math.sin(a), 0.005 * (i % 2)], euler=[0, 0, math.degrees(a)],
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
            entity("FloorPlate", mesh("Cube", colour), transform=tf(position=[0, -2.91, 0], scale=[1.56, 0.1, 1.3])),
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
            mid = [(top[0] + foot[0]) / 2, top[1] / 2, top[2] + 0.005 * side]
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
        feet = add(pivot, [0, RIDER_DROP, 0])
        stage.targets.append({"kind": "rider", "position": feet, "yaw": 180, "scale": scale,
                              "centre": centre, "radius": radius,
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
                                                                     scale=[1.5, 0.06, 0.5]))
    return entity("Sign", None, [bracket, swing],
                  transform=tf(position=[side * (2.5 + k % 2), 5.2, far + 7.2]))


# Slow at both ends of each leg.
EASE_CURVE = [[0, 0, 0, 0], [1, 1, 0, 0]]


def windmill(k, far):
    """A wind wheel standing behind the back wall, turning on game time (so it stops while the
    game is paused). No colliders: it sits out of the line of fire."""
    side = -1 if k % 2 else 1
    blades = [entity("Blade%d" % (i + 1), mesh("Cube", "Wall"),
                     transform=tf(position=[0, 0, -0.01 * i], euler=[0, 0, 45 + i * 90], scale=[0.4, 4.4, 0.08]))
              for i in range(2)]
    wheel = entity("Wheel", [comp("SimpleRotateAnimation", AnimateOnEnable=True,
                                  RotateSpeeds=[0, 0, 40 + 5 * (k % 4)])],
                   blades, transform=tf(position=[0, 8.5, -0.4]))
    post = entity("Post", mesh("Cube", "Metal"), transform=tf(position=[0, 4.25, 0], scale=[0.35, 8.5, 0.35]))
    hub = entity("Hub", mesh("Cylinder", "Metal"),
                 transform=tf(position=[0, 8.5, -0.5], euler=[90, 0, 0], scale=[0.6, 0.15, 0.6]))
    return entity("Windmill", None, [post, wheel, hub],
                  transform=tf(position=[side * (3.5 + k % 3), 0, far + 12]))
