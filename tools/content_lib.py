"""What the content writers share: writing files that stay identical across runs, the
JSON shapes of references, components, transforms, UI rectangles, entities and widgets,
and PNG and WAV encoding."""

import io
import json
import os
import struct
import wave as wave_module
import zlib


# Faces for texts without a font of their own (Latin, then CJK for the alerts); the
# packages fonts-dejavu-core and fonts-droid-fallback install them.
SYSTEM_FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"]


class ContentFolder:
    """Writes files below one content folder."""

    def __init__(self, root):
        self.root = root

    def write_bytes(self, rel, data):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def write_text(self, rel, text):
        self.write_bytes(rel, text.encode("utf-8"))

    def write_json(self, rel, doc):
        self.write_text(rel, json.dumps(r(doc), indent=1, ensure_ascii=False) + "\n")


def r(x):
    """Rounds floats so the files stay short and identical across runs."""
    if isinstance(x, float):
        v = round(x, 4)
        return int(v) if v == int(v) and abs(v) < 1e9 else v
    if isinstance(x, list):
        return [r(e) for e in x]
    if isinstance(x, dict):
        return {k: r(v) for k, v in x.items()}
    return x


def ref(path):
    return {"ref": path}


def res(path):
    return {"resource": path}


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def tf(position=None, euler=None, scale=None):
    t = {}
    if position is not None:
        t["position"] = position
    if euler is not None:
        t["euler"] = euler
    if scale is not None:
        t["scale"] = scale
    return t


def stretch():
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "position": [0, 0],
            "size": [0, 0]}


def box(anchor, position, size, pivot=None):
    return {"anchorMin": anchor, "anchorMax": anchor, "pivot": pivot or [0.5, 0.5],
            "position": position, "size": size}


# The order an entity's own keys are written in. The kit's templates were written with the
# rectangle before the active flag (RECT_FIRST) and keep that order.
ENTITY_KEYS = ("tag", "layer", "active", "transform", "rect")
RECT_FIRST = ("tag", "layer", "rect", "active", "transform")


def entity(name, components=None, children=None, keys=ENTITY_KEYS, **fields):
    """An entity; fields left None are left out."""
    unknown = set(fields) - set(keys)
    if unknown:
        raise TypeError("entity %s: no such key %s" % (name, ", ".join(sorted(unknown))))
    e = {"name": name}
    for k in keys:
        if fields.get(k) is not None:
            e[k] = fields[k]
    if components:
        e["components"] = components
    if children:
        e["children"] = children
    return e


def mesh(kind, *materials):
    """The components that draw a built-in mesh, a material for each of its slots."""
    return [comp("MeshFilter", mesh=res("Meshes/" + kind)),
            comp("MeshRenderer", materials=[res("Materials/" + m) for m in materials])]


def bind(target, method):
    """An event list calling `method` ("Class.Method") on the entity at path `target`."""
    return [{"target": ref(target), "method": method}]


def ui(name, rect, components=None, children=None, active=None, keys=ENTITY_KEYS):
    return entity(name, components, children, keys, layer="UI", rect=rect, active=active)


def image(sprite=None, color=None, raycast=False, **fields):
    c = comp("Image", raycastTarget=raycast)
    if color is not None:
        c["color"] = color
    if sprite is not None:
        c["sprite"] = res(sprite)
    c.update(fields)
    return c


def text(value, size=48, align="MiddleCenter", color=None, overflow="Overflow"):
    """A text; `overflow` is what a line longer than its rectangle does ("Wrap" breaks it)."""
    c = comp("Text", raycastTarget=False, text=value, fontSize=size, alignment=align,
             horizontalOverflow=overflow, verticalOverflow="Overflow")
    if color is not None:
        c["color"] = color
    return c


def button(name, rect, sprite, label=None, color=None, on_click=None, components=(), active=None,
           keys=ENTITY_KEYS):
    """A pressable picture: its Image, a Button (raising `on_click`, an event list), then
    `components`; `label` lists the components of the Label child that fills it (its Text)."""
    press = comp("Button") if on_click is None else comp("Button", onClick=on_click)
    children = [ui("Label", stretch(), label, keys=keys)] if label else None
    return ui(name, rect, [image(sprite, color=color, raycast=True), press] + list(components),
              children, active=active, keys=keys)


def wave(rate, samples):
    """A mono 16-bit WAV file of `samples` (-1..1) at `rate` per second."""
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(x * 32767)))) for x in samples)
    data = io.BytesIO()
    with wave_module.open(data, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)
    return data.getvalue()


def png(width, height, pixel):
    """An RGBA PNG whose pixel (x, y), top row first, is pixel(x, y)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
