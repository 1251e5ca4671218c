#!/usr/bin/env python3
"""Generates the application's icons (resources/icon/*.bmp) and canvas cursors
(resources/cursor/*.cur).

Every picture is drawn here from a few lines, rectangles and ellipses, so running the script again
gives the same bytes. Icons are 24-bit BMP files on a white background (the program tones the
white of some of them down to a panel grey); cursors are 32 x 32 cursor files with an alpha
channel and a hotspot where the tool acts. Run from anywhere: python3 scripts/make_app_resources.py
"""

import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GREY = (128, 128, 128)
BLUE = (40, 80, 200)
RED = (200, 40, 40)


class Canvas:
    def __init__(self, w, h, bg):
        self.w, self.h = w, h
        self.px = [[bg for _ in range(w)] for _ in range(h)]

    def dot(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / n
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c)

    def rect(self, x0, y0, x1, y1, c, fill=False):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if fill or x in (x0, x1) or y in (y0, y1):
                    self.dot(x, y, c)

    def ellipse(self, cx, cy, rx, ry, c, fill=False):
        for y in range(self.h):
            for x in range(self.w):
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                if d <= 1.0 and (fill or d >= (1 - 1.0 / min(rx, ry)) ** 2):
                    self.dot(x, y, c)

    def arc(self, cx, cy, r, a0, a1, c):
        steps = int(abs(a1 - a0) * r) + 2
        for i in range(steps + 1):
            a = math.radians(a0 + (a1 - a0) * i / steps)
            self.dot(cx + r * math.cos(a), cy - r * math.sin(a), c)

    def poly(self, pts, c):
        for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
            self.line(x0, y0, x1, y1, c)

    def curve(self, p0, p1, p2, p3, c):
        for i in range(41):
            t = i / 40
            u = 1 - t
            x = u**3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t**3 * p3[0]
            y = u**3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t**3 * p3[1]
            self.dot(x, y, c)


def write_bmp(path, cv):
    stride = (cv.w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(cv.px):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        data += line + bytes(stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, cv.w, cv.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_cur(path, cv, hotspot):
    """cv pixels are colours or None (transparent)."""
    w, h = cv.w, cv.h
    xor = bytearray()
    mask = bytearray()
    mask_stride = ((w + 31) // 32) * 4
    for row in reversed(cv.px):
        bits = bytearray(mask_stride)
        for x, c in enumerate(row):
            if c is None:
                xor += bytes((0, 0, 0, 0))
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                xor += bytes((c[2], c[1], c[0], 255))
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    head = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", w, h, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(head + entry + image)


# Small glyphs, drawn on any canvas at an offset and scale so icons and cursors share them.
def g_brush(c, o=0, k=1.0, col=BLACK):
    c.line(o + 3 * k, o + 12 * k, o + 11 * k, o + 4 * k, col)
    c.line(o + 4 * k, o + 12 * k, o + 12 * k, o + 4 * k, col)
    c.ellipse(o + 3 * k, o + 12 * k, 1.6 * k, 1.6 * k, col, True)


def g_eraser(c, o=0, k=1.0, col=BLACK):
    c.poly([(o + 2 * k, o + 10 * k), (o + 8 * k, o + 4 * k), (o + 13 * k, o + 8 * k), (o + 7 * k, o + 14 * k)], col)
    c.line(o + 5 * k, o + 7 * k, o + 10 * k, o + 12 * k, col)


def g_hand(c, o=0, k=1.0, col=BLACK):
    c.rect(int(o + 4 * k), int(o + 7 * k), int(o + 11 * k), int(o + 13 * k), col)
    for i in range(4):
        x = o + (4 + 2 * i) * k
        c.line(x, o + 7 * k, x, o + (2 + (i % 2)) * k, col)
    c.line(o + 4 * k, o + 9 * k, o + 2 * k, o + 6 * k, col)


def g_zoom(c, o=0, k=1.0, col=BLACK):
    c.ellipse(o + 6 * k, o + 6 * k, 4 * k, 4 * k, col)
    c.line(o + 9 * k, o + 9 * k, o + 13 * k, o + 13 * k, col)
    c.line(o + 10 * k, o + 9 * k, o + 14 * k, o + 13 * k, col)


def g_rotate(c, o=0, k=1.0, col=BLACK):
    c.arc(o + 8 * k, o + 8 * k, 5 * k, 30, 300, col)
    c.line(o + 12 * k, o + 5 * k, o + 13 * k, o + 1 * k, col)
    c.line(o + 12 * k, o + 5 * k, o + 9 * k, o + 3 * k, col)


def g_move(c, o=0, k=1.0, col=BLACK):
    m = o + 8 * k
    c.line(m, o + 1 * k, m, o + 15 * k, col)
    c.line(o + 1 * k, m, o + 15 * k, m, col)
    for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
        tx, ty = m + dx * 7 * k, m + dy * 7 * k
        c.line(tx, ty, tx - dx * 2 * k + dy * 2 * k, ty - dy * 2 * k + dx * 2 * k, col)
        c.line(tx, ty, tx - dx * 2 * k - dy * 2 * k, ty - dy * 2 * k - dx * 2 * k, col)


def g_spuit(c, o=0, k=1.0, col=BLACK):
    c.line(o + 2 * k, o + 14 * k, o + 10 * k, o + 6 * k, col)
    c.line(o + 3 * k, o + 14 * k, o + 11 * k, o + 6 * k, col)
    c.ellipse(o + 12 * k, o + 4 * k, 2.5 * k, 2.5 * k, col, True)


def g_bucket(c, o=0, k=1.0, col=BLACK):
    c.poly([(o + 3 * k, o + 7 * k), (o + 8 * k, o + 2 * k), (o + 13 * k, o + 7 * k), (o + 8 * k, o + 12 * k)], col)
    c.line(o + 13 * k, o + 8 * k, o + 14 * k, o + 13 * k, BLUE)


def g_wand(c, o=0, k=1.0, col=BLACK):
    c.line(o + 2 * k, o + 14 * k, o + 10 * k, o + 6 * k, col)
    for dx, dy in ((0, -3), (3, 0), (2, -2), (-2, -2), (2, 2)):
        c.line(o + 12 * k, o + 4 * k, o + (12 + dx) * k, o + (4 + dy) * k, col)


def g_lasso(c, o=0, k=1.0, col=BLACK):
    c.ellipse(o + 8 * k, o + 6 * k, 6 * k, 4 * k, col)
    c.curve((o + 4 * k, o + 9 * k), (o + 3 * k, o + 12 * k), (o + 6 * k, o + 13 * k), (o + 5 * k, o + 15 * k), col)


def g_sel(c, o=0, k=1.0, col=BLACK):
    for i in range(0, int(12 * k), 2):
        c.dot(o + 2 * k + i, o + 2 * k, col)
        c.dot(o + 2 * k + i, o + 13 * k, col)
        c.dot(o + 2 * k, o + 2 * k + i, col)
        c.dot(o + 13 * k, o + 2 * k + i, col)


def plus(c, x, y, col=BLACK):
    c.line(x - 2, y, x + 2, y, col)
    c.line(x, y - 2, x, y + 2, col)


def minus(c, x, y, col=BLACK):
    c.line(x - 2, y, x + 2, y, col)


def icon(draw, size=16):
    c = Canvas(size, size, WHITE)
    draw(c)
    return c


ICONS = {
    # Panel icons the application keeps by id.
    "layer_visible0": lambda c: c.line(3, 8, 12, 8, GREY),
    "layer_visible1": lambda c: (c.ellipse(7.5, 8, 6, 3.5, BLACK), c.ellipse(7.5, 8, 1.8, 1.8, BLACK, True)),
    "popup_menu": lambda c: [c.line(4 + i, 6 + i, 11 - i, 6 + i, BLACK) for i in range(4)],
    "tool_panel_visible0": lambda c: [c.line(6 + i, 4 + i, 6 + i, 11 - i, BLACK) for i in range(4)],
    "tool_panel_visible1": lambda c: [c.line(9 - i, 4 + i, 9 - i, 11 - i, BLACK) for i in range(4)],
    "folder_open": lambda c: (c.poly([(1, 4), (6, 4), (7, 5), (13, 5), (13, 7)], BLACK),
                              c.poly([(1, 4), (1, 13), (12, 13), (15, 7), (4, 7), (1, 13)], BLACK)),
    "folder_close": lambda c: (c.poly([(1, 4), (6, 4), (7, 5), (14, 5), (14, 13), (1, 13)], BLACK),
                               c.line(1, 7, 14, 7, BLACK)),
    # Tool box buttons.
    "brush": g_brush,
    "erase": g_eraser,
    "sel_brush": lambda c: (g_brush(c), g_sel(c, 0, 1.0, BLUE)),
    "sel_erase": lambda c: (g_eraser(c), g_sel(c, 0, 1.0, BLUE)),
    "spuit": g_spuit,
    "bucket": g_bucket,
    "magic_wand": g_wand,
    "lasso": g_lasso,
    "hand": g_hand,
    "zoom": g_zoom,
    "rotate": g_rotate,
    "move": g_move,
    "gradation": lambda c: [c.line(2 + i, 3, 2 + i, 12, (i * 20, i * 20, i * 20)) for i in range(12)],
    "grad_circle": lambda c: [c.ellipse(7.5, 7.5, r, r, (r * 40, r * 40, r * 40)) for r in range(1, 7)],
    # Brush sub-modes.
    "freehand": lambda c: c.curve((2, 12), (5, 2), (9, 14), (13, 3), BLACK),
    "line1": lambda c: c.line(2, 13, 13, 2, BLACK),
    "line2": lambda c: (c.line(2, 13, 6, 4, BLACK), c.line(6, 4, 10, 10, BLACK), c.line(10, 10, 13, 2, BLACK)),
    "curve": lambda c: c.curve((2, 13), (2, 2), (13, 13), (13, 2), BLACK),
    "circle": lambda c: c.ellipse(7.5, 7.5, 6, 5, BLACK),
    "rect": lambda c: c.rect(2, 3, 13, 12, BLACK),
    # Shape and lasso sub-modes: outline for selecting, solid for filling.
    "circle_sel": lambda c: c.ellipse(7.5, 7.5, 6, 5, BLUE),
    "circle_fill": lambda c: c.ellipse(7.5, 7.5, 6, 5, BLACK, True),
    "rect_sel": lambda c: c.rect(2, 3, 13, 12, BLUE),
    "rect_fill": lambda c: c.rect(2, 3, 13, 12, BLACK, True),
    "curve_sel": lambda c: c.curve((2, 13), (2, 0), (13, 15), (13, 2), BLUE),
    "curve_fill": lambda c: (c.curve((2, 13), (2, 0), (13, 15), (13, 2), BLACK), c.line(2, 13, 13, 2, BLACK)),
    "poly_sel": lambda c: c.poly([(2, 12), (7, 2), (13, 7), (10, 13)], BLUE),
    "poly_fill": lambda c: [c.line(2 + i * 0.5, 12 - i, 13 - i * 0.3, 7 + i * 0.6, BLACK) for i in range(10)],
    "trace_sel": lambda c: (c.curve((2, 12), (4, 1), (12, 1), (13, 12), BLUE), c.line(2, 12, 13, 12, BLUE)),
    "trace_fill": lambda c: [c.curve((2, 12), (4, 1 + i), (12, 1 + i), (13, 12), BLACK) for i in range(0, 10, 2)],
    "lasso_fill": lambda c: (g_lasso(c), c.ellipse(8, 6, 3, 2, BLACK, True)),
    "lasso_select": lambda c: g_lasso(c, 0, 1.0, BLUE),
    # Layer panel buttons.
    "new_layer": lambda c: (c.rect(2, 4, 11, 13, BLACK), plus(c, 12, 4, RED)),
    "new_folder": lambda c: (c.poly([(1, 5), (5, 5), (6, 6), (12, 6), (12, 13), (1, 13)], BLACK), plus(c, 12, 3, RED)),
    "del_layer": lambda c: (c.rect(2, 4, 11, 13, BLACK), c.line(4, 6, 9, 11, RED), c.line(9, 6, 4, 11, RED)),
    # Navigator buttons.
    "zoomin_s": lambda c: (g_zoom(c), plus(c, 6, 6)),
    "zoomout_s": lambda c: (g_zoom(c), minus(c, 6, 6)),
    "scale1": lambda c: (c.line(5, 3, 5, 12, BLACK), c.line(4, 4, 5, 3, BLACK), c.line(10, 3, 10, 12, BLACK),
                         c.line(9, 4, 10, 3, BLACK)),
    "rotate_ccw": lambda c: (c.arc(8, 8, 5, 90, 360, BLACK), c.line(8, 3, 10, 1, BLACK), c.line(8, 3, 10, 5, BLACK)),
    "rotate_cw": lambda c: (c.arc(8, 8, 5, -180, 90, BLACK), c.line(8, 3, 6, 1, BLACK), c.line(8, 3, 6, 5, BLACK)),
    "rotate_reset": lambda c: (c.arc(8, 8, 5, 0, 360, BLACK), c.line(8, 8, 8, 3, BLACK)),
}

# Built-in pictures the tool options load by resource name: the same glyphs under those names.
ALIASES = {
    "circle_icon": "circle", "rect_icon": "rect", "curve_icon": "curve", "bezier_icon": "curve",
    "trace_bezier_icon": "trace_sel", "circle_sel_icon": "circle_sel", "circle_fill_icon": "circle_fill",
    "rect_sel_icon": "rect_sel", "rect_fill_icon": "rect_fill", "curve_sel_icon": "curve_sel",
    "curve_fill_icon": "curve_fill", "poly_sel_icon": "poly_sel", "poly_fill_icon": "poly_fill",
    "trace_sel_icon": "trace_sel", "trace_fill_icon": "trace_fill", "lasso_fill_icon": "lasso_fill",
    "lasso_select_icon": "lasso_select", "grad_linear_icon": "gradation", "grad_circle_icon": "grad_circle",
}


# The tool panel's compact buttons (18 x 18) take 14 x 14 copies of the tool glyphs from icon/small/.
SMALL = ["lasso", "rect_sel", "hand", "zoom", "rotate", "move", "magic_wand", "bucket", "sel_brush", "sel_erase",
         "brush", "erase", "spuit", "gradation"]


def small_icon(draw, size=14):
    big = icon(draw)
    c = Canvas(size, size, WHITE)
    for y in range(size):
        for x in range(size):
            c.px[y][x] = big.px[y * big.h // size][x * big.w // size]
    return c


# The tool box's normal buttons (25 x 25) take 20 x 20 glyphs from icon/normal/, drawn at 1.25
# times the icon scale rather than stretched.
NORMAL_K = 1.25
NORMAL = {
    "brush": lambda c: g_brush(c, 0, NORMAL_K),
    "erase": lambda c: g_eraser(c, 0, NORMAL_K),
    "sel_brush": lambda c: (g_brush(c, 0, NORMAL_K), g_sel(c, 0, NORMAL_K, BLUE)),
    "sel_erase": lambda c: (g_eraser(c, 0, NORMAL_K), g_sel(c, 0, NORMAL_K, BLUE)),
    "spuit": lambda c: g_spuit(c, 0, NORMAL_K),
    "bucket": lambda c: g_bucket(c, 0, NORMAL_K),
    "magic_wand": lambda c: g_wand(c, 0, NORMAL_K),
    "lasso": lambda c: g_lasso(c, 0, NORMAL_K),
    "rect_sel": lambda c: c.rect(2, 3, 17, 16, BLUE),
    "gradation": lambda c: [c.line(2 + i, 3, 2 + i, 16, (i * 16, i * 16, i * 16)) for i in range(16)],
    "hand": lambda c: g_hand(c, 0, NORMAL_K),
    "zoom": lambda c: g_zoom(c, 0, NORMAL_K),
    "rotate": lambda c: g_rotate(c, 0, NORMAL_K),
    "move": lambda c: g_move(c, 0, NORMAL_K),
}


def cursor(draw, hotspot, mark=None):
    """A glyph at twice the icon scale, outlined in white so it shows on dark paint too."""
    c = Canvas(32, 32, None)
    draw(c, 0, 2.0, BLACK)
    out = Canvas(32, 32, None)
    for y in range(32):
        for x in range(32):
            if c.px[y][x] is not None:
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        out.dot(x + dx, y + dy, WHITE)
    for y in range(32):
        for x in range(32):
            if c.px[y][x] is not None:
                out.px[y][x] = c.px[y][x]
    if mark:
        mark(out)
    return out, hotspot


def sign(kind, fill):
    def draw(c):
        c.rect(22, 22, 30, 30, WHITE, True)
        if fill:
            c.rect(22, 22, 30, 30, GREY)
        if kind == "+":
            c.line(23, 26, 29, 26, BLACK)
            c.line(26, 23, 26, 29, BLACK)
        else:
            c.line(23, 26, 29, 26, BLACK)
    return draw


CURSORS = {
    "zoom": cursor(g_zoom, (12, 12)),
    "rotate": cursor(g_rotate, (16, 16)),
    "hand": cursor(g_hand, (16, 16)),
    "brush": cursor(g_brush, (6, 24)),
    "erase": cursor(g_eraser, (4, 20)),
    "brush_lm": cursor(lambda c, o, k, col: (g_brush(c, o, k, col), g_sel(c, 16, 1.0, BLUE)), (6, 24)),
    "erase_lm": cursor(lambda c, o, k, col: (g_eraser(c, o, k, col), g_sel(c, 16, 1.0, BLUE)), (4, 20)),
    "selbrush": cursor(lambda c, o, k, col: g_brush(c, o, k, BLUE), (6, 24)),
    "selerase": cursor(lambda c, o, k, col: g_eraser(c, o, k, BLUE), (4, 20)),
    "move": cursor(g_move, (16, 16)),
    "spuit": cursor(g_spuit, (4, 28)),
    "bucket": cursor(g_bucket, (28, 26)),
    "mwand": cursor(g_wand, (24, 8)),
    "lasso_plus": cursor(g_lasso, (10, 30), sign("+", False)),
    "lasso_minus": cursor(g_lasso, (10, 30), sign("-", False)),
    "lasso_fill_plus": cursor(g_lasso, (10, 30), sign("+", True)),
    "lasso_fill_minus": cursor(g_lasso, (10, 30), sign("-", True)),
    "sel": cursor(lambda c, o, k, col: (c.line(16, 2, 16, 30, col), c.line(2, 16, 30, 16, col)), (16, 16)),
    "sel_minus": cursor(lambda c, o, k, col: (c.line(16, 2, 16, 30, col), c.line(2, 16, 30, 16, col)), (16, 16),
                        sign("-", False)),
}


def main():
    icon_dir = os.path.join(ROOT, "icon")
    cursor_dir = os.path.join(ROOT, "cursor")
    os.makedirs(icon_dir, exist_ok=True)
    os.makedirs(cursor_dir, exist_ok=True)
    for name, draw in ICONS.items():
        write_bmp(os.path.join(icon_dir, name + ".bmp"), icon(draw))
    for name, target in ALIASES.items():
        write_bmp(os.path.join(icon_dir, name + ".bmp"), icon(ICONS[target]))
    small_dir = os.path.join(icon_dir, "small")
    os.makedirs(small_dir, exist_ok=True)
    for name in SMALL:
        write_bmp(os.path.join(small_dir, name + ".bmp"), small_icon(ICONS[name]))
    normal_dir = os.path.join(icon_dir, "normal")
    os.makedirs(normal_dir, exist_ok=True)
    for name, draw in NORMAL.items():
        write_bmp(os.path.join(normal_dir, name + ".bmp"), icon(draw, 20))
    for name, (cv, hotspot) in CURSORS.items():
        write_cur(os.path.join(cursor_dir, name + ".cur"), cv, hotspot)
    for name in ("lasso_plus", "lasso_minus", "lasso_fill_plus", "lasso_fill_minus"):
        cv, hotspot = CURSORS[name]
        write_cur(os.path.join(cursor_dir, name + "_cursor.cur"), cv, hotspot)


if __name__ == "__main__":
    main()
