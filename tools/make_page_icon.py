#!/usr/bin/env python3
"""Writes the browser page's icon (platform/web/page/icon.png): a crosshair on dusk blue."""
import math
import struct
import sys
import zlib

SIZE = 192


def pixel(x, y):
    cx = cy = (SIZE - 1) / 2
    r = math.hypot(x - cx, y - cy)
    sky = (int(40 + 60 * y / SIZE), int(60 + 50 * y / SIZE), int(110 + 40 * y / SIZE))
    ring = abs(r - 58) < 5
    cross = (abs(x - cx) < 3 or abs(y - cy) < 3) and 14 < r < 80
    dot = r < 7
    if dot:
        return (230, 60, 50)
    if ring or cross:
        return (245, 245, 240)
    return sky


def main(path):
    rows = b''.join(b'\x00' + b''.join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'platform/web/page/icon.png')
