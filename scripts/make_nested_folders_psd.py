#!/usr/bin/env python3
"""Writes tests/data/psd/nested_folders.psd: a 4 x 4 RGB picture with ten folders nested one in
another around one 2 x 2 pixel layer. The dividers of the folders from the fourth level in (and of
their end markers) carry the key "lsdk", as files from other programs do for deep nesting; the
outer three carry "lsct"."""
import os
import struct
import sys

DEPTH = 10
FIRST_LSDK = 4  # nesting level (1 = outermost) from which dividers are "lsdk"


def pascal4(name):
    data = bytes([len(name)]) + name
    return data + b"\0" * (-len(data) % 4)


def record(name, rect, channel_lengths, divider=None):
    top, left, bottom, right = rect
    out = struct.pack(">iiiiH", top, left, bottom, right, len(channel_lengths))
    for cid, length in channel_lengths:
        out += struct.pack(">hI", cid, length)
    out += b"8BIMnorm" + bytes([255, 0, 0, 0])
    extra = struct.pack(">II", 0, 0) + pascal4(name)
    if divider:
        key, kind = divider
        extra += b"8BIM" + key + struct.pack(">II", 4, kind)
    return out + struct.pack(">I", len(extra)) + extra


def main(path):
    records, data = [], []
    empty = [(c, 2) for c in (-1, 0, 1, 2)]
    # Bottom first: the end markers from the outermost folder in, the pixel layer, then the
    # folders from the innermost out.
    for level in range(1, DEPTH + 1):
        key = b"lsdk" if level >= FIRST_LSDK else b"lsct"
        records.append(record(b"</Layer group>", (0, 0, 0, 0), empty, (key, 3)))
        data.append(b"\0\0" * 4)
    planes = {-1: b"\xff" * 4, 0: b"\x10" * 4, 1: b"\x20" * 4, 2: b"\x30" * 4}
    records.append(record(b"inner", (1, 1, 3, 3), [(c, 2 + 4) for c in (-1, 0, 1, 2)]))
    data.append(b"".join(b"\0\0" + planes[c] for c in (-1, 0, 1, 2)))
    for level in range(DEPTH, 0, -1):
        key = b"lsdk" if level >= FIRST_LSDK else b"lsct"
        records.append(record(b"folder %d" % level, (0, 0, 0, 0), empty, (key, 1)))
        data.append(b"\0\0" * 4)
    info = struct.pack(">h", len(records)) + b"".join(records) + b"".join(data)
    if len(info) % 2:
        info += b"\0"
    layer_and_mask = struct.pack(">I", len(info)) + info + struct.pack(">I", 0)
    header = b"8BPS" + struct.pack(">H", 1) + b"\0" * 6 + struct.pack(">HIIHH", 3, 4, 4, 8, 3)
    # The merged image: RLE, each row of four zeros one repeat packet.
    merged = struct.pack(">H", 1) + struct.pack(">H", 2) * 12 + b"\xfd\x00" * 12
    with open(path, "wb") as f:
        f.write(header + struct.pack(">I", 0) + struct.pack(">I", 0))
        f.write(struct.pack(">I", len(layer_and_mask)) + layer_and_mask + merged)


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "tests", "data", "psd", "nested_folders.psd"))
