"""The materials of the figures, effects and gun, and of the stages' scenery."""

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
    "Tracer": {"shader": "Particles/Standard Unlit", "color": [1, 0.78, 0.35, 1]},
    "Brass": {"shader": "Standard", "color": [0.78, 0.6, 0.25, 1], "floats": {"_Metallic": 0.9}},
    "Victory": {"shader": "Particles/Standard Unlit", "color": [1, 0.9, 0.2, 1]},
    "Gun": {"shader": "Standard", "color": [0.15, 0.15, 0.17, 1], "floats": {"_Metallic": 0.8}},
    "Ground": {"shader": "Standard", "color": [0.42, 0.55, 0.3, 1]},
    "Wall": {"shader": "Standard", "color": [0.75, 0.7, 0.62, 1]},
    "Crate": {"shader": "Standard", "color": [0.6, 0.42, 0.2, 1]},
    "Metal": {"shader": "Standard", "color": [0.5, 0.52, 0.55, 1], "floats": {"_Metallic": 0.9}},
    "Sign": {"shader": "Standard", "color": [0.85, 0.25, 0.18, 1]},
    "VertexColor": {"shader": "Unlit/VertexColor", "color": [1, 1, 1, 1]},
}


# The clothes and skins the figures are dressed in, one material each. Targets wear dark,
# muted colours (and carry a pistol); bystanders wear light, bright ones, so the two read
# apart at a glance even at 40 m.
TARGET_SHIRTS = [[0.2, 0.35, 0.75], [0.12, 0.12, 0.14], [0.3, 0.36, 0.18], [0.45, 0.12, 0.14],
                 [0.3, 0.3, 0.33], [0.1, 0.32, 0.34], [0.38, 0.24, 0.14], [0.28, 0.16, 0.4],
                 [0.16, 0.2, 0.42], [0.5, 0.3, 0.12]]
TARGET_PANTS = [[0.22, 0.22, 0.25], [0.1, 0.1, 0.11], [0.2, 0.27, 0.4], [0.32, 0.28, 0.18],
                [0.3, 0.3, 0.3], [0.18, 0.22, 0.14]]
BYSTANDER_SHIRTS = [[0.96, 0.96, 0.94], [1.0, 0.62, 0.75], [1.0, 0.88, 0.3], [0.55, 0.9, 1.0],
                    [0.62, 0.95, 0.45], [1.0, 0.6, 0.25]]
BYSTANDER_PANTS = [[0.88, 0.82, 0.66], [0.95, 0.95, 0.95], [0.6, 0.75, 0.92]]
SKINS = [[0.96, 0.8, 0.66], [0.87, 0.66, 0.5], [0.68, 0.48, 0.33], [0.48, 0.33, 0.22],
         [0.98, 0.86, 0.74]]
WARDROBE = {"Human_Shirt": TARGET_SHIRTS, "Human_Pants": TARGET_PANTS,
            "Bystander_Shirt": BYSTANDER_SHIRTS, "Bystander_Pants": BYSTANDER_PANTS, "Human_Skin": SKINS}


def wardrobe_material(kind, index):
    return "%s_%d" % (kind, index)


def write_materials(out):
    for name, doc in MATERIALS.items():
        out.write_json("resources/Materials/%s.material.json" % name, doc)
    for kind, colours in WARDROBE.items():
        for i, rgb in enumerate(colours):
            out.write_json("resources/Materials/%s.material.json" % wardrobe_material(kind, i),
                           {"shader": "Toon/Lit", "color": rgb + [1]})
    out.write_json("resources/Materials/Bystander_Shirt.material.json",
                   {"shader": "Toon/Lit", "color": BYSTANDER_SHIRTS[0] + [1]})
    out.write_json("resources/Materials/Bystander_Pants.material.json",
                   {"shader": "Toon/Lit", "color": BYSTANDER_PANTS[0] + [1]})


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


def write_stage_materials(out):
    for name, (shader, rgb) in STAGE_MATERIALS.items():
        out.write_json("resources/Materials/%s.material.json" % name,
                   {"shader": shader, "color": rgb + [1]})
