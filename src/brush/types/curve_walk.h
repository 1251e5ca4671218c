#pragma once
// The walk of a curve's pieces for brushes whose dabs all have the brush's own size and spacing,
// and what the stroke path's sources share for it. stroke_path.cpp flattens a curve and walks its
// pieces step by step (lean_curve::piece and lean_curve::whole here); curve_blocks.cpp walks the
// steps of a whole curve in blocks, with the halving a value at a time or x and y paired
// (lean_curve::whole_counted).

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/pressure/prs_tables.h"
#include "brush/settings/brush.h"
#include "brush/types/brush_type.h"
#include "brush/types/dab_walk.h"
#include "document/paint/paper.h"
#include "document/pen_points.h"
#include "foundation/color_helpers.h"

namespace paint {

constexpr int max_bezier_depth = 48;
// The most steps of a piece a curve's walk takes in one block without a test each.
constexpr int max_block = 8;
// The most pieces a curve's walk carries its distance over without adding it up.
constexpr int max_logged = 256;

// A box coordinate kept where its tiles can matter (the picture and a margin of a dab or two),
// so that far points never overflow the integer box.
inline int box_coord(double v, int extent) {
  const double margin = 4096;
  return static_cast<int>(std::clamp(v, -margin, extent + margin));
}

inline uint32_t mix_colour(uint32_t fg, uint32_t bg, int u) {
  return static_cast<uint32_t>((static_cast<int64_t>(fg) * (4096 - u) + static_cast<int64_t>(bg) * u) >> 12);
}

// A dab's colour between the drawing and the background colour by the supplement's weight u
// (0..4096); the two colours are read at the first dab that asks for them.
struct dab_colour_mix {
  bool read = false;
  uint32_t fg[3] = {}, bg[3] = {};
  dab_colour at(int u) {
    if (!read) {
      const Rgb16 f = color_to_rgb16(BrushEngine::colors()->drawing_color());
      const Rgb16 b = color_to_rgb16(BrushEngine::colors()->background_color());
      fg[0] = f.r, fg[1] = f.g, fg[2] = f.b;
      bg[0] = b.r, bg[1] = b.g, bg[2] = b.b;
      read = true;
    }
    dab_colour c;
    c.r = static_cast<uint16_t>(mix_colour(fg[0], bg[0], u));
    c.g = static_cast<uint16_t>(mix_colour(fg[1], bg[1], u));
    c.b = static_cast<uint16_t>(mix_colour(fg[2], bg[2], u));
    return c;
  }
};

// The steps of a walk from step n on that place no dab: each adds min(length - w, step) to the
// distance d, w = n x step, while w is within the segment and d has not reached the spacing.
// Returns the step where the walk stopped. A function of its own, so that the steps keep their
// values in registers (a dab's call around them would leave them in memory).
[[gnu::noinline]] inline int64_t steps_without_dab(double& d, int64_t n, double step, double length, double spacing) {
  double dist = d;
  for (;;) {
    const double w = static_cast<double>(n) * step;
    if (!(w < length) || dist >= spacing) break;
    dist += std::min(length - w, step);
    ++n;
  }
  d = dist;
  return n;
}

// The halving stack of the whole-curve walks: a piece of the curve, its pressures and times at
// the ends, and how many halvings made it.
struct half_curve {
  double ax, ay, bx, by, cx, cy, dx, dy, pa, pd, ta, td;
  int depth;

  // True when the piece is to be walked (under half a pixel both ways, or as deep as halving
  // goes); else it becomes its first half and its second goes on the stack at later[pending++],
  // as flattener::run halves.
  bool walked(half_curve* later, int& pending) {
    if ((std::fabs(dy - ay) < 0.5 && std::fabs(dx - ax) < 0.5) || depth >= max_bezier_depth) return true;
    const double abx = (ax + bx) / 2, aby = (ay + by) / 2, bcx = (bx + cx) / 2, bcy = (by + cy) / 2;
    const double cdx = (cx + dx) / 2, cdy = (cy + dy) / 2;
    const double abcx = (abx + bcx) / 2, abcy = (aby + bcy) / 2, bcdx = (bcx + cdx) / 2, bcdy = (bcy + cdy) / 2;
    const double mx = (abcx + bcdx) / 2, my = (abcy + bcdy) / 2;
    const double pm = (pa + pd) / 2, tm = (ta + td) / 2;
    later[pending++] = {mx, my, bcdx, bcdy, cdx, cdy, dx, dy, pm, pd, tm, td, depth + 1};
    *this = {ax, ay, abx, aby, abcx, abcy, mx, my, pa, pm, ta, tm, depth + 1};
    return false;
  }
};

#if defined(__SSE2__)
// A pending second half of the paired halving: its handles and end (x with y), the pressure and
// time at its end, and how many halvings made it; it starts where the walk stands when taken up.
struct paired_half {
  __m128d b, c, d, ends_d;
  int depth;
};
#endif

// The pen-stroke record's working points as record_sample adds them, its last point kept at hand.
struct record_samples {
  c_pen_points* record;
  bool recording;
  double last_x, last_y;

  record_samples(c_pen_points* r, bool tentative)
      : record(r),
        recording(r && !tentative && !r->working_points.empty()),
        last_x(recording ? r->working_points.back()->x : 0),
        last_y(recording ? r->working_points.back()->y : 0) {}
  void add(double x, double y, double p, double t) {
    if (!recording) return;
    const double rx = x - last_x, ry = y - last_y;
    if (rx * rx + ry * ry > 9) {
      record->working_points.push_back(new c_pen_point(x, y, p, t));
      last_x = x;
      last_y = y;
    }
  }
};

// The pieces of a curve whose dabs all have the brush's own size and spacing (no pressure on
// either, no spray): draw_segment and spaced_dabs with what they share worked out once, and the
// walk along a piece that lies inside the walk's rectangle (the common case) in one loop. Each
// step is the statement the general walk runs there, in the same order, so every dab lands on
// the same bits; a piece that leaves the rectangle, or the stamp's first dab, takes the
// general walk.
struct c_brush_type::lean_curve {
  c_brush_type* t;
  c_paper* paper;
  double width, height;
  double r;     // the radius the segment's box is grown by (the size at full pressure)
  double half;  // every dab's radius
  double spacing, step;
  bool same_preparing;  // preparing a tile twice does nothing more (a layer's paint)
  int prepared_c0 = 1, prepared_c1 = 0, prepared_r0 = 1, prepared_r1 = 0;  // the tiles prepared
  int left = 0, top = 0, right = 0, bottom = 0;  // the box of the piece last prepared

  // The piece's box, its tiles prepared unless this curve has prepared them already; false
  // when they could not be prepared.
  [[gnu::always_inline]] bool prepare(double x0, double y0, double x1, double y1) {
    left = box_coord(std::min(x0 - r, x1 - r) - 3, static_cast<int>(width));
    right = box_coord(std::max(x0 + r, x1 + r) + 3, static_cast<int>(width));
    top = box_coord(std::min(y0 - r, y1 - r) - 3, static_cast<int>(height));
    bottom = box_coord(std::max(y0 + r, y1 + r) + 3, static_cast<int>(height));
    // Preparing tiles is the same again for tiles this curve has prepared (in a layer's paint,
    // where it only stamps them): a box over no other tile passes it by.
    const int x0c = std::max(0, left), x1c = std::min(static_cast<int>(width), right);
    const int y0c = std::max(0, top), y1c = std::min(static_cast<int>(height), bottom);
    const bool some = x0c < x1c && y0c < y1c;
    const int tc0 = x0c / 64, tc1 = (x1c - 1) / 64, tr0 = y0c / 64, tr1 = (y1c - 1) / 64;
    if (same_preparing && some && tc0 >= prepared_c0 && tc1 <= prepared_c1 && tr0 >= prepared_r0 &&
        tr1 <= prepared_r1)
      return true;
    if (!t->backup_tiles(left, top, right - left, bottom - top)) return false;
    if (some) {
      prepared_c0 = tc0;
      prepared_c1 = tc1;
      prepared_r0 = tr0;
      prepared_r1 = tr1;
    }
    return true;
  }
  void set_segment() const {
    t->seg_left = left;
    t->seg_top = top;
    t->seg_right = right;
    t->seg_bottom = bottom;
  }
  void set_direction(double dx, double dy) const {
    t->direction_dx_ = dx;
    t->direction_dy_ = dy;
    t->direction_pending_ = true;
  }

  void piece(double x0, double y0, double p0, double x1, double y1, double p1) {
    // The length first: its root is the slowest step, and the box below needs none of it.
    const double dx = x1 - x0, dy = y1 - y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    set_direction(dx, dy);
    if (!prepare(x0, y0, x1, y1)) return;
    set_segment();
    const walk_area& area = t->curve_area_;
    const double q0 = x0 - area.left, q1 = area.right - x0, q2 = y0 - area.top, q3 = area.bottom - y0;
    const bool held = q0 >= 0 && q1 >= 0 && q2 >= 0 && q3 >= 0 && q1 >= dx && q0 >= -dx && q3 >= dy && q2 >= -dy;
    if (!held || (g_brush_stamp && t->engine->stroke_prepared)) {
      t->spaced_dabs(x0, y0, p0, x1, y1, p1);
      return;
    }
    dab_colour_mix colours;
    walk(x0, y0, p0, x1, y1, p1, dx, dy, length, colours);
  }

  // The walk along a piece that lies inside the walk's rectangle.
  [[gnu::always_inline]] void walk(double x0, double y0, double p0, double x1, double y1, double p1, double dx,
                                   double dy, double length, dab_colour_mix& colours) {
    if (!(length > 0) || !(spacing > 0)) return;
    double d = t->dist_acc;
    int64_t n = 0;
    for (;;) {
      n = steps_without_dab(d, n, step, length, spacing);
      const double w = static_cast<double>(n) * step;
      if (!(w < length)) break;
      // Here the distance has reached the spacing: a dab at w.
      t->dist_acc = d;
      dab_at(w, x0, y0, p0, x1, y1, p1, dx, dy, length, colours);
      d = 0;
      d += std::min(length - w, step);
      ++n;
    }
    t->dist_acc = d;
  }

  // A whole curve whose control points all lie inside the picture (so every piece lies inside
  // the walk's rectangle, and no bound needs testing) and whose stroke does not start with the
  // stamp's first dab: the halving of flattener::run without its calls, each piece recorded,
  // prepared and walked as piece() does.
  void whole(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy, double pa,
             double pd, double ta, double td) {
    half_curve later[max_bezier_depth + 1];
    int pending = 0;
    half_curve h{ax, ay, bx, by, cx, cy, dx, dy, pa, pd, ta, td, 0};
    record_samples samples(t->engine->pen_record, t->tentative);
    dab_colour_mix colours;
    for (;;) {
      if (!h.walked(later, pending)) continue;
      const double x0 = h.ax, y0 = h.ay, x1 = h.dx, y1 = h.dy;
      samples.add(x0, y0, h.pa, h.ta);
      const double ddx = x1 - x0, ddy = y1 - y0;
      const double length = std::sqrt(ddx * ddx + ddy * ddy);
      set_direction(ddx, ddy);
      if (prepare(x0, y0, x1, y1)) {
        set_segment();
        walk(x0, y0, h.pa, x1, y1, h.pd, ddx, ddy, length, colours);
      }
      if (pending == 0) break;
      h = later[--pending];
    }
  }

  // whole() with each piece's work cut to what its dabs need, for curves where no piece can
  // place two dabs (see curve_blocks.cpp); false when the curve is not one of them and nothing
  // was drawn.
  bool whole_counted(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                     double pa, double pd, double ta, double td);

  // The dab placed at w along a piece, where it lies inside the walk's area (the distance walked
  // is handed to the type by walk(), not here: nothing a dab calls reads it).
  void dab_at(double w, double x0, double y0, double p0, double x1, double y1, double p1, double dx, double dy,
              double length, dab_colour_mix& colours) {
    const double at = w / length;
    const double x = x0 + dx * at, y = y0 + dy * at;
    if (!t->curve_area_.contains(x, y)) return;
    const double q = w == 0 ? p0 + (p1 - p0) * 0.0 + 0.0 : p0 + (p1 - p0) * (w / std::hypot(x1 - x0, y1 - y0)) + 0.0;
    t->set_dab_opacity(q);
    const dab_colour c = colours.at(t->engine->prs_tables().value(bp_curve_supplement_back, q));
    t->render(paper, x, y, half, c);
  }

  // The type's segment box from the box of a piece before its conversion, as prepare() and
  // set_segment() give it.
  void set_box(double bl, double br, double bt, double bb) const {
    t->seg_left = box_coord(bl, static_cast<int>(width));
    t->seg_right = box_coord(br, static_cast<int>(width));
    t->seg_top = box_coord(bt, static_cast<int>(height));
    t->seg_bottom = box_coord(bb, static_cast<int>(height));
  }
};

}  // namespace paint
