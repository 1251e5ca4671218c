#pragma once
// The canvas view's transient displays: the layer-name popup (the name and thumbnail of the layer
// picked under the pointer) and the brush-size circle. Both are drawn straight onto the window's
// canvas over the rendered view and removed by copying the view's screen buffer (what the window
// shows under them) back over their rectangles, so hiding never renders the picture.
//
// Each record lives embedded in its canvas view for the view's whole life and starts hidden. The
// popup keeps the layer it shows only while it is on the screen or held by a pick-layer press;
// it never owns it. The view's idle pass times both out (canvas_popups_idle). Main thread only.

#include <cstdint>

#include "foundation/geometry.h"

namespace paint {

class CanvasView;
class Layer;

class c_layer_popup {
 public:
  explicit c_layer_popup(CanvasView* owner) : view(owner) {}

  int32_t thumb_x = 0, thumb_y = 0, thumb_w = 0, thumb_h = 0;  // client rectangle of the thumbnail
  int32_t text_x = 0, text_y = 0, text_w = 0, text_h = 0;      // client rectangle of the name
  unsigned char shown = 0;
  unsigned char held = 0;  // a pick-layer press is on: the popup stays
  uint32_t hide_time = 0;  // clock time the press ended
  CanvasView* view;
  Layer* layer = nullptr;
  int32_t x = 0, y = 0;  // client point the popup was placed at
};

class c_size_circle {
 public:
  explicit c_size_circle(CanvasView* owner) : view(owner) {}

  Pos2d press_pos;  // picture point of a brush-size drag's press
  Pos2d centre;     // client coordinates
  Pos2d rim;        // a point of the circle on the centre's row, client coordinates
  double box_left = 0, box_right = 0, box_top = 0, box_bottom = 0;  // client box last drawn
  double last_radius = 0;  // 0 when none is drawn
  unsigned char shown = 0;
  CanvasView* view;
  uint32_t flash_time = 0;  // clock time of a flash, 0 when none
};

// How long the popup stays after the pick-layer press ends, and a flashed circle stays.
constexpr uint32_t layer_popup_linger_ms = 250;
constexpr uint32_t size_circle_flash_ms = 300;

// The popup's top-left corner for a layer picked at client (x, y): below right of the point, or
// left of it / above it where the thumbnail would leave the client. (0, 0) without a thumbnail.
Pos2d place_layer_popup(c_layer_popup* popup, Layer* layer, int x, int y);
// Stores the layer and the point, then draws the name and the framed thumbnail at the placed
// corner (nothing without a picture, a canvas or a thumbnail).
void show_layer_popup(c_layer_popup* popup, Layer* layer, int x, int y);
void hide_layer_popup(c_layer_popup* popup);

// Draws the circle through `rim` around `centre` inverted over the window; a radius within 0.1
// pixel of the one shown draws nothing.
void draw_size_circle(c_size_circle* circle);
void hide_size_circle(c_size_circle* circle);

// The timeouts of the view's idle pass, before its redraw: a released popup after 250 ms, a
// flashed circle after 300 ms.
void canvas_popups_timeouts(CanvasView* view);
// After the redraw: a held popup is drawn again at its place.
void canvas_popups_after_redraw(CanvasView* view);

}  // namespace paint
