/*
 * Holds the answers painting gets until an application or view installs its own hooks. Colours
 * come from one shared plain pair, whose setters rebuild the gradient at once so that it always
 * matches.
 */
#include "brush/engine/engine_services.h"

#include "document/pic.h"

namespace paint {

c_plain_paint_colors::c_plain_paint_colors() { rebuild(); }

void c_plain_paint_colors::set_drawing_color(uint32_t rgb) {
  drawing = rgb & 0xffffff;
  rebuild();
}

void c_plain_paint_colors::set_background_color(uint32_t rgb) {
  background = rgb & 0xffffff;
  rebuild();
}

void c_plain_paint_colors::rebuild() {
  for (int i = 0; i < 256; ++i)
    for (int ch = 0; ch < 3; ++ch) {
      const uint32_t f = ((drawing >> (8 * ch)) & 255) * 256, b = ((background >> (8 * ch)) & 255) * 256;
      // With black on white, entry 255 is (65280 x 1 + 0) / 256 = 255, so it is close to black but
      // not equal to it.
      table[i * 3 + ch] = static_cast<uint16_t>((b * (256 - i) + f * i) / 256);
    }
}

namespace {

c_plain_paint_colors& plain_colors() {
  static c_plain_paint_colors colors;
  return colors;
}

}  // namespace

hook<i_paint_colors*()> get_paint_colors([]() -> i_paint_colors* { return &plain_colors(); });

hook<paint_view_state(Pic*)> get_paint_view_state([](Pic* pic) {
  paint_view_state s;
  // Without a picture both points keep their defaults.
  if (pic) s.symmetry_centre = s.mirror_point = Pos2d(pic->width / 2.0, pic->height / 2.0);
  return s;
});

hook<int()> get_brush_mode([] { return 1; });
hook<void()> stroke_ended([] {});

int g_canvas_division = 0;
bool g_brush_stamp = false;

}  // namespace paint
