#!/usr/bin/env python3
"""Writes the hostile files that the fuzz targets replay (scripts/fuzz.sh): PNG files whose one
ancillary chunk claims the largest length a PNG allows and that end a few bytes later, and a
40-byte PSD whose header claims 30000 x 30000 RGB. Each must be refused at once and cheaply."""
import os
import struct
import zlib

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "regressions")


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write(target, name, data):
    folder = os.path.join(root, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
for kind in (b"tEXt", b"zTXt", b"iTXt", b"sPLT", b"pCAL", b"sCAL"):
    data = png + struct.pack(">I", 0x7FFFFFFF) + kind + bytes(12)
    for target in ("image", "raster_import"):
        write(target, "huge_%s_chunk.png" % kind.decode(), data)

psd = b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, 30000, 30000, 8, 3) + bytes(14)
assert len(psd) == 40
write("psd", "claims_30000x30000_in_40_bytes.psd", psd)
