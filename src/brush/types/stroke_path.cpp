// From pen points to dabs: smoothing into cubic curves, the straight segment with its spacing by
// distance (or by time in spray mode), Bezier flattening with pen-stroke recording, the plain
// line, lattice snapping and the one-pixel path of hard thin brushes, symmetry and the canvas
// division.

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "brush/dab/dab_forms.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/pressure/prs_tables.h"
#include "brush/settings/brush.h"
#include "brush/types/bisector.h"
#include "brush/types/brush_type.h"
#include "brush/types/dab_walk.h"
#include "document/paint/paper.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "foundation/config_globals.h"
#include "foundation/geometry.h"
#include "foundation/tool_kinds.h"

namespace paint {

namespace {

constexpr double pi = std::numbers::pi;
// Spray mode steps once per millisecond; a pause longer than this between two points of one
// stroke sprays only its first part.
constexpr int64_t max_spray_steps = int64_t{1} << 20;
constexpr int max_bezier_depth = 48;
// The most steps of a piece a curve's walk takes in one block without a test each.
constexpr int max_block = 8;
// The most pieces a curve's walk carries its distance over without adding it up.
constexpr int max_logged = 256;

int trunc_int(double v) { return static_cast<int>(std::clamp(v, -2e9, 2e9)); }

// A box coordinate kept where its tiles can matter (the picture and a margin of a dab or two),
// so that far points never overflow the integer box.
int box_coord(double v, int extent) {
  const double margin = 4096;
  return static_cast<int>(std::clamp(v, -margin, extent + margin));
}

uint32_t mix_colour(uint32_t fg, uint32_t bg, int u) {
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

// Reduces v by c while it is above c (and above 0); returns the number of reductions. Far values
// are reduced by one division instead of millions of subtractions, to the same result.
int64_t reduce_above(double& v, double c) {
  if (!(c > 0) || !(v > c)) return 0;
  int64_t k = static_cast<int64_t>(std::max(0.0, std::floor((v - c) / c)));
  while (v - static_cast<double>(k) * c > c) ++k;
  while (k > 0 && v - static_cast<double>(k - 1) * c <= c) --k;
  v -= static_cast<double>(k) * c;
  return k;
}

// Raises v by c while it is below 0; returns the number of steps.
int64_t raise_below_zero(double& v, double c) {
  if (!(c > 0) || !(v < 0)) return 0;
  int64_t k = static_cast<int64_t>(std::max(0.0, std::floor(-v / c)));
  while (v + static_cast<double>(k) * c < 0) ++k;
  while (k > 0 && v + static_cast<double>(k - 1) * c >= 0) --k;
  v += static_cast<double>(k) * c;
  return k;
}

}  // namespace

double c_brush_type::dab_radius_at(double q) {
  const double half = brush->size / 2;
  if (!(brush->prs_bits & 1)) return half;
  return prs_radius(half, engine->prs_tables().value(bp_curve_size, q), brush->slots[bp_min_size].d, brush->aa);
}

void c_brush_type::set_dab_opacity(double q) {
  const int g = brush->slots[bp_opacity].w0;
  int h = g;
  if (brush->prs_bits & 2) h = std::min(g, g * engine->prs_tables().value(bp_curve_opacity, q) / 4095);
  dab_opacity = std::max<double>(h, g * brush->slots[bp_min_opacity].d * 0.01);
  pressure = q;
}

bool c_brush_type::stroke_begin(double x, double y, double p, double t) {
  last_x = x;
  last_y = y;
  last_p = p;
  p0x = x - 1;
  p0y = y - 1;
  p1x = x;
  p1y = y;
  p1 = p;
  t1 = t;
  smooth_state = 1;
  smoothing = brush && brush->slots[bp_curve_interp].w1 != 0;
  spray = brush && brush->slots[bp_spray].w1 != 0;
  next_time = t;
  if (engine) kernel = engine->GetCombineFunc();
  return true;
}

bool c_brush_type::stroke_move(double x, double y, double p, double t) {
  last_x = x;
  last_y = y;
  last_p = p;
  if (smoothing) {
    draw_smooth_segment(x, y, p, t);
    return true;
  }
  const bool drawn = draw_segment(p1x, p1y, p1, x, y, p, t1, t);
  p1x = x;
  p1y = y;
  p1 = p;
  t1 = t;
  return drawn;
}

void c_brush_type::draw_smooth_segment(double x, double y, double p, double t) {
  if (smooth_state == 1) {
    if (p0x == p1x && p0y == p1y) return;
    p2x = x;
    p2y = y;
    t2 = t;
    smooth_state = 2;
    return;
  }
  if (smooth_state == 2) {
    const Pos2d v = reflect_on_bisector(Pos2d(p1x, p1y), Pos2d(p2x, p2y), Pos2d(x, y));
    p0x = v.x;
    p0y = v.y;
    smooth_state = 3;
  }
  if (smooth_state != 3) return;
  // The handles take the turn's magnitude, so both turn directions (and straight runs) get the
  // same handles.
  Pos2d h1, h2;
  curve_handles(Pos2d(p0x, p0y), Pos2d(p1x, p1y), Pos2d(p2x, p2y), Pos2d(x, y), h1, h2);
  draw_bezier(p1x, p1y, h1.x, h1.y, h2.x, h2.y, p2x, p2y, p1, p, t1, t2);
  p0x = p1x;
  p0y = p1y;
  p1x = p2x;
  p1y = p2y;
  p2x = x;
  p2y = y;
  t1 = t2;
  t2 = t;
  p1 = p;
}

bool c_brush_type::stroke_end(double /*x*/, double /*y*/, double /*p*/, double t) {
  if (!smoothing || smooth_state <= 2) return false;
  const Pos2d e = reflect_on_bisector(Pos2d(p2x, p2y), Pos2d(p1x, p1y), Pos2d(p0x, p0y));
  draw_smooth_segment(e.x, e.y, 1.0, t);
  smooth_state = 0;
  if (engine) engine->UpdatePic();
  return true;
}

void c_brush_type::stroke_flush(double x, double y, double p, double t) {
  if (!smoothing) return;
  if (smooth_state > 2) stroke_end(x, y, p, t);
  smooth_state = 0;
}

namespace {

// The steps of a walk from step n on that place no dab: each adds min(length - w, step) to the
// distance d, w = n x step, while w is within the segment and d has not reached the spacing.
// Returns the step where the walk stopped. A function of its own, so that the steps keep their
// values in registers (a dab's call around them would leave them in memory).
[[gnu::noinline]] int64_t steps_without_dab(double& d, int64_t n, double step, double length, double spacing) {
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

}  // namespace

namespace {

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

}  // namespace

void c_brush_type::draw_bezier(double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x3,
                               double y3, double p0, double p3, double t0, double t3) {
  // The pieces of a curve whose dabs all have the brush's own size and spacing (no pressure on
  // either, no spray): draw_segment and spaced_dabs with what they share worked out once, and the
  // walk along a piece that lies inside the walk's rectangle (the common case) in one loop. Each
  // step is the statement the general walk runs there, in the same order, so every dab lands on
  // the same bits; a piece that leaves the rectangle, or the stamp's first dab, takes the
  // general walk.
  struct lean_curve {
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

#if defined(__SSE2__)
    // whole() with each piece's work cut to what its dabs need, for curves where no piece can
    // place two dabs (see below); false when the curve is not one of them and nothing was drawn.
    //
    // A piece whose box lies in the tiles prepared last (a rectangle kept in picture
    // coordinates, so that no box is converted to tiles) prepares nothing, as prepare() would
    // find. The type is given the segment's box and direction only before a dab (only a dab
    // reads them) and, when the curve ends, those whole() leaves: the last piece's direction and
    // the box of the last piece prepared.
    //
    // The steps: a piece of n steps (n x step < length) adds min(length - w, step) to the
    // distance at each w = k x step, k < n, in order, and places a dab at the first k where the
    // distance has reached the spacing. Here a piece's steps are compared in one block, 'block'
    // of them (more than the piece has) or twice that, with an estimate of the distance that
    // adds a piece's length at once (a + k x step for the distance at step k) rather than with
    // the distance itself: the distance is a chain of one addition per step through the whole
    // curve, and a decision waiting for it would hold every later piece back. The estimate
    // differs from the distance by a few units in the last place of the spacing (a piece's steps
    // add up to its length within a unit or two of rounding each, and the estimate starts again
    // from the piece's rest at every dab and from the distance itself at least every max_logged
    // pieces); a piece where a step's estimate lies within a billionth of the spacing of it takes
    // walk() on the distance itself, and so does a piece of more than twice 'block' steps. The
    // distance is added up, step by step as the walk adds it, only where it is wanted. With the
    // spacing above 2 x block - 1 steps a piece places at most one dab: after a dab at step k the
    // distance starts from 0 and adds at most one step per step.
    bool whole_counted(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                       double pa, double pd, double ta, double td) {
      // Blocks of 2, 4 or 8 steps: a piece is shorter than 0.71 pixel (under half a pixel each
      // way), so the first block that reaches that far covers nearly every piece.
      const int block = 2 * step >= 0.75 ? 2 : 4 * step >= 0.75 ? 4 : 8;
      alignas(16) double offset[2 * max_block + 2];  // where the steps fall: the walk's products
      for (int k = 0; k <= 2 * max_block + 1; ++k) offset[k] = static_cast<double>(k) * step;
      if (!(offset[2 * block - 1] * (1 + 1e-9) < spacing)) return false;
      auto in_blocks = [&](auto size, auto paired) {
        constexpr int n = decltype(size)::value;
        constexpr bool pairs = decltype(paired)::value;
        record_samples samples(t->engine->pen_record, t->tentative);
        dab_colour_mix colours;
        // The tiles prepared last as a rectangle of the picture; empty while none are, or while
        // preparing again is not the same.
        double in_left = 1, in_right = 0, in_top = 1, in_bottom = 0;
        double end_dx = 0, end_dy = 0;  // the last piece's direction
        bool boxed = false;             // the box of the last piece prepared, when there is one
        double box_left = 0, box_right = 0, box_top = 0, box_bottom = 0;
        // The distance is known exactly at one point (d) and carried from there as a list of the
        // pieces walked since (each piece's length and the step it walks from: 0, or the step
        // after its dab); it is added up from that list only where it is wanted: at a piece that
        // takes walk(), when the list is full and when the curve ends.
        double d = t->dist_acc;
        double a = d;  // the estimate
        double logged_length[max_logged];
        int logged_from[max_logged];
        int logged = 0;
        auto distance = [&] {
          double e = d;
          for (int i = 0; i < logged; ++i) {
            const double length = logged_length[i];
            for (int64_t k = logged_from[i];; ++k) {
              const double w = static_cast<double>(k) * step;
              if (!(w < length)) break;
              e += std::min(length - w, step);
            }
          }
          return e;
        };
        const double tolerance = spacing * 1e-9, twice_tolerance = 2 * tolerance;
        // The steps of a piece whose tiles are ready, bl to bb its box before the conversion.
        auto walk_piece = [&](double x0, double y0, double p0, double x1, double y1, double p1, double ddx,
                              double ddy, double length, double bl, double br, double bt, double bb) {
          boxed = true;
          // The piece's steps in one block of m; false when the estimate cannot decide them.
          auto steps = [&](auto block_size) {
            constexpr int m = decltype(block_size)::value;
            if constexpr (pairs) {
              // A piece no longer than clear (spacing - a less twice the tolerance, rounded; a
              // value between 0 and the spacing) reaches no step and has no step near: every
              // step w lies before the piece's end, so (spacing - a) - w exceeds twice the
              // tolerance less that rounding (under a unit in the last place of the spacing),
              // and w - (spacing - a) rounds to no less than the tolerance in magnitude. The
              // block below finds the same with its comparisons.
              const double clear = spacing - a - twice_tolerance;
              if (length <= clear && clear <= spacing) {
                logged_length[logged] = length;
                logged_from[logged] = 0;
                ++logged;
                a += length;
                return true;
              }
            }
            const __m128d len = _mm_set1_pd(length), to_go = _mm_set1_pd(spacing - a);
            const __m128d within = _mm_set1_pd(tolerance);
            const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
            unsigned on = 0, short_of = 0, near = 0;
            for (int i = 0; i < m / 2; ++i) {
              const __m128d w = _mm_load_pd(offset + 2 * i);
              on |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(w, len))) << (2 * i);
              short_of |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(w, to_go))) << (2 * i);
              near |= static_cast<unsigned>(
                          _mm_movemask_pd(_mm_cmplt_pd(_mm_and_pd(_mm_sub_pd(w, to_go), magnitude), within)))
                      << (2 * i);
            }
            if ((near & on) != 0) return false;
            const unsigned reached = on & ~short_of;
            if (reached == 0) {
              logged_length[logged] = length;
              logged_from[logged] = 0;
              ++logged;
              a += length;
              return true;
            }
            // A dab at the first step that reaches the spacing; the distance starts again from 0
            // there and walks the rest of the piece.
            const int k = std::countr_zero(reached);
            const double w = offset[k];
            set_direction(ddx, ddy);
            set_box(bl, br, bt, bb);
            dab_at(w, x0, y0, p0, x1, y1, p1, ddx, ddy, length, colours);
            d = 0;
            logged_length[0] = length;
            logged_from[0] = k;
            logged = 1;
            a = length - w;
            return true;
          };
          if (logged == max_logged) {
            d = distance();
            logged = 0;
            a = d;
          }
          bool done = false;
          if (!(offset[n] < length))
            done = steps(std::integral_constant<int, n>{});
          else if (!(offset[2 * n] < length))
            done = steps(std::integral_constant<int, 2 * n>{});
          if (!done) {
            set_direction(ddx, ddy);
            set_box(bl, br, bt, bb);
            t->dist_acc = distance();
            logged = 0;
            walk(x0, y0, p0, x1, y1, p1, ddx, ddy, length, colours);
            d = t->dist_acc;
            a = d;
          }
        };
        // The tiles of a piece whose box is not inside the rectangle prepared; false when they
        // could not be.
        auto prepare_piece = [&](double x0, double y0, double x1, double y1) {
          const bool ready = prepare(x0, y0, x1, y1);
          if (same_preparing && prepared_c0 <= prepared_c1) {
            in_left = prepared_c0 * 64.0;
            in_right = std::min((prepared_c1 + 1) * 64.0, width);
            in_top = prepared_r0 * 64.0;
            in_bottom = std::min((prepared_r1 + 1) * 64.0, height);
          }
          return ready;
        };
        if constexpr (pairs) {
          // The halving of half_curve::walked with x and y (and pressure and time) together,
          // in rounds: the halving finds the next pieces' ends, up to 'round' of them, and then
          // they are walked in order. Each piece starts where the one before it ends.
          constexpr int round = 64;
          const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
          const __m128d halve = _mm_set1_pd(0.5);
          const __m128d grow = _mm_set1_pd(r), margin = _mm_set1_pd(3);
          __m128d qa = _mm_set_pd(ay, ax), qb = _mm_set_pd(by, bx), qc = _mm_set_pd(cy, cx), qd = _mm_set_pd(dy, dx);
          __m128d ends_a = _mm_set_pd(ta, pa), ends_d = _mm_set_pd(td, pd);
          int depth = 0, pending = 0;
          paired_half later[max_bezier_depth + 1];
          __m128d point[round + 1], point_ends[round + 1];  // the pieces' ends (x, y; pressure, time)
          point[0] = qa;
          point_ends[0] = ends_a;
          __m128d box_low = _mm_setzero_pd(), box_high = _mm_setzero_pd();  // x with y
          __m128d last_delta = _mm_setzero_pd();
          auto high_of = [](__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); };
          for (bool more = true; more;) {
            int count = 0;
            for (;;) {
              const __m128d delta = _mm_sub_pd(qd, qa);
              if (_mm_movemask_pd(_mm_cmplt_pd(_mm_and_pd(delta, magnitude), halve)) != 3 &&
                  depth < max_bezier_depth) {
                const __m128d ab = _mm_mul_pd(_mm_add_pd(qa, qb), halve), bc = _mm_mul_pd(_mm_add_pd(qb, qc), halve);
                const __m128d cd = _mm_mul_pd(_mm_add_pd(qc, qd), halve);
                const __m128d abc = _mm_mul_pd(_mm_add_pd(ab, bc), halve);
                const __m128d bcd = _mm_mul_pd(_mm_add_pd(bc, cd), halve);
                const __m128d m = _mm_mul_pd(_mm_add_pd(abc, bcd), halve);
                const __m128d ends_m = _mm_mul_pd(_mm_add_pd(ends_a, ends_d), halve);
                ++depth;
                later[pending++] = {bcd, cd, qd, ends_d, depth};
                qb = ab;
                qc = abc;
                qd = m;
                ends_d = ends_m;
                continue;
              }
              ++count;
              point[count] = qd;
              point_ends[count] = ends_d;
              if (pending == 0) {
                more = false;
                break;
              }
              // The pending half starts where the walk stands: at the end of the first half,
              // kept through its halvings.
              const paired_half& next = later[--pending];
              qa = qd;
              ends_a = ends_d;
              qb = next.b;
              qc = next.c;
              qd = next.d;
              ends_d = next.ends_d;
              depth = next.depth;
              if (count == round) break;
            }
            for (int i = 0; i < count; ++i) {
              const __m128d from = point[i], to = point[i + 1];
              const __m128d delta = _mm_sub_pd(to, from);
              const double x0 = _mm_cvtsd_f64(from), y0 = high_of(from), x1 = _mm_cvtsd_f64(to), y1 = high_of(to);
              const double p0 = _mm_cvtsd_f64(point_ends[i]), p1 = _mm_cvtsd_f64(point_ends[i + 1]);
              if (samples.recording) samples.add(x0, y0, p0, high_of(point_ends[i]));
              const double ddx = _mm_cvtsd_f64(delta), ddy = high_of(delta);
              const __m128d square = _mm_mul_pd(delta, delta);
              const double length = std::sqrt(_mm_cvtsd_f64(square) + high_of(square));
              // The box prepare() takes (as the form below works it out), x with y: the lesser
              // and the greater of the ends as std::min and std::max take them.
              const __m128d low = _mm_sub_pd(_mm_min_pd(_mm_sub_pd(to, grow), _mm_sub_pd(from, grow)), margin);
              const __m128d high = _mm_add_pd(_mm_max_pd(_mm_add_pd(to, grow), _mm_add_pd(from, grow)), margin);
              const double bl = _mm_cvtsd_f64(low), bt = high_of(low), br = _mm_cvtsd_f64(high), bb = high_of(high);
              const bool inside = (_mm_movemask_pd(_mm_cmpge_pd(low, _mm_set_pd(in_top, in_left))) &
                                   _mm_movemask_pd(_mm_cmple_pd(high, _mm_set_pd(in_bottom, in_right)))) == 3;
              if (inside || prepare_piece(x0, y0, x1, y1)) {
                box_low = low;
                box_high = high;
                walk_piece(x0, y0, p0, x1, y1, p1, ddx, ddy, length, bl, br, bt, bb);
              }
            }
            if (count > 0) {
              last_delta = _mm_sub_pd(point[count], point[count - 1]);
              point[0] = point[count];
              point_ends[0] = point_ends[count];
            }
          }
          end_dx = _mm_cvtsd_f64(last_delta);
          end_dy = high_of(last_delta);
          box_left = _mm_cvtsd_f64(box_low);
          box_top = high_of(box_low);
          box_right = _mm_cvtsd_f64(box_high);
          box_bottom = high_of(box_high);
        } else {
          half_curve later[max_bezier_depth + 1];
          int pending = 0;
          half_curve h{ax, ay, bx, by, cx, cy, dx, dy, pa, pd, ta, td, 0};
          for (;;) {
            if (!h.walked(later, pending)) continue;
            const double x0 = h.ax, y0 = h.ay, x1 = h.dx, y1 = h.dy;
            samples.add(x0, y0, h.pa, h.ta);
            const double ddx = x1 - x0, ddy = y1 - y0;
            const double length = std::sqrt(ddx * ddx + ddy * ddy);
            end_dx = ddx;
            end_dy = ddy;
            // The box prepare() takes, before its conversion to integers. Inside the rectangle
            // its integer box starts and ends in the same tiles, and is not empty (it is over 6
            // pixels wide and high).
            const double bl = std::min(x0 - r, x1 - r) - 3, br = std::max(x0 + r, x1 + r) + 3;
            const double bt = std::min(y0 - r, y1 - r) - 3, bb = std::max(y0 + r, y1 + r) + 3;
            const bool inside = bl >= in_left && br <= in_right && bt >= in_top && bb <= in_bottom;
            if (inside || prepare_piece(x0, y0, x1, y1)) {
              box_left = bl;
              box_right = br;
              box_top = bt;
              box_bottom = bb;
              walk_piece(x0, y0, h.pa, x1, y1, h.pd, ddx, ddy, length, bl, br, bt, bb);
            }
            if (pending == 0) break;
            h = later[--pending];
          }
        }
        t->dist_acc = distance();
        set_direction(end_dx, end_dy);
        if (boxed) set_box(box_left, box_right, box_top, box_bottom);
      };
      auto in_form = [&](auto size) {
        if (g_dab_forms.paired_halves)
          in_blocks(size, std::true_type{});
        else
          in_blocks(size, std::false_type{});
      };
      if (block == 2)
        in_form(std::integral_constant<int, 2>{});
      else if (block == 4)
        in_form(std::integral_constant<int, 4>{});
      else
        in_form(std::integral_constant<int, max_block>{});
      return true;
    }
#else
    bool whole_counted(double, double, double, double, double, double, double, double, double, double, double,
                       double) {
      return false;
    }
#endif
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

  struct flattener {
    c_brush_type* type;
    double s, w, h;
    lean_curve* lean = nullptr;
    // The bounds of the pieces worth drawing, worked out once for the curve (the previous form
    // works them out again at every level). A curve whose control points all lie within them
    // needs no test below: every point of a halving is a midpoint of points of the half before,
    // which stays between them in floating point too, so no piece can fall wholly outside.
    bool once = g_dab_forms.stroke_pieces;
    bool within = false;
    double lo_once = static_cast<int>(-s), right_once = static_cast<int>(std::min(w + s, 2e9)),
           bottom_once = static_cast<int>(std::min(h + s, 2e9));
    bool inside(double x, double y) const {
      return x >= lo_once && x <= right_once && y >= lo_once && y <= bottom_once;
    }
    void run(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy, double pa,
             double pd, double ta, double td, int depth) {
      if (!within) {
        const double lo = once ? lo_once : static_cast<int>(-s);
        const double right = once ? right_once : static_cast<int>(std::min(w + s, 2e9));
        const double bottom = once ? bottom_once : static_cast<int>(std::min(h + s, 2e9));
        if ((ax < lo && bx < lo && cx < lo && dx < lo) || (ay < lo && by < lo && cy < lo && dy < lo) ||
            (ax > right && bx > right && cx > right && dx > right) ||
            (ay > bottom && by > bottom && cy > bottom && dy > bottom))
          return;
      }
      if ((std::fabs(dy - ay) < 0.5 && std::fabs(dx - ax) < 0.5) || depth >= max_bezier_depth) {
        type->record_sample(ax, ay, pa, ta);
        if (lean)
          lean->piece(ax, ay, pa, dx, dy, pd);
        else
          type->draw_segment(ax, ay, pa, dx, dy, pd, ta, td);
        return;
      }
      const double abx = (ax + bx) / 2, aby = (ay + by) / 2, bcx = (bx + cx) / 2, bcy = (by + cy) / 2;
      const double cdx = (cx + dx) / 2, cdy = (cy + dy) / 2;
      const double abcx = (abx + bcx) / 2, abcy = (aby + bcy) / 2, bcdx = (bcx + cdx) / 2, bcdy = (bcy + cdy) / 2;
      const double mx = (abcx + bcdx) / 2, my = (abcy + bcdy) / 2;
      const double pm = (pa + pd) / 2, tm = (ta + td) / 2;
      run(ax, ay, abx, aby, abcx, abcy, mx, my, pa, pm, ta, tm, depth + 1);
      run(mx, my, bcdx, bcdy, cdx, cdy, dx, dy, pm, pd, tm, td, depth + 1);
    }
  };
  Pic* p = pic();
  if (!brush || !p) return;
  flattener f{this, brush->size, static_cast<double>(p->width), static_cast<double>(p->height)};
  if (!g_dab_forms.stroke_pieces) {
    f.run(x0, y0, c1x, c1y, c2x, c2y, x3, y3, p0, p3, t0, t3, 0);
    return;
  }
  // The pieces' walk area for the whole curve; cleared again however the curve ends.
  struct area_scope {
    c_brush_type* type;
    ~area_scope() { type->curve_area_set_ = false; }
  } scope{this};
  curve_area_ = dab_area(dab_reach());
  curve_area_set_ = true;
  f.within = f.inside(x0, y0) && f.inside(c1x, c1y) && f.inside(c2x, c2y) && f.inside(x3, y3);
  lean_curve lean{};
  if (g_dab_forms.lean_pieces && engine && !spray && !(brush->prs_bits & 1) && brush->slots[bp_prs_spacing].w1 == 0 &&
      curve_area_.discs == 0 && !curve_area_.unbounded) {
    const double half = brush->size / 2;
    lean.t = this;
    lean.paper = p->GetPaper();
    lean.width = p->width;
    lean.height = p->height;
    lean.r = prs_radius(half, 4096, brush->slots[bp_min_size].d, brush->aa);
    lean.half = half;
    lean.spacing = trunc_int(brush->slots[bp_spacing].d) * half * 0.0078125;
    lean.step = std::max(0.02, lean.spacing * 0.03125);
    lean.same_preparing = is_layer_paint(static_cast<unsigned short>(p->paint_kind));
    f.lean = &lean;
    auto in_picture = [&](double x, double y) { return x >= 0 && x < lean.width && y >= 0 && y < lean.height; };
    if (lean.spacing > 0 && !(g_brush_stamp && engine->stroke_prepared) && in_picture(x0, y0) &&
        in_picture(c1x, c1y) && in_picture(c2x, c2y) && in_picture(x3, y3)) {
      if (!g_dab_forms.counted_steps || !lean.whole_counted(x0, y0, c1x, c1y, c2x, c2y, x3, y3, p0, p3, t0, t3))
        lean.whole(x0, y0, c1x, c1y, c2x, c2y, x3, y3, p0, p3, t0, t3);
      return;
    }
  }
  f.run(x0, y0, c1x, c1y, c2x, c2y, x3, y3, p0, p3, t0, t3, 0);
}

void c_brush_type::record_sample(double x, double y, double p, double t) {
  c_pen_points* record = engine ? engine->pen_record : nullptr;
  if (!record || tentative || record->working_points.empty()) return;
  const c_pen_point* last = record->working_points.back();
  const double dx = x - last->x, dy = y - last->y;
  if (dx * dx + dy * dy > 9) record->working_points.push_back(new c_pen_point(x, y, p, t));
}

bool c_brush_type::draw_segment(double x0, double y0, double p0, double x1, double y1, double p1_, double t0,
                                double t1_) {
  Pic* p = pic();
  if (!brush || !engine || !p) return false;
  const double half = brush->size / 2;
  const bool by_size = brush->prs_bits & 1;
  const double min_size = brush->slots[bp_min_size].d;
  const double r0 = prs_radius(half, by_size ? static_cast<int>(std::clamp(p0, 0.0, 4096.0)) : 4096, min_size, brush->aa);
  const double r1 =
      by_size ? prs_radius(half, static_cast<int>(std::clamp(p1_, 0.0, 4096.0)), min_size, brush->aa) : r0;
  const int left = box_coord(std::min(x0 - r0, x1 - r1) - 3, p->width);
  const int right = box_coord(std::max(x0 + r0, x1 + r1) + 3, p->width);
  const int top = box_coord(std::min(y0 - r0, y1 - r1) - 3, p->height);
  const int bottom = box_coord(std::max(y0 + r0, y1 + r1) + 3, p->height);
  direction_dx_ = x1 - x0;
  direction_dy_ = y1 - y0;
  direction_pending_ = true;
  if (!backup_tiles(left, top, right - left, bottom - top)) return false;
  seg_left = left;
  seg_top = top;
  seg_right = right;
  seg_bottom = bottom;
  if (spray && t0 != 0)
    timed_dabs(x0, y0, p0, x1, y1, p1_, t0, t1_);
  else
    spaced_dabs(x0, y0, p0, x1, y1, p1_);
  return true;
}

double c_brush_type::travel_direction() const {
  if (direction_pending_) {
    const double dx = direction_dx_, dy = direction_dy_, length = std::sqrt(dx * dx + dy * dy);
    direction = length > 0 ? -std::atan2(dy, dx) : 0;
    direction_pending_ = false;
  }
  return direction;
}

walk_area c_brush_type::dab_area(double reach) const {
  walk_area area;
  const Pic* p = pic();
  if (!p) {
    area.unbounded = true;
    return area;
  }
  const double w = p->width, h = p->height;
  // The division folds every point into the picture; a point further than a few pictures away
  // (from a file or a script, never from a pen) is still not walked.
  if (g_canvas_division != 0) reach += 4 * std::max(w, h);
  area.left = -reach;
  area.top = -reach;
  area.right = w + reach;
  area.bottom = h + reach;
  // Symmetric copies keep their distance from the centre (rotation) or from the axis point
  // (mirror): only points within a corner's distance of those can have a copy inside.
  auto add_disc = [&](Pos2d c) {
    double far = 0;
    for (double cx : {0.0, w})
      for (double cy : {0.0, h}) far = std::max(far, std::hypot(cx - c.x, cy - c.y));
    area.cx[area.discs] = c.x;
    area.cy[area.discs] = c.y;
    area.radius[area.discs] = far + reach * 1.5;
    ++area.discs;
  };
  // The view is asked only when there is symmetry.
  if (g_brush_rot_symmetry > 1)
    add_disc(get_paint_view_state(const_cast<Pic*>(p)).symmetry_centre);
  else if (g_brush_symmetry)
    add_disc(get_paint_view_state(const_cast<Pic*>(p)).mirror_point);
  return area;
}

double c_brush_type::dab_reach() const {
  const double jitter = std::fabs(brush->slots[bp_jitter].d);
  const double lattice = std::fabs(brush->slots[bp_lattice].d);
  return brush->size * (1 + 1.5 * jitter) + lattice * 2 + 8;
}

void c_brush_type::spaced_dabs(double x0, double y0, double p0, double x1, double y1, double p1_) {
  struct policy {
    c_brush_type* t;
    c_paper* paper;
    double p0, p1, length;
    int sp;
    bool prs_spacing, by_size;
    // Most of a stroke's segments are shorter than the spacing: the colours are asked for at the
    // segment's first dab.
    dab_colour_mix colours;
    double shift = 0;
    // The segment's length is wanted only where a dab is placed past its start (at w = 0 the
    // quotient is 0 whatever the length), and most pieces of a curve place none: it is worked
    // out on first use, the same value as at once.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool measured = true;
    double pressure_at(double w) {
      if (!measured) {
        if (w == 0) return p0 + (p1 - p0) * 0.0 + shift;
        length = std::hypot(x1 - x0, y1 - y0);
        measured = true;
      }
      return p0 + (p1 - p0) * (w / length) + shift;
    }
    double radius(double w) { return t->dab_radius_at(pressure_at(w)); }
    double spacing(double r) const { return sp * r * 0.0078125; }
    double increment(double w, double step) { return prs_spacing ? step * pressure_at(w) / 4096 : step; }
    bool constant() const { return p0 == p1 || (!by_size && !prs_spacing); }
    bool strict() const { return false; }
    void first_step(double& dist, double s) {
      // The stamp switch places the first dab of a stroke at once, at the segment's end pressure.
      if (g_brush_stamp && t->engine->stroke_prepared) {
        dist = s;
        t->engine->stroke_prepared = 0;
        shift = p1 - p0;
      }
    }
    void draw(double x, double y, double w, double r) {
      const double q = pressure_at(w);
      t->set_dab_opacity(q);
      t->render(paper, x, y, r, colours.at(t->engine->prs_tables().value(bp_curve_supplement_back, q)));
    }
  };
  Pic* p = pic();
  const bool lazy = g_dab_forms.stroke_pieces;
  policy pol{this,
             p->GetPaper(),
             p0,
             p1_,
             lazy ? 0.0 : std::hypot(x1 - x0, y1 - y0),
             trunc_int(brush->slots[bp_spacing].d),
             brush->slots[bp_prs_spacing].w1 != 0,
             (brush->prs_bits & 1) != 0,
             {}};
  pol.x0 = x0;
  pol.y0 = y0;
  pol.x1 = x1;
  pol.y1 = y1;
  pol.measured = !lazy;
  if (!lazy) {
    walk_dabs(pol, dab_area(dab_reach()), x0, y0, x1, y1, dist_acc);
    return;
  }
  if (curve_area_set_) {
    walk_dabs(pol, curve_area_, x0, y0, x1, y1, dist_acc);
    return;
  }
  walk_dabs(pol, dab_area(dab_reach()), x0, y0, x1, y1, dist_acc);
}

void c_brush_type::timed_dabs(double x0, double y0, double p0, double x1, double y1, double p1_, double t0,
                              double t1_) {
  Pic* p = pic();
  c_paper* paper = p->GetPaper();
  const double span = t1_ - t0;
  const int64_t n = static_cast<int64_t>(std::clamp(span, -9e18, 9e18));
  const double mx = n != 0 ? (x1 - x0) / static_cast<double>(n) : 0;
  const double my = n != 0 ? (y1 - y0) / static_cast<double>(n) : 0;
  const double mp = n != 0 ? (p1_ - p0) / static_cast<double>(n) : 0;
  const double spacing = trunc_int(brush->slots[bp_spacing].d);
  const walk_area area = dab_area(dab_reach());
  const uint32_t fg = BrushEngine::colors()->drawing_color();
  for (int64_t k = 0; k < max_spray_steps; ++k) {
    double d = t0 + static_cast<double>(k);
    if (!(d < t1_)) break;
    if (next_time > d) {
      // Straight to the millisecond of the next dab; the point moves by whole milliseconds.
      const double wait = std::ceil(next_time - d);
      if (!(wait < static_cast<double>(max_spray_steps))) break;
      k += static_cast<int64_t>(wait) - 1;
      continue;
    }
    const double x = x0 + mx * static_cast<double>(k), y = y0 + my * static_cast<double>(k);
    const double q = p0 + mp * static_cast<double>(k);
    const double r = dab_radius_at(q);
    set_dab_opacity(q);
    if (area.contains(x, y)) render(paper, x, y, r, color_to_rgb16(fg));
    next_time = d + std::max(1.0, spacing * r * 0.01);
  }
}

bool c_brush_type::draw_line_plain(double x0, double y0, double w0, double x1, double y1, double w1) {
  Pic* p = pic();
  if (!brush || !engine || !p) return false;
  const double m = std::max(w0, w1) / 2;
  const int left = box_coord(std::min(x0, x1) - m - 2, p->width), top = box_coord(std::min(y0, y1) - m - 2, p->height);
  const int right = box_coord(std::max(x0, x1) + 2 * m + 4, p->width);
  const int bottom = box_coord(std::max(y0, y1) + 2 * m + 4, p->height);
  if (!backup_tiles(left, top, right - left, bottom - top)) return false;
  struct policy {
    c_brush_type* t;
    c_paper* paper;
    double r0, r1, length;
    int sp;
    dab_colour colour;
    double radius(double w) const { return r0 + (r1 - r0) * (w / length); }
    double spacing(double r) const { return sp * r * 0.0078125; }
    double increment(double, double step) const { return step; }
    bool constant() const { return r0 == r1; }
    bool strict() const { return true; }
    void first_step(double&, double) {}
    void draw(double x, double y, double, double r) {
      t->dab_opacity = t->brush->slots[bp_opacity].w0;
      t->render(paper, x, y, r, colour);
    }
  };
  policy pol{this,
             p->GetPaper(),
             w0 / 2,
             w1 / 2,
             std::hypot(x1 - x0, y1 - y0),
             trunc_int(brush->slots[bp_spacing].d),
             color_to_rgb16(BrushEngine::colors()->drawing_color())};
  walk_dabs(pol, dab_area(std::max(w0, w1) + dab_reach()), x0, y0, x1, y1, dist_acc);
  return true;
}

void c_brush_type::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  if (!brush) return;
  if (!dab_near_enough(x, y)) return;
  double sx = x, sy = y;
  int t = static_cast<int>(brush->slots[bp_lattice].d * 0.5);
  if (brush->slots[bp_prs_lattice].w1 != 0) t = static_cast<int>(pressure / 4096 * t);
  if (t >= 1) {
    const double d = x + t / 2.0, e = y + t / 2.0;
    const double c45 = std::cos(pi / 4), s45 = std::sin(pi / 4);
    const double u = d * c45 - e * s45, v = d * s45 + e * c45;
    const double su = std::floor(u / t) * t, sv = std::floor(v / t) * t;
    const double wx = su * c45 + sv * s45, wy = -su * s45 + sv * c45;
    const double k = brush->slots[bp_lattice_snap].d;
    sx = (1 - k) * d + k * wx;
    sy = (1 - k) * e + k * wy;
  }
  if (!brush->aa && r <= 0.5) {
    const double g = static_cast<int>(x), l = static_cast<int>(y);
    if (no_pending) {
      dab_symmetric(paper, g, l, r, colour);
      no_pending = 0;
      prev2x = prev1x = g;
      prev2y = prev1y = l;
      radius2 = radius1 = r;
    } else if (g == prev1x && l == prev1y) {
    } else if (std::abs(static_cast<int>(prev2x - g)) == 1 && std::abs(static_cast<int>(prev2y - l)) == 1 &&
               (g == prev1x || l == prev1y)) {
      // The pending pixel is the corner of a diagonal step: it is never drawn.
      prev1x = g;
      prev1y = l;
      radius1 = r;
    } else {
      dab_symmetric(paper, prev1x, prev1y, radius1, colour);
      prev2x = prev1x;
      prev2y = prev1y;
      radius2 = radius1;
      prev1x = g;
      prev1y = l;
      radius1 = r;
    }
    return;
  }
  dab_symmetric(paper, sx, sy, r, colour);
  no_pending = 1;
}

void c_brush_type::end_paint() {
  if (no_pending || get_brush_mode() == 1) return;
  Pic* p = pic();
  if (!p) return;
  dab_symmetric(p->GetPaper(), prev1x, prev1y, radius1, color_to_rgb16(get_color()));
}

void c_brush_type::dab_symmetric(c_paper* paper, double x, double y, double r, dab_colour colour) {
  const int n = std::clamp(g_brush_rot_symmetry, 1, 60);
  const bool mirror = g_brush_symmetry;
  if (n <= 1 && !mirror) {
    dab_divided(paper, x, y, r, colour);
    return;
  }
  const paint_view_state view = get_paint_view_state(pic());
  if (n > 1) {
    const Pos2d c = view.symmetry_centre;
    const double dx = x - c.x, dy = y - c.y;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * pi * i / n;
      const double X = std::cos(a) * dx - std::sin(a) * dy + c.x, Y = std::sin(a) * dx + std::cos(a) * dy + c.y;
      dab_divided(paper, X, Y, r, colour);
      if (mirror) dab_divided(paper, 2 * c.x - X, Y, r, colour);
    }
    return;
  }
  dab_divided(paper, x, y, r, colour);
  const Pos2d a = view.mirror_point;
  const double m = view.mirror_angle;
  const Pos2d d = pos_rotate(x - a.x, y - a.y, m);
  const Pos2d back = pos_rotate(-d.x, d.y, -m);
  dab_divided(paper, back.x + a.x, back.y + a.y, r, colour);
}

void c_brush_type::dab_divided(c_paper* paper, double x, double y, double r, dab_colour colour) {
  if (!paper || !paper->buffer || !brush) return;
  auto one = [&](double px, double py) {
    if (kernel == kernel_border) {
      double b = brush->slots[bp_border_width].d;
      if (brush->slots[bp_prs_border_width].w1 != 0) b = b * pressure / 4096;
      dab(paper, px, py, std::max(0.4 * r, r - b), colour, kernel_border_inner);
    }
    dab(paper, px, py, r, colour, nullptr);
  };
  const int w = paper->buffer->width, h = paper->buffer->height;
  switch (g_canvas_division) {
    case 1: {
      const int cw = w / 2, ch = h / 2;
      reduce_above(x, cw);
      reduce_above(y, ch);
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
          double X = i * cw + x;
          if (X > w) X -= w;
          one(X, j * ch + y);
        }
      return;
    }
    case 2: {
      const int cw = w / 4, ch = h / 4;
      reduce_above(x, cw);
      const int64_t rows = reduce_above(y, ch);
      x -= static_cast<double>(rows) * (cw / 2);
      raise_below_zero(x, cw);
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          double X = i * cw + x + (j * cw) / 2;
          if (X > w) X -= w;
          one(X, j * ch + y);
        }
      return;
    }
    case 3: {
      const int cw = w / 4, ch = h / 4;
      const int64_t kx = reduce_above(x, cw), ky = reduce_above(y, ch);
      raise_below_zero(x, cw);
      raise_below_zero(y, ch);
      if (kx % 2) x = 3 * cw - x;
      if (ky % 2) y = 3 * ch - y;
      auto fold = [](double v, int c, int extent) {
        if (v > extent) v -= extent;
        if (v > c && v < 2 * c) v = 3 * c - v;
        if (v > 3 * c && v < 4 * c) v = 7 * c - v;
        return v;
      };
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) one(fold(i * cw + x, cw, w), fold(j * ch + y, ch, h));
      return;
    }
    default:
      one(x, y);
  }
}

}  // namespace paint
