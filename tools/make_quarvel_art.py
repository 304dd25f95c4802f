#!/usr/bin/env python3
"""Draws the viewer's icon and the bitmaps of its tab pages.

    make_quarvel_art.py OUTPUT_DIR

Writes into OUTPUT_DIR:
  quarvel.ico          the viewer's icon (16, 24, 32, 48 and 64 pixels, 32-bit)
  quarvel_logo.bmp     the product logo of the About page (64 x 64)
  sponsor.bmp          the sponsor banner of the About page (120 x 40)
  vendor_nvidia.bmp, vendor_amd.bmp, vendor_s3.bmp, vendor_intel.bmp,
  vendor_unknown.bmp   the adapter page's vendor logos (90 x 90 each)

Everything is drawn here from simple shapes and a small pixel font: a
graphics card for the product, a chip and the vendor's name in plain letters
for the vendor logos.
"""
import os
import struct
import sys

# ---------------------------------------------------------------- pixel font
# 5 x 7 glyphs of the letters the pictures use.
GLYPHS = {
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "D": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "G": [" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"],
    "I": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "P": ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    "Q": [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    "3": ["#### ", "    #", "    #", " ### ", "    #", "    #", "#### "],
    "?": [" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "],
    " ": ["     "] * 7,
}


def text_width(text, scale):
    return len(text) * 6 * scale - scale


class Canvas:
    """RGBA pixels, rows top to bottom."""

    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.pixels = [[colour] * width for _ in range(height)]

    def rect(self, left, top, right, bottom, colour):
        for y in range(max(0, top), min(self.height, bottom)):
            row = self.pixels[y]
            for x in range(max(0, left), min(self.width, right)):
                row[x] = colour

    def frame(self, left, top, right, bottom, colour):
        self.rect(left, top, right, top + 1, colour)
        self.rect(left, bottom - 1, right, bottom, colour)
        self.rect(left, top, left + 1, bottom, colour)
        self.rect(right - 1, top, right, bottom, colour)

    def text(self, text, left, top, scale, colour):
        for i, ch in enumerate(text):
            glyph = GLYPHS[ch]
            x0 = left + i * 6 * scale
            for gy, line in enumerate(glyph):
                for gx, cell in enumerate(line):
                    if cell == "#":
                        self.rect(x0 + gx * scale, top + gy * scale,
                                  x0 + (gx + 1) * scale, top + (gy + 1) * scale, colour)

    def centred_text(self, text, top, scale, colour):
        self.text(text, (self.width - text_width(text, scale)) // 2, top, scale, colour)

    def shape(self, inside, colour, samples=4):
        """Blends colour over every pixel by the share of its sub-samples for
        which inside(x, y) holds (x, y in pixels)."""
        r, g, b, a = colour
        n = samples * samples
        for y in range(self.height):
            row = self.pixels[y]
            for x in range(self.width):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                            hits += 1
                if hits:
                    cover = hits / n * a / 255
                    pr, pg, pb, pa = row[x]
                    out_a = cover + pa / 255 * (1 - cover)
                    if out_a <= 0:
                        continue

                    def mix(c, p):
                        return round((c * cover + p * pa / 255 * (1 - cover)) / out_a)

                    row[x] = (mix(r, pr), mix(g, pg), mix(b, pb), round(out_a * 255))


# ---------------------------------------------------------------- pictures
def draw_card(canvas, left, top, size):
    """The product's picture: a graphics card with a fan, seen from the side
    of its cooler, in a square of the given size (pixels)."""

    def box(x0, y0, x1, y1):
        return lambda x, y: (left + x0 * size <= x < left + x1 * size
                             and top + y0 * size <= y < top + y1 * size)

    def disc(cx, cy, r):
        cx, cy, r = left + cx * size, top + cy * size, r * size
        return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    def ring(cx, cy, r0, r1):
        cx, cy, r0, r1 = left + cx * size, top + cy * size, r0 * size, r1 * size
        return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1

    canvas.shape(box(0.04, 0.12, 0.10, 0.88), (170, 175, 185, 255))   # bracket
    canvas.shape(box(0.10, 0.20, 0.96, 0.76), (28, 34, 46, 255))      # cooler
    canvas.shape(box(0.10, 0.20, 0.96, 0.26), (60, 140, 230, 255))    # top stripe
    canvas.shape(box(0.30, 0.76, 0.80, 0.86), (225, 180, 60, 255))    # contacts
    canvas.shape(disc(0.42, 0.51, 0.21), (85, 95, 112, 255))           # fan
    canvas.shape(ring(0.42, 0.51, 0.10, 0.13), (40, 46, 58, 255))
    canvas.shape(disc(0.42, 0.51, 0.06), (215, 220, 228, 255))         # hub
    canvas.shape(box(0.70, 0.36, 0.88, 0.66), (235, 130, 30, 255))    # chip
    canvas.shape(box(0.74, 0.42, 0.84, 0.60), (255, 200, 120, 255))


def draw_chip(canvas, left, top, size, body, face):
    """A chip with pins on all four sides."""
    pin = max(1, size // 12)
    for i in range(4):
        p = left + size // 5 + i * (size * 3 // 5) // 3
        canvas.rect(p - pin // 2, top, p - pin // 2 + pin, top + size, face)
        q = top + size // 5 + i * (size * 3 // 5) // 3
        canvas.rect(left, q - pin // 2, left + size, q - pin // 2 + pin, face)
    inset = size // 7
    canvas.rect(left + inset, top + inset, left + size - inset, top + size - inset, body)
    canvas.frame(left + inset, top + inset, left + size - inset, top + size - inset, face)
    core = size // 3
    canvas.rect(left + core, top + core, left + size - core, top + size - core, face)


def darker(colour, amount=0.6):
    r, g, b, a = colour
    return (int(r * amount), int(g * amount), int(b * amount), a)


def vendor_logo(name, colour, mark=None):
    """90 x 90: a badge in the vendor's colour with a chip and its name."""
    white = (255, 255, 255, 255)
    c = Canvas(90, 90, white)
    c.rect(2, 2, 88, 88, colour)
    c.frame(2, 2, 88, 88, darker(colour))
    draw_chip(c, 25, 9, 40, darker(colour, 0.75), white)
    if mark:
        c.centred_text(mark, 23, 2, colour)
    scale = 2 if text_width(name, 2) <= 80 else 1
    c.centred_text(name, 60, scale, white)
    return c


def product_logo():
    c = Canvas(64, 64, (255, 255, 255, 255))
    draw_card(c, 6, 0, 52)
    c.centred_text("QUARVEL", 54, 1, (28, 34, 46, 255))
    return c


def sponsor_banner():
    c = Canvas(120, 40, (255, 255, 255, 255))
    gold, blue = (225, 180, 60, 255), (28, 60, 120, 255)
    c.rect(0, 0, 120, 40, blue)
    c.frame(0, 0, 120, 40, gold)
    c.shape(lambda x, y: abs(x - 16) + abs(y - 20) <= 11, gold)   # a diamond
    c.shape(lambda x, y: abs(x - 16) + abs(y - 20) <= 5, blue)
    c.text("SPONSOR", 32, 13, 2, (255, 255, 255, 255))
    return c


# ---------------------------------------------------------------- file formats
def bmp(canvas):
    """24-bit Windows bitmap, bottom-up; alpha is blended over white."""
    stride = (canvas.width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(canvas.pixels):
        line = bytearray()
        for r, g, b, a in row:
            k = a / 255
            line += bytes(round(v * k + 255 * (1 - k)) for v in (b, g, r))
        line += bytes(stride - len(line))
        body += line
    header = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0,
                         len(body), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(body), 0, 0,
                       14 + len(header)) + header + bytes(body)


def icon_image(size):
    c = Canvas(size, size, (0, 0, 0, 0))
    draw_card(c, 0, 0, size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for row in reversed(c.pixels):
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(c.pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def ico(sizes):
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_quarvel_art.py OUTPUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {
        "quarvel.ico": ico((16, 24, 32, 48, 64)),
        "quarvel_logo.bmp": bmp(product_logo()),
        "sponsor.bmp": bmp(sponsor_banner()),
        "vendor_nvidia.bmp": bmp(vendor_logo("NVIDIA", (0, 150, 0, 255))),
        "vendor_amd.bmp": bmp(vendor_logo("AMD", (210, 0, 0, 255))),
        "vendor_s3.bmp": bmp(vendor_logo("S3", (110, 40, 150, 255))),
        "vendor_intel.bmp": bmp(vendor_logo("INTEL", (0, 95, 175, 255))),
        "vendor_unknown.bmp": bmp(vendor_logo("GPU", (110, 110, 110, 255), mark="?")),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
