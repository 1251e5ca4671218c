// The canvas view's eyedroppers: the drawing colour from the composite, the current layer or the
// screen.

#include "view/canvas_view.h"

#include <cmath>
#include <cstdlib>

#include "app/color_mgr.h"
#include "document/layer.h"
#include "document/pic.h"
#include "platform/gui/controls.h"
#include "platform/gui/front_surface.h"
#include "tools/tool_data.h"
#include "view/canvas_view_detail.h"

namespace paint {

using namespace canvas_view_detail;

namespace {

// Every drawing-colour pick here ends in this function, while the background variants call
// set_back_color directly. Colours travel as one integer with red in the low byte, so 10, 20, 30
// becomes 0x1E140A, and the mask drops anything above those 24 bits.
void take_draw_color(uint32_t rgb) { set_draw_color(rgb & 0xFFFFFF); }

}  // namespace

void CanvasView::Spuit(int x, int y) {
  if (!pic) return;
  const Pos2d p = ScreenToPic(x, y);
  // Truncated like every picture position, so the half pixel left of and above the picture
  // still picks its first column and row.
  const int px = static_cast<int>(std::trunc(p.x)), py = static_cast<int>(std::trunc(p.y));
  // Guards the composite and layer reads; the screen sources work outside the picture too.
  const bool inside = pic->Contains(px, py);
  auto screen_at = [&]() -> uint32_t {
    TPoint s(x, y);
    if (control) s = control->ClientToScreen(TPoint(x, y));
    return get_screen_pixel(s.x, s.y);
  };
  switch (g_eyedropper_source) {
    case 1:
      if (inside) {
        unsigned char rgb[3];
        pic->GetCompositeColor(px, py, rgb);
        take_draw_color(rgb[0] | rgb[1] << 8 | rgb[2] << 16);
      }
      break;
    case 2:
      if (inside) SpuitLayerSelectColor(p);
      break;
    case 3: {
      TPoint s(x, y);
      if (control) s = control->ClientToScreen(TPoint(x, y));
      spuit_screen_select_color(s.x, s.y);
      break;
    }
    case 4: {
      // Without a control there is no client area to test, so the point counts as inside it.
      const bool in_control = !control || (x >= 0 && y >= 0 && x < control->ClientWidth() && y < control->ClientHeight());
      const uint32_t s = screen_at();
      if (in_control && inside) {
        unsigned char rgb[3];
        pic->GetCompositeColor(px, py, rgb);
        const int sr = s & 0xFF, sg = (s >> 8) & 0xFF, sb = (s >> 16) & 0xFF;
        // The screen may differ slightly from the picture, so within 3 on every channel the exact
        // composite value wins: 200 against 202 keeps 200, while 204 on any one channel takes the
        // screen colour, for instance when something else covers the canvas.
        if (std::abs(rgb[0] - sr) <= 3 && std::abs(rgb[1] - sg) <= 3 && std::abs(rgb[2] - sb) <= 3)
          take_draw_color(rgb[0] | rgb[1] << 8 | rgb[2] << 16);
        else
          take_draw_color(s);
      } else {
        take_draw_color(s);
      }
      break;
    }
    default:
      break;
  }
}

void CanvasView::SpuitLayerSelectColor(const Pos2d& p) {
  Layer* layer = current_layer(pic);
  if (!layer) return;
  unsigned char rgba[4] = {0, 0, 0, 0};
  layer_pixel_at(layer, static_cast<int>(std::trunc(p.x)), static_cast<int>(std::trunc(p.y)), rgba);
  // Only alpha 0 is refused, leaving the drawing colour as it was; a faintly covered pixel still
  // gives its full stored colour.
  if (rgba[3] != 0) take_draw_color(rgba[0] | rgba[1] << 8 | rgba[2] << 16);
}

void CanvasView::SpuitLayerBackColor(const Pos2d& p) {
  Layer* layer = current_layer(pic);
  if (!layer) return;
  unsigned char rgba[4] = {0, 0, 0, 0};
  layer_pixel_at(layer, static_cast<int>(std::trunc(p.x)), static_cast<int>(std::trunc(p.y)), rgba);
  if (rgba[3] != 0) set_back_color(rgba[0] | rgba[1] << 8 | rgba[2] << 16);
}

uint32_t get_screen_pixel(int x, int y) {
  const COLORREF c = screen_pixel_color(x, y);
  // Tested before masking, since CLR_INVALID would otherwise turn into white. A failed read gives
  // black, which callers cannot tell from a real black pixel.
  if (c == CLR_INVALID) return 0;
  return c & 0xFFFFFF;
}
void spuit_screen_select_color(int x, int y) { take_draw_color(get_screen_pixel(x, y)); }
void spuit_screen_back_color(int x, int y) { set_back_color(get_screen_pixel(x, y)); }

}  // namespace paint
