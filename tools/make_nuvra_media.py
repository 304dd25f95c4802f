#!/usr/bin/env python3
"""Draws every demo media file of the OpenGL 2 demos, and the pictures the
viewer holds in its program, procedurally (no outside artwork).

    make_nuvra_media.py MEDIA_DIR EMBED_CPP

MEDIA_DIR gets textures/ (JPEG pictures, the skybox faces, the RGBE cube-map
cross) and models/knot.3DS (a torus knot: mesh "knot", material "knot_mat").
EMBED_CPP gets the program's pictures (logo, fur background, torus colour,
displacement map) as byte arrays. JPEG encoding goes through ImageMagick's
`convert`; everything else is written here. The output is the same on
every run (fixed seeds).
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile


def clamp8(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


class Noise:
    """Value noise on a wrapping lattice, summed over octaves (0..1)."""

    def __init__(self, seed, cells=8):
        rng = random.Random(seed)
        self.cells = cells
        self.grids = [[[rng.random() for _ in range(cells << o)] for _ in range(cells << o)] for o in range(4)]

    def at(self, u, v, octaves=4):
        total, amp, norm = 0.0, 1.0, 0.0
        for o in range(octaves):
            n = self.cells << o
            g = self.grids[o]
            x, y = u * n, v * n
            x0, y0 = int(math.floor(x)), int(math.floor(y))
            fx, fy = x - x0, y - y0
            fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
            x0 %= n
            y0 %= n
            x1, y1 = (x0 + 1) % n, (y0 + 1) % n
            a = g[y0][x0] + (g[y0][x1] - g[y0][x0]) * fx
            b = g[y1][x0] + (g[y1][x1] - g[y1][x0]) * fx
            total += amp * (a + (b - a) * fy)
            norm += amp
            amp *= 0.5
        return total / norm


def picture(w, h, fn):
    """Rows top to bottom of (r, g, b) from fn(u, v) with u, v in 0..1."""
    out = bytearray()
    for y in range(h):
        v = (y + 0.5) / h
        for x in range(w):
            r, g, b = fn((x + 0.5) / w, v)
            out += bytes((clamp8(r), clamp8(g), clamp8(b)))
    return out


def write_jpeg(path, w, h, rgb, quality=90):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.NamedTemporaryFile(suffix=".ppm", delete=False) as tmp:
        tmp.write(b"P6\n%d %d\n255\n" % (w, h))
        tmp.write(rgb)
        name = tmp.name
    try:
        subprocess.run(["convert", name, "-strip", "-quality", str(quality), "-sampling-factor", "2x2", path], check=True)
    finally:
        os.unlink(name)


# --- the pictures --------------------------------------------------------------

def fur_color(u, v, n=Noise(11)):
    # Tiger-like coat: orange ground, wavy dark stripes.
    w = n.at(u, v, 3)
    s = math.sin((u * 9 + 1.5 * math.sin(v * 6.283 * 2) + w * 2.5) * 6.283)
    base = (230 * (0.8 + 0.3 * w), 140 * (0.8 + 0.3 * w), 40)
    if s > 0.55:
        k = 0.15
        return (base[0] * k, base[1] * k, base[2] * k)
    return base


def fur_background(u, v, n=Noise(12)):
    # Dusky blue gradient with soft clouds.
    c = n.at(u * 1.5, v * 1.5, 4)
    t = v
    return (20 + 60 * c + 30 * (1 - t), 30 + 70 * c + 40 * (1 - t), 70 + 110 * c + 50 * (1 - t))


def logo(u, v):
    # A ring with a tail (a "Q") and a bar, bright on black: the overlay adds it.
    x, y = u * 2 - 1, v * 2 - 1
    r = math.hypot(x, y)
    ring = 0.52 < r < 0.78
    tail = 0.25 < x < 0.85 and abs((y - 0.25) - (x - 0.25) * 1.0) < 0.1 and y > 0.2
    bar = -0.35 < x < 0.35 and -0.06 < y + 0.0 < 0.06
    if ring or tail:
        return (90 + 160 * (1 - v), 200, 255)
    if bar:
        return (255, 190, 60)
    return (0, 0, 0)


def rock(seed, tint):
    n = Noise(seed, 8)

    def fn(u, v):
        a = n.at(u, v, 4)
        crack = abs(n.at(u * 2 + 0.3, v * 2, 2) - 0.5) < 0.03
        k = 0.35 + 0.9 * a - (0.25 if crack else 0)
        return (tint[0] * k, tint[1] * k, tint[2] * k)
    return fn


def pwave(u, v):
    # Belt ring texture: bands across u, transparent-looking dark gaps.
    band = 0.5 + 0.5 * math.sin(u * 40) * math.sin(u * 7 + 1)
    return (120 + 100 * band, 110 + 90 * band, 150 + 80 * band)


def checker_tint(tint, cells):
    def fn(u, v):
        c = (int(u * cells) + int(v * cells)) % 2
        k = 0.65 + 0.35 * c
        return (tint[0] * k, tint[1] * k, tint[2] * k)
    return fn


def sprite(u, v):
    # Round soft particle, white core fading out.
    r = math.hypot(u - 0.5, v - 0.5) * 2
    k = max(0.0, 1 - r) ** 1.5
    return (255 * k, 230 * k, 200 * k)


def torus_color(u, v, n=Noise(21)):
    a = n.at(u, v, 3)
    stripes = 0.5 + 0.5 * math.sin(u * 6.283 * 12)
    return (60 + 150 * stripes * a + 40, 90 + 80 * a, 160 + 60 * (1 - stripes))


def vtf_map(u, v, n=Noise(31, 4)):
    # Height field: hills of bright and dark, the same picture for colour.
    h = n.at(u, v, 4)
    h = h * h * 1.4
    return (255 * h, 230 * h + 20, 120 * h + 30)


def space_face(face):
    rng = random.Random(100 + face)
    stars = [(rng.random(), rng.random(), rng.random()) for _ in range(700)]
    n = Noise(200 + face, 4)
    size = 256
    img = [[[0.0, 0.0, 0.0] for _ in range(size)] for _ in range(size)]
    for y in range(size):
        for x in range(size):
            c = n.at(x / size, y / size, 3)
            neb = max(0.0, c - 0.55) * 2.2
            img[y][x] = [40 * neb, 10 * neb, 60 * neb]
    for sx, sy, b in stars:
        x, y = int(sx * size), int(sy * size)
        k = 120 + 135 * b
        img[y][x] = [k, k, k * 0.95]
    out = bytearray()
    for row in img:
        for p in row:
            out += bytes(clamp8(c) for c in p)
    return size, out


# --- RGBE cube-map cross ---------------------------------------------------------

def environment(d):
    """Linear HDR radiance for a unit direction: sky, ground, a sun, a band
    of bright panels along the horizon."""
    x, y, z = d
    if y > 0:
        sky = (0.25 + 0.6 * (1 - y), 0.45 + 0.6 * (1 - y), 1.2)
        c = list(sky)
    else:
        g = 0.25 + 0.1 * math.sin(x * 20) * math.sin(z * 20)
        c = [0.35 * g + 0.1, 0.28 * g + 0.08, 0.2 * g + 0.05]
    sun = (0.5, 0.6, -0.62)
    ls = math.sqrt(sum(s * s for s in sun))
    cosang = (x * sun[0] + y * sun[1] + z * sun[2]) / ls
    if cosang > 0.995:
        c = [30.0, 28.0, 22.0]
    elif cosang > 0.97:
        k = (cosang - 0.97) / 0.025
        c = [c[0] + 6 * k, c[1] + 5.5 * k, c[2] + 4 * k]
    az = math.atan2(x, z)
    if -0.06 < y < 0.12 and math.sin(az * 12) > 0.7:
        c = [5.0, 4.5, 3.0]
    return c


def to_rgbe(c):
    m = max(c)
    if m < 1e-32:
        return b"\0\0\0\0"
    mant, exp = math.frexp(m)
    scale = mant * 256.0 / m
    return bytes((clamp8(c[0] * scale), clamp8(c[1] * scale), clamp8(c[2] * scale), exp + 128))


def face_direction(face, sc, tc):
    # OpenGL cube-map face coordinates (sc, tc in -1..1, rows downwards).
    return {
        0: (1, -tc, -sc),   # +x
        1: (-1, -tc, sc),   # -x
        2: (sc, 1, tc),     # +y
        3: (sc, -1, -tc),   # -y
        4: (sc, -tc, 1),    # +z
        5: (-sc, -tc, -1),  # -z
    }[face]


def rgbe_cross(f):
    """Vertical cross, 3f x 4f: +y on top; -x, +z, +x in the middle; -y;
    then -z stored upside down."""
    w, h = 3 * f, 4 * f
    cells = {(1, 0): 2, (0, 1): 1, (1, 1): 4, (2, 1): 0, (1, 2): 3, (1, 3): 5}
    data = bytearray()
    for y in range(h):
        for x in range(w):
            face = cells.get((x // f, y // f))
            if face is None:
                data += b"\0\0\0\0"
                continue
            i, j = x % f, y % f
            if face == 5:
                i, j = f - 1 - i, f - 1 - j
            d = face_direction(face, 2 * (i + 0.5) / f - 1, 2 * (j + 0.5) / f - 1)
            l = math.sqrt(sum(c * c for c in d))
            data += to_rgbe(environment(tuple(c / l for c in d)))
    head = b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n" % (h, w)
    return head + bytes(data)


# --- 3DS torus knot ----------------------------------------------------------------

def chunk(cid, body):
    return struct.pack("<HI", cid, 6 + len(body)) + body


def knot_3ds(p=2, q=3, segments=256, sides=12, scale=70.0, tube=0.28):
    def curve(t):
        r = 2 + math.cos(q * t)
        return (r * math.cos(p * t), r * math.sin(p * t), -math.sin(q * t))

    verts, uvs = [], []
    for i in range(segments + 1):
        t = 2 * math.pi * i / segments
        c = curve(t)
        c2 = curve(t + 1e-3)
        tx, ty, tz = (c2[0] - c[0], c2[1] - c[1], c2[2] - c[2])
        lt = math.sqrt(tx * tx + ty * ty + tz * tz)
        tx, ty, tz = tx / lt, ty / lt, tz / lt
        # Normal: towards the curve's centre line, made orthogonal to the tangent.
        nx, ny, nz = -c[0], -c[1], -c[2]
        d = nx * tx + ny * ty + nz * tz
        nx, ny, nz = nx - d * tx, ny - d * ty, nz - d * tz
        ln = math.sqrt(nx * nx + ny * ny + nz * nz)
        nx, ny, nz = nx / ln, ny / ln, nz / ln
        bx, by, bz = ty * nz - tz * ny, tz * nx - tx * nz, tx * ny - ty * nx
        for j in range(sides + 1):
            a = 2 * math.pi * j / sides
            ca, sa = math.cos(a), math.sin(a)
            px = c[0] + tube * (ca * nx + sa * bx)
            py = c[1] + tube * (ca * ny + sa * by)
            pz = c[2] + tube * (ca * nz + sa * bz)
            verts.append((px * scale, py * scale, pz * scale))
            uvs.append((i / segments * 8, j / sides))
    faces = []
    row = sides + 1
    for i in range(segments):
        for j in range(sides):
            a = i * row + j
            b, c_, d = a + 1, a + row, a + row + 1
            # Outward faces: counter-clockwise seen from outside the tube.
            faces.append((a, d, c_))
            faces.append((a, b, d))
    vbody = struct.pack("<H", len(verts)) + b"".join(struct.pack("<3f", *v) for v in verts)
    fbody = struct.pack("<H", len(faces)) + b"".join(struct.pack("<4H", f[0], f[1], f[2], 7) for f in faces)
    group = b"knot_mat\0" + struct.pack("<H", len(faces)) + b"".join(struct.pack("<H", k) for k in range(len(faces)))
    fbody += chunk(0x4130, group)
    tbody = struct.pack("<H", len(uvs)) + b"".join(struct.pack("<2f", *t) for t in uvs)
    trimesh = chunk(0x4100, chunk(0x4110, vbody) + chunk(0x4140, tbody) + chunk(0x4120, fbody))
    obj = chunk(0x4000, b"knot\0" + trimesh)

    def color(rgb):
        return chunk(0x0011, bytes(rgb))
    mat = chunk(0xAFFF, chunk(0xA000, b"knot_mat\0") + chunk(0xA010, color((60, 60, 60))) +
                chunk(0xA020, color((200, 200, 210))) + chunk(0xA030, color((255, 255, 255))) +
                chunk(0xA040, chunk(0x0030, struct.pack("<H", 60))))
    editor = chunk(0x3D3D, chunk(0x3D3E, struct.pack("<I", 3)) + mat + obj)
    return chunk(0x4D4D, chunk(0x0002, struct.pack("<I", 3)) + editor)


# --- embedding -----------------------------------------------------------------------

def c_array(name, data):
    lines = ["extern const unsigned char %s[] = {" % name]
    for k in range(0, len(data), 20):
        lines.append("    " + ", ".join(str(b) for b in data[k:k + 20]) + ",")
    lines.append("};")
    lines.append("extern const size_t %sSize = %d;" % (name, len(data)))
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    media, embed_cpp = sys.argv[1], sys.argv[2]
    tex = os.path.join(media, "textures")
    os.makedirs(os.path.join(media, "models"), exist_ok=True)
    os.makedirs(os.path.join(tex, "space_skybox"), exist_ok=True)

    files = [
        ("fur_color.jpg", 512, fur_color),
        ("rock019.jpg", 256, rock(19, (170, 150, 130))),
        ("rock029.jpg", 256, rock(29, (140, 130, 120))),
        ("pwave.jpg", 256, pwave),
        ("hdr_dof_tex.jpg", 256, rock(41, (200, 200, 220))),
        ("ps_color1.jpg", 64, sprite),
        ("ps_color2.jpg", 256, checker_tint((90, 120, 160), 8)),
        ("ss_color1.jpg", 256, checker_tint((220, 200, 170), 6)),
        ("ss_color2.jpg", 256, rock(52, (200, 170, 120))),
        ("ss_color3.jpg", 256, checker_tint((150, 160, 150), 4)),
    ]
    for name, size, fn in files:
        write_jpeg(os.path.join(tex, name), size, size, picture(size, size, fn))
    for face, name in enumerate(["right", "left", "top", "bottom", "front", "back"]):
        size, rgb = space_face(face)
        write_jpeg(os.path.join(tex, "space_skybox", name + ".jpg"), size, size, rgb)
    with open(os.path.join(tex, "galileo_cross.hdr"), "wb") as f:
        f.write(rgbe_cross(64))
    with open(os.path.join(media, "models", "knot.3DS"), "wb") as f:
        f.write(knot_3ds())

    # The program's own pictures.
    embedded = [
        ("kQuarvelLogoJpeg", 128, logo),
        ("kFurBackgroundJpeg", 256, fur_background),
        ("kTorusColorJpeg", 512, torus_color),
        ("kVtfMapJpeg", 256, vtf_map),
    ]
    parts = ["// Generated by tools/make_nuvra_media.py: the pictures held in the program.",
             "#include <cstddef>", "namespace demo_pictures {"]
    with tempfile.TemporaryDirectory() as tmpdir:
        for name, size, fn in embedded:
            path = os.path.join(tmpdir, name + ".jpg")
            write_jpeg(path, size, size, picture(size, size, fn))
            with open(path, "rb") as f:
                parts.append(c_array(name, f.read()))
    parts.append("}  // namespace demo_pictures\n")
    os.makedirs(os.path.dirname(os.path.abspath(embed_cpp)), exist_ok=True)
    tmp = embed_cpp + ".tmp"
    with open(tmp, "w") as f:
        f.write("\n".join(parts))
    os.replace(tmp, embed_cpp)


if __name__ == "__main__":
    main()
