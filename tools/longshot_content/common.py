"""What the game's content modules share: the sound names, the eye height, and the game's own
widgets on top of content_lib's."""

from content_lib import bind, button, comp, entity, mesh, text, tf

STAGE_COUNT = 40
EYE_HEIGHT = 1.5          # the camera rig stands at (0, EYE_HEIGHT, 0) looking along +Z
MUSIC = "Sounds/BGM"
GUNSHOT = "Sounds/Gunshot"
IMPACT_FLESH = "Sounds/Impact_Flesh"
IMPACT_SCENERY = "Sounds/Impact_Scenery"
KILL_STING = "Sounds/Kill"
BUTTON_CLICK = "Button"
WHITE = [1, 1, 1, 1]


def model(kind, scale, material, position=None, slots=1, layer=None):
    """A visual child: the mesh scaled, no collider (colliders sit on the bone, unscaled)."""
    return entity("Model", mesh(kind, *([material] * slots)),
                  transform=tf(position=position or [0, 0, 0], scale=scale), layer=layer)


def press_feedback():
    """Every button shrinks while pressed, clicks and buzzes (when those are on) on the press."""
    return comp("UIButtonAnimation", decreaseScale=0.08)


def behaviour_button(name, rect, behaviour, target_path, sprite, label=None, active=None):
    """A button whose `behaviour` component, on the entity at `target_path`, takes the click;
    `label` lists the components of its Label."""
    return button(name, rect, sprite, label, on_click=bind(target_path, behaviour + ".OnClick"),
                  components=[comp(behaviour), press_feedback()], active=active)


def styled_button(name, rect, behaviour, target_path, sprite, label, size=56):
    """A button drawn at its own shape with a white label."""
    return behaviour_button(name, rect, behaviour, target_path, sprite,
                            [text(label, size, color=WHITE), text_shadow()])


# An entrance: from small to a little past the rest size, then settling on it.
POP_CURVE = {"keys": [[0, 0, 0, 3.2], [0.65, 1.1, 0, 0], [1, 1, 0, 0]]}


def pop_in(seconds, shrink=0.6):
    """Grows the element to its rest scale each time it is shown, on real time."""
    return comp("UIScaleAnimation", animateOnEnable=True, animTime=seconds, scaleToInitScale=True,
                deltaScale=[shrink, shrink, 0], animCurve=POP_CURVE)


def text_shadow():
    return comp("Shadow", effectColor=[0, 0, 0, 0.45], effectDistance=[3, -3])


def bold(value, size, align="MiddleCenter", color=None):
    c = text(value, size, align, color)
    c["fontStyle"] = "Bold"
    return c
