"""What the content writers share: writing files that stay identical across runs, the
JSON shapes of references, components, transforms and UI rectangles, and PNG encoding."""

import json
import os
import struct
import zlib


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
