#pragma once
// What the brush engine and the brush types need of the application and the canvas view above
// the brush library. Each is a hook whose default answers for "no application" and "no view";
// the application and the view install the real ones, tests their own.

#include <cstdint>

#include "foundation/geometry.h"
#include "platform/hook.h"

namespace paint {

class Pic;

// The colour manager as painting sees it. Colours are packed RGB with red in the low byte.
class i_paint_colors {
 public:
  virtual ~i_paint_colors() = default;
  virtual uint32_t drawing_color() = 0;
  virtual uint32_t background_color() = 0;
  virtual void set_drawing_color(uint32_t rgb) = 0;
  // Painting with the transparent colour: the engine erases.
  virtual bool transparent() = 0;
  // 256 entries of red, green and blue words (each channel times 256): entry i is
  // (background x (256 - i) + drawing x i) / 256, so entry 255 is nearly the drawing colour.
  virtual const uint16_t* gradient() = 0;
};

// A drawing and a background colour and the transparent flag, with the gradient between them
// kept up to date; black on white, not transparent, at first.
class c_plain_paint_colors : public i_paint_colors {
 public:
  c_plain_paint_colors();
  uint32_t drawing_color() override { return drawing; }
  uint32_t background_color() override { return background; }
  void set_drawing_color(uint32_t rgb) override;
  void set_background_color(uint32_t rgb);
  bool transparent() override { return transparent_on; }
  const uint16_t* gradient() override { return table; }

  uint32_t drawing = 0x000000;
  uint32_t background = 0xffffff;
  bool transparent_on = false;

 private:
  void rebuild();
  uint16_t table[256 * 3];
};

// The application's colour manager; without one a process-wide plain pair stands in.
extern hook<i_paint_colors*()> get_paint_colors;

// What the brush types read of the view the stroke is drawn in.
struct paint_view_state {
  double angle = 0;       // the view's rotation, radians
  bool h_mirror = false;  // shown mirrored left to right
  double zoom = 1;        // screen pixels per picture pixel
  Pos2d symmetry_centre;  // centre of rotational symmetry, picture pixels
  Pos2d mirror_point;     // a point of the mirror axis
  double mirror_angle = 0;  // the axis' angle, radians; 0 is a vertical axis
};

// The active view's state for painting on a picture. Without a view: no rotation, no mirror,
// zoom 1, and the symmetry centre and mirror axis through the middle of the picture.
extern hook<paint_view_state(Pic* pic)> get_paint_view_state;

// The tool's drawing mode: 1 freehand, 2 line, 3 polyline, 4 curve, 5 ellipse, 6 rectangle.
// Freehand without tools.
extern hook<int()> get_brush_mode;

// Told after every stroke has ended and the picture closed its painting; nobody listens by
// default (the application forwards it to a screen recorder while one is linked).
extern hook<void()> stroke_ended;

// Switches of the brush menu, not saved: the canvas division (0 none, 1 "div 2x2", 2 "div 4x4",
// 3 "div 4x4B") and the stamp switch (the first dab of a stroke is placed at once).
extern int g_canvas_division;
extern bool g_brush_stamp;

}  // namespace paint
