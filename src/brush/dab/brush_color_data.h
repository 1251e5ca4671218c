#pragma once
// The paint a colour-mixing brush carries: for every pixel of the dab square the colour on the
// brush and the canvas colour last seen there. Mix mode 2 ("fine") trades paint with the canvas
// row by row; mix mode 5 ("fine2") loads the brush from the canvas at every stroke begin.

#include <algorithm>
#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/color_helpers.h"

namespace paint {

class CPicture;
class c_brush;
struct c_span;

// Both bitmaps hold s x s pixels of four 16-bit words (carried: blue, green, red, alpha; saved:
// the canvas blue, green, red and its alpha or the stroke serial), allocated once at the largest
// dab size and cleared; per dab only the window moves. The window is the n x n square in the
// middle of the bitmaps (n kept to 0 .. s), re-centred by every refill, pick-up and dab, so
// carried paint is indexed relative to the dab square. Carried paint lives across strokes.
// refill and pick_up run on the main thread; mix_span and apply_span on the row tasks, each on
// rows of its own.
class c_brush_color_data {
 public:
  explicit c_brush_color_data(int side);
  virtual ~c_brush_color_data() = default;
  c_brush_color_data(const c_brush_color_data&) = delete;
  c_brush_color_data& operator=(const c_brush_color_data&) = delete;

  void set_window(int n) {
    window = std::clamp(n, 0, width);
    const int corner = (width - window) / 2;
    carried_origin = carried.row(corner) + corner * 4;
    saved_origin = saved.row(corner) + corner * 4;
  }
  // Window pixel (x, y) of each bitmap; x and y may leave the window while they stay inside the
  // bitmap.
  uint16_t* color_at(int x, int y) const { return carried_origin + static_cast<long>(y) * stride + x * 4; }
  uint16_t* saved_at(int x, int y) const { return saved_origin + static_cast<long>(y) * stride + x * 4; }

  // Blue, green and red of every carried pixel; alphas stay.
  void fill_all(const Rgb16& colour);
  // Blue, green and red of the carried window at the last refill's size.
  void fill_window(const Rgb16& colour);
  // At stroke set-up with mix mode 2: the brush keeps what it carries while the drawing colour
  // and the brush size stay; otherwise it is filled with the colour (the whole bitmap the first
  // time).
  void refill(const c_brush* brush, const Rgb16& colour);
  // At stroke begin with mix mode 5: the carried window takes up the canvas under a dab centred
  // at (x, y) by "mix s" (13), then the colour by "supplement s" (14).
  void pick_up(CPicture* pic, double x, double y, const c_brush* brush, const Rgb16& colour);
  // Mix mode 2, before a row is combined: the carried colour of each pixel not yet stamped with
  // this stroke's serial mixes with the span colour by "supplement s" (14) and with the canvas by
  // "mix s" (13) and the canvas alpha; the canvas pixel is saved either way. The span's source is
  // the carried row, its saved pointer the saved row.
  void mix_span(c_span* span, const c_brush* brush) const;
  // Mix mode 2, for every row: the carried colour takes the target colour by "supplement" (5)
  // and the saved canvas colour by "mix" (4) and the saved alpha, and the saved pixel is stamped
  // with the serial. The target is the span colour, or with texture effect 2 and a texture the
  // gradient entry the texture selects (gradient: 256 entries of red, green, blue words from the
  // colour manager; null without one, which keeps the span colour).
  void apply_span(c_span* span, const c_brush* brush, const uint16_t* gradient) const;
  void idle() {}

  c_bitmap<unsigned short> carried;
  c_bitmap<unsigned short> saved;
  uint16_t* carried_origin = nullptr;
  uint16_t* saved_origin = nullptr;
  int window = 0;
  int width, height, stride;
  uint16_t serial = 0;
  Rgb16 last_colour{1, 0, 0};  // no drawing colour equals it
  uint8_t filled = 0;
  double last_size = 0;
};

}  // namespace paint
