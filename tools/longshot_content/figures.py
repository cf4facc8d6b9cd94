"""The figures' looks (clothes, skin, height and build for each figure, the same on every
build of a stage) and the bystanders: people among the targets who are not targets."""

import math
import random

from content_lib import res, tf

from .materials import WARDROBE, wardrobe_material
from .scenery import add, look_angles, rotate

# From this stage on, people who are not targets stand among them; more of them later on.
FIRST_BYSTANDER_STAGE = 6


def bystander_count(k):
    if k < FIRST_BYSTANDER_STAGE:
        return 0
    return 1 if k <= 15 else (2 if k <= 28 else 3)


# The parts each material dresses: (template path, wardrobe kind).
def _parts(bystander):
    shirt, pants = ("Bystander_Shirt", "Bystander_Pants") if bystander else ("Human_Shirt", "Human_Pants")
    return [("Hips/Model", pants), ("Hips/LegL/Model", pants), ("Hips/LegR/Model", pants),
            ("Hips/Spine/Model", shirt), ("Hips/Spine/ArmL/Model", shirt),
            ("Hips/Spine/ArmR/Model", shirt), ("Hips/Spine/Head/Model", "Human_Skin")]


# The drawn size of each part in the figure template (templates.human_template).
BUILT = {"Hips/Model": [0.38, 0.22, 0.22], "Hips/Spine/Model": [0.42, 0.5, 0.24],
         "Hips/Spine/ArmL/Model": [0.12, 0.3, 0.12], "Hips/Spine/ArmR/Model": [0.12, 0.3, 0.12],
         "Hips/LegL/Model": [0.16, 0.45, 0.16], "Hips/LegR/Model": [0.16, 0.45, 0.16]}


def figure_look(k, n, bystander=False):
    """Figure n of stage k: a choice from each wardrobe and its height and build, drawn from a
    generator seeded by the stage and the figure."""
    rng = random.Random("%s-%d-%d" % ("bystander" if bystander else "target", k, n))
    shirt, pants = ("Bystander_Shirt", "Bystander_Pants") if bystander else ("Human_Shirt", "Human_Pants")
    return {shirt: rng.randrange(len(WARDROBE[shirt])), pants: rng.randrange(len(WARDROBE[pants])),
            "Human_Skin": rng.randrange(len(WARDROBE["Human_Skin"])),
            "height": round(rng.uniform(1.0, 1.06), 3), "build": round(rng.uniform(0.92, 1.1), 3)}


def dressed(instance, look, bystander=False):
    """A figure's template instance in its look: each part's material, and its scale stretched
    by the height and widened by the build. No look leaves the template's own (the tutorial's
    figures, alike so the first lesson is only the aim)."""
    if look is None:
        return instance
    overrides = instance.setdefault("overrides", {})
    for path, kind in _parts(bystander):
        material = res("Materials/" + wardrobe_material(kind, look[kind]))
        overrides.setdefault(path, {}).setdefault("components", {})["MeshRenderer"] = {
            "materials": [material, material]}
    # The height scales the whole figure; the build widens only what is drawn (the colliders,
    # the head's among them, keep the template's size, so an aim at the head still strikes it).
    s = instance["transform"]["scale"][1] * look["height"]
    instance["transform"]["scale"] = [round(s, 4)] * 3
    for path, size in BUILT.items():
        widen = 1 + (look["build"] - 1) * (1.0 if path in ("Hips/Model", "Hips/Spine/Model") else 0.5)
        overrides[path]["transform"] = {"scale": [round(size[0] * widen, 4), size[1],
                                                  round(size[2] * widen, 4)]}
    return instance


def _bearing(stage, p):
    return look_angles(stage.eye, p)[1]


def place_bystanders(stage, count):
    """Stands `count` bystanders beside targets in the open (or behind a walker's path), never
    on a target's bearing from the eye, so none stands in a line of fire."""
    spots = []
    # The movers cross many bearings on their way; only those standing still can be kept clear.
    taken = [_bearing(stage, t["position"]) for t in stage.targets if t["kind"] == "stand"]
    # Nor in front of the wheel, whose riders come round low behind the figures on the ground.
    riders = [_bearing(stage, t["position"]) for t in stage.targets if t["kind"] == "rider"]
    wheel = (min(riders) - 8.0, max(riders) + 8.0) if riders else None
    open_ones = [t for t in stage.targets if t["kind"] == "stand" and not t.get("covered")]
    walkers = [t for t in stage.targets if t["kind"] == "walker"]
    anchors = [(t["position"], 0.0) for t in open_ones]
    for t in walkers:
        end = add(t["position"], rotate([0, 0, t["speed"] * 60 * t["seconds"]], [0, t["yaw"], 0]))
        anchors.append(([(a + b) / 2 for a, b in zip(t["position"], end)], 2.5))
    # Where nobody stands in the open, beside those behind cover, a little farther aside.
    anchors += [(t["position"], 0.0) for t in stage.targets if t["kind"] == "stand" and t.get("covered")]
    for j in range(len(anchors)):
        if len(spots) >= count:
            break
        at, behind = anchors[(j * 2 + stage.k) % len(anchors)]
        dx, dz = at[0] - stage.eye[0], at[2] - stage.eye[2]
        length = math.hypot(dx, dz) or 1.0
        ahead, side = [dx / length, 0, dz / length], [dz / length, 0, -dx / length]
        for sign, off in [(1, 1.5), (-1, 1.5), (1, 2.2), (-1, 2.2), (1, 3.0), (-1, 3.0)]:
            sign = sign if (j + stage.k) % 2 else -sign
            p = [at[0] + side[0] * sign * off + ahead[0] * (1.0 + behind), at[1],
                 at[2] + side[2] * sign * off + ahead[2] * (1.0 + behind)]
            bearing = _bearing(stage, p)
            if all(abs(bearing - a) >= 2.0 for a in taken) and not (wheel and wheel[0] <= bearing <= wheel[1]):
                yaw = look_angles(p, at)[1] if behind == 0 else stage.facing_yaw(p)
                spots.append({"position": [round(v, 3) for v in p], "yaw": round(yaw, 2)})
                taken.append(_bearing(stage, p))
                break
    stage.bystanders = spots
    return spots


def bystander_entities(stage, scale):
    return [dressed({"template": "Prefabs/Bystander", "name": "Bystander%d" % (i + 1),
                     "transform": tf(position=b["position"], euler=[0, b["yaw"], 0], scale=[scale] * 3)},
                    figure_look(stage.k, i, bystander=True), bystander=True)
            for i, b in enumerate(getattr(stage, "bystanders", []))]
