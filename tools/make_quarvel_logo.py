#!/usr/bin/env python3
"""Draws the viewer's logo (256 x 256) and writes it as a baseline JPEG held
in a C++ byte array, the corner logo of the raw-OpenGL demos.

    make_quarvel_logo.py OUTPUT.cpp [OUTPUT.jpg]

The picture: a ring with a tail (the letter Q) in a cyan-to-violet gradient
around a small orange triangle, on black (the demos blend it additively, so
black adds nothing). The encoder is a plain baseline JPEG writer: YCbCr 4:4:4,
8 x 8 DCT, the example quantisation and Huffman tables of ITU-T T.81 Annex K.
"""
import math
import sys

SIZE = 256
QUALITY = 80


def render():
    """Rows top to bottom of (r, g, b) pixels, each 0..255."""
    rows = []
    cx, cy = 128.0, 120.0
    outer, inner = 92.0, 66.0
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            r = g = b = 0.0
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            d = math.hypot(dx, dy)
            # the ring, soft-edged, shaded by the angle
            cover = max(0.0, min(1.0, d - inner + 0.5)) * max(0.0, min(1.0, outer - d + 0.5))
            # the tail: a thick bar from the ring's lower right going outwards
            tx, ty = (dx - dy) / math.sqrt(2.0), (dx + dy) / math.sqrt(2.0)
            if 40.0 <= ty <= 130.0:
                cover = max(cover, max(0.0, min(1.0, 13.0 - abs(tx) + 0.5)))
            if cover > 0.0:
                t = (y / SIZE + x / SIZE) * 0.5
                shade = 0.75 + 0.25 * math.cos(math.atan2(dy, dx) + 2.2)
                r += cover * shade * (40 + 150 * t)
                g += cover * shade * (210 - 150 * t)
                b += cover * shade * 255
            # an orange triangle in the middle, pointing up
            if 92 <= y <= 146:
                half = (y - 92) * 0.55
                if abs(x + 0.5 - cx) <= half:
                    r, g, b = 255.0, 150.0, 30.0
            row.append((min(255, int(r)), min(255, int(g)), min(255, int(b))))
        rows.append(row)
    return rows


LUMA_Q = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
          14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
          18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
          49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_Q = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
            24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99] + [99] * 32

DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d], bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f0"
    "2433627282090a161718191a25262728292a3435363738393a434445464748494a"
    "535455565758595a636465666768696a737475767778797a838485868788898a"
    "92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6"
    "c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa"))
AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], bytes.fromhex(
    "000102031104052131061241510761711322328108144291a1b1c109233352f0"
    "156272d10a162434e125f11718191a262728292a35363738393a434445464748"
    "494a535455565758595a636465666768696a737475767778797a828384858687"
    "88898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3"
    "c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9fa"))


def zigzag():
    order = []
    for s in range(15):
        cells = [(i, s - i) for i in range(8) if 0 <= s - i < 8]
        if s % 2 == 0:
            cells.reverse()
        order.extend(r * 8 + c for r, c in cells)
    return order


ZIGZAG = zigzag()


def scaled(table):
    scale = 5000 // QUALITY if QUALITY < 50 else 200 - 2 * QUALITY
    return [max(1, min(255, (q * scale + 50) // 100)) for q in table]


def huffman_codes(table):
    bits, values = table
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, code, length):
        self.acc = (self.acc << length) | code
        self.n += length
        while self.n >= 8:
            self.n -= 8
            byte = (self.acc >> self.n) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)
        self.acc &= (1 << self.n) - 1

    def flush(self):
        if self.n:
            self.put((1 << (8 - self.n)) - 1, 8 - self.n)


COS = [[math.cos((2 * x + 1) * u * math.pi / 16) * (math.sqrt(0.5) if u == 0 else 1.0)
        for x in range(8)] for u in range(8)]


def fdct(block):
    tmp = [[sum(COS[u][x] * block[y * 8 + x] for x in range(8)) * 0.5 for u in range(8)] for y in range(8)]
    return [sum(COS[v][y] * tmp[y][u] for y in range(8)) * 0.5 for v in range(8) for u in range(8)]


def magnitude(value):
    n = abs(value).bit_length()
    bits = value if value >= 0 else value + (1 << n) - 1
    return n, bits


def encode_block(writer, coeffs, qtable, prev_dc, dc_codes, ac_codes):
    q = [int(round(coeffs[ZIGZAG[i]] / qtable[ZIGZAG[i]])) for i in range(64)]
    diff = q[0] - prev_dc
    n, bits = magnitude(diff)
    writer.put(*dc_codes[n])
    if n:
        writer.put(bits, n)
    run = 0
    for i in range(1, 64):
        if q[i] == 0:
            run += 1
            continue
        while run > 15:
            writer.put(*ac_codes[0xF0])
            run -= 16
        n, bits = magnitude(q[i])
        writer.put(*ac_codes[(run << 4) | n])
        writer.put(bits, n)
        run = 0
    if run:
        writer.put(*ac_codes[0x00])
    return q[0]


def segment(marker, payload):
    return bytes([0xFF, marker]) + (len(payload) + 2).to_bytes(2, "big") + payload


def encode_jpeg(rows):
    lq, cq = scaled(LUMA_Q), scaled(CHROMA_Q)
    planes = [[], [], []]
    for row in rows:
        for r, g, b in row:
            planes[0].append(0.299 * r + 0.587 * g + 0.114 * b - 128)
            planes[1].append(-0.168736 * r - 0.331264 * g + 0.5 * b)
            planes[2].append(0.5 * r - 0.418688 * g - 0.081312 * b)
    codes = [(huffman_codes(DC_LUMA), huffman_codes(AC_LUMA)), (huffman_codes(DC_CHROMA), huffman_codes(AC_CHROMA))]
    writer = BitWriter()
    prev = [0, 0, 0]
    for by in range(0, SIZE, 8):
        for bx in range(0, SIZE, 8):
            for c in range(3):
                block = [planes[c][(by + y) * SIZE + bx + x] for y in range(8) for x in range(8)]
                dc, ac = codes[0 if c == 0 else 1]
                prev[c] = encode_block(writer, fdct(block), lq if c == 0 else cq, prev[c], dc, ac)
    writer.flush()

    out = bytearray(b"\xFF\xD8")
    out += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    out += segment(0xDB, bytes([0]) + bytes(lq[ZIGZAG[i]] for i in range(64)))
    out += segment(0xDB, bytes([1]) + bytes(cq[ZIGZAG[i]] for i in range(64)))
    sof = bytes([8]) + SIZE.to_bytes(2, "big") + SIZE.to_bytes(2, "big") + bytes([3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1])
    out += segment(0xC0, sof)
    for cls_id, table in ((0x00, DC_LUMA), (0x10, AC_LUMA), (0x01, DC_CHROMA), (0x11, AC_CHROMA)):
        out += segment(0xC4, bytes([cls_id]) + bytes(table[0]) + bytes(table[1]))
    out += segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0]))
    out += writer.out
    out += b"\xFF\xD9"
    return bytes(out)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    data = encode_jpeg(render())
    lines = ["// Generated by tools/make_quarvel_logo.py: the viewer's logo, a 256 x 256 JPEG.",
             "#include <cstddef>", "", "namespace quarvel {", "",
             "extern const unsigned char kQuarvelLogoJpeg[];", "extern const size_t kQuarvelLogoJpegSize;", "",
             "const unsigned char kQuarvelLogoJpeg[] = {"]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
    lines += ["};", "const size_t kQuarvelLogoJpegSize = sizeof kQuarvelLogoJpeg;", "", "} // namespace quarvel", ""]
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(lines))
    if len(sys.argv) > 2:
        with open(sys.argv[2], "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
