#pragma once
// The pixel rules of the platform's drawing, on raw pixel memory: end-exclusive rectangles and
// lines, no anti-aliasing, binary raster operations, shapes filled by the pixel-centre rule
// (a pixel belongs to a shape when its centre lies inside), nearest-neighbour stretching. The
// memory may run bottom-up (a DIB) or top-down (an image of the window system); a surface
// hides the difference behind the address of its top line and a signed pitch.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gui/win_types.h"

struct c_surface {
  unsigned char* top = nullptr;  // first byte of the top line
  std::ptrdiff_t pitch = 0;      // bytes from a line to the one below it (negative: bottom-up)
  int width = 0;
  int height = 0;
  int bytes_per_pixel = 4;       // 4: blue, green, red, fourth byte; 3: blue, green, red
  uint8_t fourth = 0xFF;         // written to the fourth byte (window images need it opaque)

  bool empty() const { return !top || width <= 0 || height <= 0; }
  unsigned char* at(int x, int y) const {
    return top + pitch * y + static_cast<std::ptrdiff_t>(x) * bytes_per_pixel;
  }
};

// Binary raster operations (the platform's R2_* codes).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Where drawing lands: a surface, the clip rectangle inside it (surface coordinates) and the
// offset added to every coordinate (a windowless control draws on its parent at its place).
struct c_raster {
  c_surface s;
  TRect clip;
  int ox = 0;
  int oy = 0;
};

// A run of pixels [x0, x1) on one line.
struct c_span {
  int x0 = 0;
  int x1 = 0;
  bool empty() const { return x1 <= x0; }
};

// The line spans of a shape inside its box: spans[j] is line top + j.
struct c_shape_spans {
  int top = 0;
  std::vector<c_span> spans;
};

namespace raster {

// The clip rectangle limited to the surface.
TRect bounds(const c_raster& r);

void fill_rect(const c_raster& r, const TRect& rect, COLORREF c, int rop = R2_COPYPEN);
void span(const c_raster& r, int y, int x0, int x1, COLORREF c, int rop = R2_COPYPEN);
void set_pixel(const c_raster& r, int x, int y, COLORREF c, int rop = R2_COPYPEN);
// The pixel's colour, or CLR_INVALID (0xFFFFFFFF) outside the clip.
COLORREF get_pixel(const c_raster& r, int x, int y);

// Dash patterns of one-pixel pens, in pixels on and off; empty for a solid pen.
struct c_dash {
  const uint8_t* runs = nullptr;
  int count = 0;
};
c_dash dash_of_style(int pen_style);

// A one-pixel line from (x0, y0) towards (x1, y1); the end pixel is left out, as the platform
// does, so a chain of lines draws each joint once.
void line(const c_raster& r, int x0, int y0, int x1, int y1, COLORREF c, int rop = R2_COPYPEN,
          c_dash dash = {});

// Shapes in the box [l, r) x [t, b): the spans of the pixels whose centres lie inside.
c_shape_spans ellipse_spans(int l, int t, int r, int b);
// A rectangle with corners rounded by quarters of an ellipse of ew x eh pixels.
c_shape_spans round_rect_spans(int l, int t, int r, int b, int ew, int eh);
// Fills a shape: its outline (the pixels of a span that do not have an inside neighbour on all
// four sides) with the pen colour, its inside with the brush; either may be left out.
void draw_shape(const c_raster& r, const c_shape_spans& shape, const COLORREF* pen, const COLORREF* brush,
                int rop = R2_COPYPEN);

// The pixels whose centres lie inside the polygon, alternate (even-odd) rule.
void fill_polygon(const c_raster& r, const POINT* pts, int n, COLORREF c, int rop = R2_COPYPEN);

// Copies src (rectangle sx, sy, sw, sh; lines counted from the top) onto the rectangle dx, dy,
// dw, dh, stretching by the nearest pixel (pixel centres map to pixel centres). Converts between
// 3 and 4 bytes a pixel. Sizes must be positive; clipped to both surfaces.
void blit(const c_raster& dst, int dx, int dy, int dw, int dh, const c_surface& src, int sx, int sy, int sw,
          int sh);

// One line of n 3-byte pixels (blue, green, red) to 4-byte pixels with the fourth byte given.
// row_24_to_32 takes the AVX2 form where the processor has it; row_24_to_32_scalar is the plain
// loop the wide form must agree with. Neither reads past the n source pixels.
void row_24_to_32(const unsigned char* src, unsigned char* dst, int n, uint8_t fourth);
void row_24_to_32_scalar(const unsigned char* src, unsigned char* dst, int n, uint8_t fourth);
// Whether row_24_to_32 runs its AVX2 form.
bool row_24_to_32_wide();

}  // namespace raster
