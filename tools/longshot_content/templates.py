"""The resource templates: the target figure, the effects, the screen fade, the settings view
and the victory bursts."""

from content_lib import bind, box, button, comp, entity, image, mesh, ref, res, stretch, tf, ui

from .common import WHITE, bold, model, press_feedback, styled_button, text_shadow


def particles(name, material, burst, lifetime, speed, size, play_on_awake, position=None):
    return entity(name, [
        comp("ParticleSystem", playOnAwake=play_on_awake, main={
            "duration": 0.5, "looping": False, "startLifetime": lifetime, "startSpeed": speed,
            "startSize": size, "gravityModifier": 1, "simulationSpace": "World", "maxParticles": 200},
             emission={"enabled": True, "rateOverTime": 0, "bursts": [{"time": 0, "count": burst}]},
             shape={"enabled": True, "shapeType": "Sphere", "radius": 0.05}),
        comp("ParticleSystemRenderer", materials=[res("Materials/" + material)]),
    ], transform=tf(position=position or [0, 0, 0]))


def human_template(bystander=False):
    """The target figure, or (bystander) someone who is not a target: no hat and no weapon,
    in the bystanders' own clothes, and no markers to aim by."""
    target = "Target"
    shirt, pants = ("Bystander_Shirt", "Bystander_Pants") if bystander else ("Human_Shirt", "Human_Pants")

    def bone(name, position, collider, visual, children=(), markers=()):
        comps = [comp(m) for m in markers if not bystander] + [comp("RagdollJoint"), collider]
        return entity(name, comps, [visual] + list(children), layer=target,
                      transform=tf(position=position))

    hat = entity("Hat", [comp("UncharacterItem")],
                 [model("Cylinder", [0.3, 0.06, 0.3], "Hat", layer=target)],
                 layer=target, transform=tf(position=[0, 0.15, 0]))
    head = bone("Head", [0, 0.55, 0], comp("SphereCollider", radius=0.14),
                model("Sphere", [0.28, 0.28, 0.28], "Human_Skin", slots=2, layer=target),
                ([] if bystander else [hat]) + [particles("BloodHead", "Blood", 30, 0.6, 2.0, 0.05, False)],
                markers=["HumanoidHead"])

    # A pistol in the target's right hand, held low along the arm: it is not the person.
    pistol = entity("Pistol", [comp("UncharacterItem")], [
        model("Cube", [0.06, 0.09, 0.2], "Gun", [0, 0, 0.06], layer=target),
        model("Cube", [0.05, 0.12, 0.06], "Gun", [0, -0.07, -0.02], layer=target)],
        layer=target, transform=tf(position=[0, -0.6, 0.05]))

    def arm(name, x):
        held = [pistol] if name == "ArmR" and not bystander else []
        return bone(name, [x, 0.38, 0],
                    comp("CapsuleCollider", radius=0.06, height=0.6, direction=1, center=[0, -0.28, 0]),
                    model("Capsule", [0.12, 0.3, 0.12], shirt, [0, -0.28, 0], 2, target), held)

    def leg(name, x):
        return bone(name, [x, -0.1, 0],
                    comp("CapsuleCollider", radius=0.08, height=0.9, direction=1, center=[0, -0.42, 0]),
                    model("Capsule", [0.16, 0.45, 0.16], pants, [0, -0.42, 0], 2, target))

    spine = bone("Spine", [0, 0.12, 0],
                 comp("BoxCollider", size=[0.42, 0.5, 0.24], center=[0, 0.2, 0]),
                 model("Cube", [0.42, 0.5, 0.24], shirt, [0, 0.2, 0], 2, target),
                 [head, arm("ArmL", -0.28), arm("ArmR", 0.28),
                  particles("BloodBody", "Blood", 40, 0.7, 2.5, 0.06, False, [0, 0.2, 0])])
    hips = bone("Hips", [0, 1.0, 0], comp("BoxCollider", size=[0.38, 0.22, 0.22]),
                model("Cube", [0.38, 0.22, 0.22], pants, slots=2, layer=target),
                [spine, leg("LegL", -0.1), leg("LegR", 0.1)], markers=["HumanoidHips"])
    if bystander:
        return entity("Bystander", [comp("BystanderBehaviour")], [hips], layer=target)
    return entity("Human", [comp("HumanBehaviour", nRoundIndex=0)], [hips], layer=target)


def bullet_template():
    """The bullet the bullet cam follows: a brass round with a glowing trace behind it, its
    nose along +Z."""
    along = [90, 0, 0]
    return entity("Bullet", None, [
        entity("Round", mesh("Capsule", "Brass"), transform=tf(euler=along, scale=[0.035, 0.05, 0.035])),
        entity("Trace", mesh("Capsule", "Tracer"),
               transform=tf(position=[0, 0, -0.55], euler=along, scale=[0.012, 0.5, 0.012])),
    ])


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


SETTINGS_TEXT = [0.93, 0.95, 1, 1]


def settings_template():
    """The settings view: an opaque panel with a row for each switch (its box always shows, its
    check only while the feature is on) and the aim sensitivity with its steps and bar."""
    root = "SettingsScreen"
    panel_path = root + "/Panel"

    def option(key, label, y):
        return ui(key, box([0.5, 0.5], [0, y], [640, 120]), [
            image("Icons/Row", raycast=True),
            comp("Button", onClick=bind(panel_path + "/" + key, "ConfigOption.OnClick")),
            # The keys say what is off, so the check shows while the option is on.
            comp("ConfigOption", id=key, inverse=True, m_on=ref(panel_path + "/" + key + "/On")),
            press_feedback(),
        ], [ui("Label", box([0, 0.5], [40, 0], [420, 100], [0, 0.5]),
               [bold(label, 46, "MiddleLeft", SETTINGS_TEXT)]),
            ui("Box", box([1, 0.5], [-70, 0], [84, 84]), [image("Icons/Box")]),
            ui("On", box([1, 0.5], [-70, 0], [84, 84]), [image("Icons/Check")])])

    def step(name, x, steps, label):
        path = panel_path + "/AimSensitivity/" + name
        return button(name, box([0.5, 0.5], [x, -24], [96, 96]), "Icons/ButtonRound",
                      [bold(label, 60, color=WHITE)], on_click=bind(path, "ButtonStep.OnClick"),
                      components=[comp("ButtonStep", steps=steps), press_feedback()])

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


def write_templates(out):
    out.write_json("resources/Prefabs/Human.prefab.json", human_template())
    out.write_json("resources/Prefabs/Bystander.prefab.json", human_template(bystander=True))
    out.write_json("resources/Prefabs/Bullet.prefab.json", bullet_template())
    out.write_json("resources/Impact.prefab.json",
               effect_template("Impact", "Spark", 12, 0.3, 1.5, 0.04, 1.0))
    out.write_json("resources/Spark.prefab.json",
               effect_template("Spark", "Spark", 10, 0.25, 2.0, 0.04, 1.0))
    out.write_json("resources/Victory_Effect Variant.prefab.json", victory_template())
    out.write_json("resources/ScreenFade.prefab.json", screen_fade_template())
    out.write_json("resources/SettingsScreen.prefab.json", settings_template())
    out.write_json("resources/Thirdparts.prefab.json", entity("Thirdparts", None, [
        entity("Analytics", [comp("AnalyticsEventListener")]),
        entity("Social", [comp("SocialSdkEventListener")]),
    ]))
