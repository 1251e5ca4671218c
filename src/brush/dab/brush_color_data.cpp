/*
 * Keeps the colour a mixing brush carries for each pixel of its dab and trades it with the canvas.
 * Before dabs are drawn, refill loads the carried window from the drawing colour, while pick_up
 * blends in the canvas and then the colour. For each row mix_span comes first and saves the canvas
 * pixels with their alpha; apply_span then blends the saved pixels in and replaces that alpha with
 * the serial. A later mix_span reads this stamp to skip the mixing.
 */
#include "brush/dab/brush_color_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/kernels/span.h"
#include "brush/settings/brush.h"
#include "brush/tips/texture_bitmap.h"
#include "document/pic.h"

namespace paint {

namespace {

// Mixing weights are parameters of 0 .. 256; a value outside (set by a script) is kept to that.
int weight(const c_brush* brush, int id) {
  // A negative value wraps to a large unsigned one, so -1 gives 256, not 0.
  return static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(brush->slots[id].w0), 256));
}

bool same(const Rgb16& a, const Rgb16& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

c_brush_color_data::c_brush_color_data(int side)
    // Cleared as fresh zero pages: the bitmaps are as large as the largest dab, and a page is
    // touched only when a dab of that size mixes there.
    : carried(static_cast<unsigned>(std::max(side, 0) * 4), std::max(side, 0), c_bitmap<unsigned short>::zeroed),
      saved(static_cast<unsigned>(std::max(side, 0) * 4), std::max(side, 0), c_bitmap<unsigned short>::zeroed),
      width(std::max(side, 0)),
      height(std::max(side, 0)),
      stride(std::max(side, 0) * 4) {
  // Needs width, so it runs after the initialisers; it points both origins at the middle of the
  // bitmaps.
  set_window(0);
}

void c_brush_color_data::fill_all(const Rgb16& colour) {
  for (int y = 0; y < height; ++y) {
    uint16_t* p = carried.row(y);
    for (int x = 0; x < width; ++x, p += 4) {
      p[0] = colour.b;
      p[1] = colour.g;
      p[2] = colour.r;
    }
  }
}

void c_brush_color_data::fill_window(const Rgb16& colour) {
  last_colour = colour;
  // The size is clamped before the cast cuts off its fraction: 12.7 gives a window of 12.
  set_window(static_cast<int>(std::clamp(last_size, 0.0, static_cast<double>(width))));
  for (int y = 0; y < window; ++y) {
    uint16_t* p = color_at(0, y);
    for (int x = 0; x < window; ++x, p += 4) {
      p[0] = colour.b;
      p[1] = colour.g;
      p[2] = colour.r;
    }
  }
}

void c_brush_color_data::refill(const c_brush* brush, const Rgb16& colour) {
  if (!brush) return;
  if (same(colour, last_colour) && brush->size == last_size) return;
  if (!filled) {
    fill_all(colour);
    filled = 1;
  }
  last_colour = colour;
  // Must be set before fill_window, which takes the window from last_size and not from the brush.
  last_size = brush->size;
  fill_window(colour);
}

void c_brush_color_data::pick_up(CPicture* pic, double x, double y, const c_brush* brush, const Rgb16& colour) {
  // The position is cast to int below, which is undefined for an infinity or NaN.
  if (!pic || !brush || !std::isfinite(x) || !std::isfinite(y)) return;
  c_paper* paper = pic->GetPaper();
  if (!paper || !paper->buffer) return;
  const double size = std::clamp(brush->size, 0.0, static_cast<double>(width)), half = size / 2;
  set_window(static_cast<int>(size));
  // The casts can make the square one pixel wider than the window: size 5.5 at x = 10.3 runs from
  // column 7 up to 13, six columns over a window of 5.
  const int left = static_cast<int>(x - half), top = static_cast<int>(y - half);
  const int x0 = std::max(0, left), x1 = std::min(static_cast<int>(x + half), pic->width);
  const int y0 = std::max(0, top), y1 = std::min(static_cast<int>(y + half), pic->height);
  if (x0 >= x1 || y0 >= y1) return;
  pic->PrepareRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  const int ms = weight(brush, bp_mix_s), ss = weight(brush, bp_supplement_s);
  // The window sits in the middle of the bitmap; a pixel of the dab square past its edge (the
  // square is one pixel wider than the window at most) must stay inside the bitmap.
  const int corner = (width - window) / 2;
  for (int row = y0; row < y1; ++row) {
    const int wy = row - top;
    if (corner + wy < 0 || corner + wy >= height) continue;
    const paper_pixel* w_row = paper->buffer->row(row);
    for (int col = x0; col < x1; ++col) {
      const int wx = col - left;
      if (corner + wx < 0 || corner + wx >= width) continue;
      uint16_t* c = color_at(wx, wy);
      const paper_pixel& w = w_row[col];
      // The canvas goes in first and the colour acts on the result. With ms 64, canvas 40000 over
      // carried 20000 gives 25000; with ss 128, colour 65000 then gives 45000.
      c[0] = static_cast<uint16_t>((w.b * ms + c[0] * (256 - ms)) / 256);
      c[1] = static_cast<uint16_t>((w.g * ms + c[1] * (256 - ms)) / 256);
      c[2] = static_cast<uint16_t>((w.r * ms + c[2] * (256 - ms)) / 256);
      c[3] = static_cast<uint16_t>((w.a * ms + c[3] * (256 - ms)) / 256);
      c[0] = static_cast<uint16_t>((colour.b * ss + c[0] * (256 - ss)) / 256);
      c[1] = static_cast<uint16_t>((colour.g * ss + c[1] * (256 - ss)) / 256);
      c[2] = static_cast<uint16_t>((colour.r * ss + c[2] * (256 - ss)) / 256);
      c[3] = static_cast<uint16_t>((65280 * ss + c[3] * (256 - ss)) / 256);
    }
  }
}

void c_brush_color_data::mix_span(c_span* span, const c_brush* brush) const {
  if (!span || !brush || span->count < 0 || !span->source || !span->saved) return;
  const int ss = weight(brush, bp_supplement_s), ms = weight(brush, bp_mix_s);
  const int k[3] = {span->blue, span->green, span->red};
  uint16_t* c = span->source;
  uint16_t* s = span->saved;
  const paper_pixel* w = span->dest;
  for (int i = 0; i < span->count; ++i, c += 4, s += 4, ++w) {
    if (s[3] != serial) {
      const int wc[3] = {w->b, w->g, w->r};
      // At full strength and alpha 65535 this is 255, not 256, so a 256th of the carried paint
      // always remains.
      const int u = (ms * w->a) >> 16;
      for (int ch = 0; ch < 3; ++ch) {
        const int m = (c[ch] * (256 - ss) + k[ch] * ss) / 256;
        // With ss 64, carried 20000 and span colour 40000 give m = 25000; with u 128, a canvas
        // value of 5000 then brings it to 15000.
        c[ch] = static_cast<uint16_t>((m * (256 - u) + wc[ch] * u) / 256);
      }
    }
    s[0] = w->b;
    s[1] = w->g;
    s[2] = w->r;
    s[3] = w->a;
  }
}

void c_brush_color_data::apply_span(c_span* span, const c_brush* brush, const uint16_t* gradient) const {
  if (!span || !brush || span->count < 0 || !span->source || !span->saved) return;
  const int mix = weight(brush, bp_mix), sp = weight(brush, bp_supplement);
  const int span_colour[3] = {span->blue, span->green, span->red};
  // The texture colour effect: each pixel's target is the gradient entry its texture value picks.
  const c_bitmap<unsigned char>* plane = brush->get_texture_plane();
  const bool by_texture = brush->slots[bp_texture_effect].w1 == 2 && plane && gradient && plane->width > 0 &&
                          plane->height > 0;
  const int ts = weight(brush, bp_texture_strength);
  const unsigned char* t_row = nullptr;
  int t_col = 0;
  const int t_w = by_texture ? static_cast<int>(plane->width) : 0;
  if (by_texture) {
    const int r = span->y % plane->height, c = span->x % t_w;
    t_row = plane->row(r < 0 ? 0 : r);
    t_col = c < 0 ? 0 : c;
  }
  uint16_t* c = span->source;
  uint16_t* s = span->saved;
  for (int i = 0; i < span->count; ++i, c += 4, s += 4) {
    // Here s[3] is still the canvas alpha that mix_span saved, so mix_span must have run on this
    // row first.
    const int u = (s[3] * mix) >> 16;
    int g[3] = {span_colour[0], span_colour[1], span_colour[2]};
    if (by_texture) {
      // A higher texture value picks a higher entry: value 55 at strength 128 gives w = 100 and
      // entry 155, while value 255 gives entry 255 at any strength.
      const int w = ((255 - t_row[t_col]) * ts) / 256;
      const uint16_t* entry = gradient + (255 - w) * 3;  // red, green, blue
      // The gradient stores red first, but the carried words start with blue, so the order is
      // turned round.
      g[0] = entry[2];
      g[1] = entry[1];
      g[2] = entry[0];
      if (++t_col == t_w) t_col = 0;
    }
    for (int ch = 0; ch < 3; ++ch) {
      const int mixed = (c[ch] * (256 - sp) + g[ch] * sp) / 256;
      c[ch] = static_cast<uint16_t>((mixed * (256 - u) + s[ch] * u) >> 8);
    }
    // Stamped only after the alpha was used for u above, since both share this word.
    s[3] = serial;
  }
}

}  // namespace paint
