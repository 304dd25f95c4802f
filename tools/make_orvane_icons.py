#!/usr/bin/env python3
"""Writes the monitor's two icons (large 107, small 108) as .ico files.

    make_orvane_icons.py OUTPUT_DIR

The picture is described below as filled rectangles in a 16x16 grid (scaled to
each icon size): a dark panel with a green header bar and three text lines, a
miniature of the monitor's window.
"""
import os
import struct
import sys

# (left, top, right, bottom) in a 16x16 grid, RGBA colour; later shapes cover earlier ones.
SHAPES = [
    ((0, 1, 16, 15), (90, 90, 90, 255)),     # frame
    ((1, 2, 15, 14), (12, 12, 12, 255)),     # panel
    ((2, 3, 14, 6), (118, 185, 0, 255)),     # header bar
    ((3, 4, 9, 5), (255, 255, 255, 255)),    # header text
    ((2, 7, 12, 8), (255, 180, 30, 255)),    # temperature line
    ((2, 9, 10, 10), (200, 200, 200, 255)),  # ordinary line
    ((2, 11, 13, 12), (200, 200, 200, 255)), # ordinary line
]
GRID = 16


def render(size):
    """Returns rows top to bottom of (r, g, b, a) pixels."""
    pixels = [[(0, 0, 0, 0)] * size for _ in range(size)]
    scale = size / GRID
    for (l, t, r, b), colour in SHAPES:
        for y in range(int(t * scale), int(b * scale)):
            for x in range(int(l * scale), int(r * scale)):
                pixels[y][x] = colour
    return pixels


def dib(pixels):
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for row in reversed(pixels):  # bottom-up
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def ico(sizes):
    images = [dib(render(s)) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_orvane_icons.py OUTPUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, sizes in (("orvane_large.ico", (32, 48)), ("orvane_small.ico", (16,))):
        with open(os.path.join(out, name), "wb") as f:
            f.write(ico(sizes))


if __name__ == "__main__":
    main()
