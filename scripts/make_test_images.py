#!/usr/bin/env python3
"""Writes the small image fixtures under tests/data/images with an encoder of its own (zlib and
struct only), so the image tests read files that our own writer did not make.

alpha_gradient.png: 64 x 64, 8-bit RGBA, not interlaced; pixel (x, y) is red 4x, green 4y,
blue 100 and alpha 5x for x < 48, 255 from x = 48 on. Rows alternate between filter 0 (none)
and filter 1 (sub) so that the reader's unfiltering is exercised.
"""
import os
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def alpha_gradient():
    w = h = 64
    raw = bytearray()
    for y in range(h):
        row = []
        for x in range(w):
            row += [4 * x, 4 * y, 100, 5 * x if x < 48 else 255]
        if y % 2 == 0:
            raw.append(0)
            raw += bytes(row)
        else:
            raw.append(1)
            raw += bytes((row[i] - (row[i - 4] if i >= 4 else 0)) & 0xFF for i in range(len(row)))
    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "images")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "alpha_gradient.png"), "wb") as f:
        f.write(alpha_gradient())


if __name__ == "__main__":
    main()
