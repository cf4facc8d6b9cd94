"""What the game's content modules share: the sound names, the eye height, and the entity,
mesh and interface helpers."""

from content_lib import comp, ref, res, stretch, tf


STAGE_COUNT = 40
# Faces for texts without a font of their own (Latin, then CJK for the alerts); the
# packages fonts-dejavu-core and fonts-droid-fallback install them.
SYSTEM_FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"]
EYE_HEIGHT = 1.5          # the camera rig stands at (0, EYE_HEIGHT, 0) looking along +Z
MUSIC = "Sounds/BGM"
GUNSHOT = "Sounds/Gunshot"
BUTTON_CLICK = "Button"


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
