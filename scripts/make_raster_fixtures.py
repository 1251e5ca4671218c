#!/usr/bin/env python3
"""Writes the image fixtures of the raster import tests under tests/data/raster, with an encoder
of its own (zlib and struct only), so the import reads files that neither our writer nor libpng
made. Each picture is defined by a formula that the tests repeat; change both together.

PNG (8-bit unless said):
  rgba.png        100 x 70 RGBA: r = 3x mod 256, g = 2y + 5, b = (x + y) mod 256,
                  a = (7x + 3y) mod 256
  palette.png     20 x 10, 8-bit palette of three colours, the third half transparent (tRNS):
                  index (x + y) mod 3; colours (255, 0, 0), (0, 128, 255), (10, 20, 30) alpha 128
  grey.png        16 x 8 grey: v = 16x + y
  grey2.png       9 x 3 grey, 2 bits: level (x + y) mod 4, shown as 85 x level
  grey_alpha.png  16 x 8 grey with alpha: v = 16x, a = 32y
  rgba16.png      8 x 4 RGBA, 16 bits: r = 8000x + 300y, g = 65535 - 8000x, b = 4000y,
                  a = 65535 - 9000y; read as the high byte of each
  interlaced.png  13 x 11 RGB, Adam7: r = 19x, g = 23y, b = 7(x + y)
BMP (rows padded to 4 bytes):
  bmp8.bmp        5 x 3, 8-bit palette, bottom-up: index (x + 2y) mod 4; palette (r, g, b):
                  (0, 0, 0), (255, 255, 255), (200, 100, 50), (1, 2, 3)
  bmp32.bmp       4 x 3, 32-bit, bottom-up: r = 60x, g = 80y, b = 10, fourth byte 0 (no alpha)
  bmp24_topdown.bmp  3 x 2, 24-bit, top-down (negative height): r = 100x, g = 120y, b = 77
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "raster")


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(w, h, depth, color_type, rows, extra=b"", interlace=0):
    """rows: list of h byte strings, each the packed samples of one row (no filter byte)."""
    if interlace:
        raw = rows  # already the filtered pass rows
    else:
        raw = b"".join(b"\0" + r for r in rows)
    header = struct.pack(">IIBBBBB", w, h, depth, color_type, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def pack_bits(values, depth):
    out, acc, n = bytearray(), 0, 0
    for v in values:
        acc = (acc << depth) | v
        n += depth
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def adam7(w, h, pixel):
    """The pass rows of an Adam7 picture, each with filter byte 0; pixel(x, y) gives its bytes."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    out = b""
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, w, dx))
        if not xs:
            continue
        for y in range(y0, h, dy):
            out += b"\0" + b"".join(pixel(x, y) for x in xs)
    return out


def rgba():
    rows = [bytes(v for x in range(100) for v in (3 * x % 256, 2 * y + 5, (x + y) % 256, (7 * x + 3 * y) % 256))
            for y in range(70)]
    return png(100, 70, 8, 6, rows)


def palette():
    plte = bytes([255, 0, 0, 0, 128, 255, 10, 20, 30])
    trns = bytes([255, 255, 128])
    rows = [bytes((x + y) % 3 for x in range(20)) for y in range(10)]
    return png(20, 10, 8, 3, rows, chunk(b"PLTE", plte) + chunk(b"tRNS", trns))


def grey():
    return png(16, 8, 8, 0, [bytes(16 * x + y for x in range(16)) for y in range(8)])


def grey2():
    return png(9, 3, 2, 0, [pack_bits([(x + y) % 4 for x in range(9)], 2) for y in range(3)])


def grey_alpha():
    return png(16, 8, 8, 4, [bytes(v for x in range(16) for v in (16 * x, 32 * y)) for y in range(8)])


def rgba16():
    def row(y):
        return b"".join(struct.pack(">HHHH", 8000 * x + 300 * y, 65535 - 8000 * x, 4000 * y, 65535 - 9000 * y)
                        for x in range(8))
    return png(8, 4, 16, 6, [row(y) for y in range(4)])


def interlaced():
    return png(13, 11, 8, 2, adam7(13, 11, lambda x, y: bytes((19 * x, 23 * y, 7 * (x + y)))), interlace=1)


def bmp(w, h, bits, rows, palette=b"", top_down=False):
    """rows: the pixel rows as stored, first stored row first; padded here."""
    stride = (w * bits + 31) // 32 * 4
    data = b"".join(r + b"\0" * (stride - len(r)) for r in rows)
    info = struct.pack("<IiiHHIIiiII", 40, w, -h if top_down else h, 1, bits, 0, len(data), 2835, 2835,
                       len(palette) // 4, 0)
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + palette + data


def bmp8():
    colours = [(0, 0, 0), (255, 255, 255), (200, 100, 50), (1, 2, 3)]
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
    rows = [bytes((x + 2 * y) % 4 for x in range(5)) for y in reversed(range(3))]  # bottom row first
    return bmp(5, 3, 8, rows, pal)


def bmp32():
    rows = [b"".join(bytes((10, 80 * y, 60 * x, 0)) for x in range(4)) for y in reversed(range(3))]
    return bmp(4, 3, 32, rows)


def bmp24_topdown():
    rows = [b"".join(bytes((77, 120 * y, 100 * x)) for x in range(3)) for y in range(2)]  # top row first
    return bmp(3, 2, 24, rows, top_down=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in [("rgba.png", rgba), ("palette.png", palette), ("grey.png", grey), ("grey2.png", grey2),
                       ("grey_alpha.png", grey_alpha), ("rgba16.png", rgba16), ("interlaced.png", interlaced),
                       ("bmp8.bmp", bmp8), ("bmp32.bmp", bmp32), ("bmp24_topdown.bmp", bmp24_topdown)]:
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
