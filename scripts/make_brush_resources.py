#!/usr/bin/env python3
"""Generates the shipped brush tips, paper textures and the sample brush set under resources/.

Everything here is made from scratch by formulas and a fixed-seed random generator, so running the
script again gives the same bytes. Tips are grey images where black ink is full coverage (the
program reads 255 minus the pixel value); textures are tileable grey images whose sides are powers
of two. Run from anywhere: python3 scripts/make_brush_resources.py
"""

import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


class Rng:
    """xorshift32: small, fast and the same on every machine."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s

    def uniform(self):
        return self.next() / 4294967296.0


def write_png(path, w, h, pixels):
    """pixels: list of rows of 0..255 grey values."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        raw.extend(bytes(max(0, min(255, int(v))) for v in row))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def clamp01(x):
    return 0.0 if x < 0 else 1.0 if x > 1 else x


def tip(path, side, coverage):
    """coverage(x, y) in 0..1 with x, y in -1..1 across the tip; stored as 255 - 255 * coverage."""
    rows = []
    for j in range(side):
        y = (j + 0.5) / side * 2 - 1
        rows.append([255 - round(255 * clamp01(coverage((i + 0.5) / side * 2 - 1, y))) for i in range(side)])
    write_png(path, side, side, rows)


def disc_aa(x, y, radius, px):
    """Coverage of a disc of the given radius at a point, with one pixel (px wide) of smoothing."""
    return clamp01((radius - math.hypot(x, y)) / px + 0.5)


class PeriodicNoise:
    """Value noise on a grid that wraps, so images tile without seams."""

    def __init__(self, seed, cells):
        rng = Rng(seed)
        self.cells = cells
        self.v = [[rng.uniform() for _ in range(cells)] for _ in range(cells)]

    def at(self, u, v):
        """u, v in 0..1 (wrapping)."""
        n = self.cells
        x, y = u * n, v * n
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = self.v[y0 % n][x0 % n]
        b = self.v[y0 % n][(x0 + 1) % n]
        c = self.v[(y0 + 1) % n][x0 % n]
        d = self.v[(y0 + 1) % n][(x0 + 1) % n]
        return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy


def fractal(seed, octaves, base):
    layers = [PeriodicNoise(seed + k * 7919, base << k) for k in range(octaves)]

    def f(u, v):
        total, weight, w = 0.0, 0.0, 1.0
        for layer in layers:
            total += layer.at(u, v) * w
            weight += w
            w *= 0.5
        return total / weight

    return f


def texture(path, side, value):
    """value(u, v) in 0..1 with u, v in 0..1; 1 is white (paper that takes full paint)."""
    rows = [[round(255 * clamp01(value(i / side, j / side))) for i in range(side)] for j in range(side)]
    write_png(path, side, side, rows)


def make_tips():
    folder = os.path.join(ROOT, "brush_bitmap")
    side = 400
    px = 2.0 / side

    # The first tip by name, which every tool brush starts with: a soft round falling smoothly to
    # nothing at its edge.
    tip(os.path.join(folder, "soft_round.png"), side, lambda x, y: (1 - min(1.0, x * x + y * y)) ** 2)
    tip(os.path.join(folder, "solid_round.png"), side, lambda x, y: disc_aa(x, y, 1 - 2 * px, px))
    # The round of the tint-brush sample: solid, with a narrow soft rim.
    tip(os.path.join(folder, "円2.png"), side, lambda x, y: clamp01((1 - math.hypot(x, y)) / 0.12))

    textured = os.path.join(folder, "textured")
    small = 256
    spx = 2.0 / small

    grain = fractal(11, 3, 32)
    tip(os.path.join(textured, "chalk.png"), small,
        lambda x, y: disc_aa(x, y, 0.95, spx) * clamp01((grain((x + 1) / 2, (y + 1) / 2) - 0.35) * 3.5))

    pores = fractal(23, 3, 16)
    tip(os.path.join(textured, "sponge.png"), small,
        lambda x, y: clamp01((0.9 - math.hypot(x, y)) * 6) * clamp01((pores((x + 1) / 2, (y + 1) / 2) - 0.45) * 6))

    # A flat brush: a row of bristle tracks of uneven strength, thinning towards both ends.
    rng = Rng(31)
    bristles = [(rng.uniform() * 1.8 - 0.9, 0.02 + rng.uniform() * 0.03, 0.5 + rng.uniform() * 0.5) for _ in range(26)]

    def bristle(x, y):
        if abs(y) > 0.35:
            return 0.0
        fade = clamp01((0.35 - abs(y)) / 0.08)
        best = 0.0
        for bx, width, strength in bristles:
            best = max(best, strength * clamp01((width - abs(x - bx)) / spx + 0.5))
        return best * fade * clamp01((0.97 - abs(x)) / 0.1)

    tip(os.path.join(textured, "bristle.png"), small, bristle)

    lead = fractal(47, 2, 64)
    tip(os.path.join(textured, "pencil.png"), small,
        lambda x, y: disc_aa(x, y, 0.9, spx) * (0.55 + 0.45 * lead((x + 1) / 2, (y + 1) / 2)))


def make_textures():
    folder = os.path.join(ROOT, "texture")
    paper = fractal(101, 4, 16)
    texture(os.path.join(folder, "paper.png"), 256, lambda u, v: 0.55 + 0.6 * paper(u, v))

    rough = fractal(211, 3, 4)
    texture(os.path.join(folder, "rough.png"), 256, lambda u, v: 0.25 + 0.9 * rough(u, v))

    # Canvas: two sets of threads over and under each other, sixteen of each across the tile.
    threads = 16
    fibre = fractal(307, 2, 32)

    def canvas(u, v):
        a = math.sin(math.pi * u * threads * 2) ** 2
        b = math.sin(math.pi * v * threads * 2) ** 2
        over = (int(u * threads * 2) + int(v * threads * 2)) % 2
        ridge = a if over else b
        return 0.45 + 0.45 * ridge + 0.15 * (fibre(u, v) - 0.5)

    texture(os.path.join(folder, "canvas.png"), 256, canvas)

    def dots(u, v):
        cu, cv = (u * 8) % 1 - 0.5, (v * 8) % 1 - 0.5
        return clamp01((math.hypot(cu, cv) - 0.3) * 128 / 8 + 0.5)

    texture(os.path.join(folder, "screen", "dots.png"), 128, dots)


# The sample set: one sensible brush per brush type and a few common variants. Only settings that
# differ from a new brush are written; every other key keeps the program's default.
SAMPLES = [
    # (name, type, size, settings by id, blend name, mix mode, pressure bits, tip (file, folder),
    #  texture (file, folder))
    ("pen", 1, 4, {2: 256, 3: 12}, "通常", 1, 1, ("solid_round", "/"), None),
    ("pencil", 1, 3, {2: 200, 6: 160}, "通常", 1, 3, ("pencil", "textured"), ("paper", "/")),
    ("soft brush", 1, 40, {2: 64}, "通常", 1, 2, ("soft_round", "/"), None),
    ("watercolour", 1, 30, {2: 128, 4: 128, 5: 64, 6: 96, 13: 96, 14: 192}, "通常", 2, 3,
     ("soft_round", "/"), ("paper", "/")),
    ("blender", 1, 25, {2: 200, 4: 200, 5: 0}, "通常", 5, 2, ("soft_round", "/"), None),
    ("chalk", 1, 20, {2: 220, 6: 200, 25: 3, 27: 360}, "通常", 1, 1, ("chalk", "textured"), ("canvas", "/")),
    ("marker", 1, 12, {2: 180, 48: 180}, "乗算", 1, 0, ("solid_round", "/"), None),
    ("flat bristle", 1, 24, {2: 200, 25: 1}, "通常", 1, 3, ("bristle", "textured"), None),
    ("sponge", 1, 45, {2: 160, 3: 60, 25: 3, 27: 360, 24: 4}, "通常", 1, 2, ("sponge", "textured"), None),
    ("outline", 1, 10, {2: 256, 37: 4, 38: 140}, "境界", 1, 1, ("solid_round", "/"), None),
    ("letters", 4, 40, {2: 256, 3: 256}, "通常", 1, 0, ("solid_round", "/"), None),
    ("particles p1", 10, 20, {2: 160}, "通常", 1, 3, ("soft_round", "/"), None),
    ("particles p2", 11, 20, {2: 160}, "通常", 1, 3, ("soft_round", "/"), None),
    ("particles p3", 12, 20, {2: 160}, "通常", 1, 3, ("soft_round", "/"), None),
    ("airbrush", 51, 60, {2: 48}, "通常", 1, 2, ("soft_round", "/"), None),
    ("broken edge t1", 201, 16, {2: 220}, "通常", 1, 3, ("solid_round", "/"), None),
    ("flat nib t4", 204, 18, {2: 220}, "通常", 1, 1, ("solid_round", "/"), None),
    ("eraser", 1, 20, {2: 256}, "消去", 1, 0, ("soft_round", "/"), None),
]

DOUBLE_IDS = {3, 24, 26, 27, 28, 29, 31, 32, 35, 36, 37}


def number(id_, value):
    if id_ in DOUBLE_IDS:
        text = repr(float(value))
        return text[:-2] if text.endswith(".0") else text
    return str(int(value))


def make_sample_set():
    lines = {"name": "sample"}
    for i, (name, kind, size, settings, blend, mix, prs, tip_ref, tex_ref) in enumerate(SAMPLES):
        p = "brush[%d]" % i
        lines[p + ".n100"] = name
        lines[p + ".n22"] = str(kind)
        lines[p + ".n1"] = number(1, size)
        lines[p + ".n8"] = blend
        lines[p + ".n15"] = str(mix)
        lines[p + ".n10"] = str(prs)
        for id_, value in settings.items():
            lines[p + ".n%d" % id_] = number(id_, value)
        lines[p + ".bitmap_file"], lines[p + ".bitmap_folder"] = tip_ref if tip_ref else ("", "")
        lines[p + ".texture_file"], lines[p + ".texture_folder"] = tex_ref if tex_ref else ("", "")
    path = os.path.join(ROOT, "config", "samplebs00.cfg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # Sorted bytewise as the program writes its settings files, CR LF after each line.
    body = "".join("%s=%s\r\n" % (k, lines[k]) for k in sorted(lines, key=lambda k: k.encode("utf-8")))
    with open(path, "wb") as f:
        f.write(body.encode("utf-8"))


def main():
    make_tips()
    make_textures()
    make_sample_set()


if __name__ == "__main__":
    main()
