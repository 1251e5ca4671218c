// From pen points to dabs: smoothing into cubic curves, the straight segment with its spacing by
// distance (or by time in spray mode), Bezier flattening with pen-stroke recording, the plain
// line, lattice snapping and the one-pixel path of hard thin brushes, symmetry and the canvas
// division. The walk of whole curves with the brush's own size and spacing is curve_walk.h's and
// curve_blocks.cpp's.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/dab/dab_forms.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/pressure/prs_tables.h"
#include "brush/settings/brush.h"
#include "brush/types/bisector.h"
#include "brush/types/brush_type.h"
#include "brush/types/curve_walk.h"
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

// The clamp comes before the cast because converting a double outside the range of int is
// undefined behaviour.
int trunc_int(double v) { return static_cast<int>(std::clamp(v, -2e9, 2e9)); }

// Reduces v by c while it is above c (and above 0); returns the number of reductions. Far values
// are reduced by one division instead of millions of subtractions, to the same result.
int64_t reduce_above(double& v, double c) {
  // The tests are negated so that a NaN in either value, like a c of 0, leaves v as it is and
  // returns 0.
  if (!(c > 0) || !(v > c)) return 0;
  // The quotient is only an estimate; the two loops settle k exactly. For v = 250 and c = 100 the
  // estimate is 1, the first loop makes it 2 and v ends at 50. An exact multiple stops at c, not
  // at 0: 200 gives k = 1 and v = 100.
  int64_t k = static_cast<int64_t>(std::max(0.0, std::floor((v - c) / c)));
  while (v - static_cast<double>(k) * c > c) ++k;
  while (k > 0 && v - static_cast<double>(k - 1) * c <= c) --k;
  v -= static_cast<double>(k) * c;
  return k;
}

// Raises v by c while it is below 0; returns the number of steps.
int64_t raise_below_zero(double& v, double c) {
  if (!(c > 0) || !(v < 0)) return 0;
  // Same estimate and correction as above: -250 with c = 100 starts at 2, ends at 3 and leaves 50,
  // while -200 takes 2 steps to exactly 0.
  int64_t k = static_cast<int64_t>(std::max(0.0, std::floor(-v / c)));
  while (v + static_cast<double>(k) * c < 0) ++k;
  while (k > 0 && v + static_cast<double>(k - 1) * c >= 0) --k;
  v += static_cast<double>(k) * c;
  return k;
}

}  // namespace

// Bit 0 of prs_bits lets pressure act on the size. Without it the radius is half the size at every
// pressure and the minimum size plays no part.
double c_brush_type::dab_radius_at(double q) {
  const double half = brush->size / 2;
  if (!(brush->prs_bits & 1)) return half;
  return prs_radius(half, engine->prs_tables().value(bp_curve_size, q), brush->slots[bp_min_size].d, brush->aa);
}

void c_brush_type::set_dab_opacity(double q) {
  const int g = brush->slots[bp_opacity].w0;
  int h = g;
  // Bit 1 lets pressure act on the opacity, in whole numbers: 200 at a curve value of 2048 gives
  // 100. The minimum below is a percentage of the full setting, so 60 would lift that result to
  // 120.
  if (brush->prs_bits & 2) h = std::min(g, g * engine->prs_tables().value(bp_curve_opacity, q) / 4095);
  dab_opacity = std::max<double>(h, g * brush->slots[bp_min_opacity].d * 0.01);
  pressure = q;
}

bool c_brush_type::stroke_begin(double x, double y, double p, double t) {
  last_x = x;
  last_y = y;
  last_p = p;
  // A made-up point one pixel away keeps the equality test in draw_smooth_segment from dropping
  // the first move. State 2 replaces it with a reflected point before any curve is drawn from it.
  p0x = x - 1;
  p0y = y - 1;
  p1x = x;
  p1y = y;
  p1 = p;
  t1 = t;
  smooth_state = 1;
  smoothing = brush && brush->slots[bp_curve_interp].w1 != 0;
  spray = brush && brush->slots[bp_spray].w1 != 0;
  // Makes the first spray dab due at the very start of the stroke. After that next_time carries
  // from segment to segment, so the rhythm does not restart at each pen point.
  next_time = t;
  if (engine) kernel = engine->GetCombineFunc();
  return true;
}

// With smoothing the result is true even while points are only being collected. Without it the
// start moves on to the new point even if draw_segment failed, so the next segment never begins at
// an old point.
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

// Drawing lags one point behind the pen, since the curve from p1 to p2 takes its handles from a
// point on either side. For pen points A, B, C the call for B only stores it, the call for C draws
// A to B, and stroke_end draws B to C.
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
    // The first curve has no point before its start, so one is derived from the three known
    // points. Control then runs on into state 3, and the curve is drawn in this same call.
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
  // Slides the window one point along. No pressure is kept for p2: a curve ends at the newest
  // point's pressure and the next begins there, so pressure does not jump where curves join.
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
  // In states 1 and 2 no curve has been drawn yet and there is no reflected p0 to build on, so
  // nothing is drawn here.
  if (!smoothing || smooth_state <= 2) return false;
  // The mirror image of the start: the missing point after p2 is derived from the last three, and
  // it pushes out the curve still waiting. Its pressure of 1.0, on a scale that runs to 4096, lets
  // the stroke's last curve fade to almost nothing.
  const Pos2d e = reflect_on_bisector(Pos2d(p2x, p2y), Pos2d(p1x, p1y), Pos2d(p0x, p0y));
  draw_smooth_segment(e.x, e.y, 1.0, t);
  // In state 0 draw_smooth_segment ignores further points until stroke_begin sets the state again.
  smooth_state = 0;
  if (engine) engine->UpdatePic();
  return true;
}

void c_brush_type::stroke_flush(double x, double y, double p, double t) {
  // Without smoothing every segment was drawn as its point arrived, so nothing is waiting.
  if (!smoothing) return;
  if (smooth_state > 2) stroke_end(x, y, p, t);
  smooth_state = 0;
}

// Halves the curve until each piece is shorter than half a pixel on both axes, then hands the
// pieces on in stroke order. Depending on g_dab_forms and the brush, a piece goes to draw_segment
// or to lean_curve, or lean_curve walks the whole curve without any halving here.
void c_brush_type::draw_bezier(double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x3,
                               double y3, double p0, double p3, double t0, double t3) {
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
    // These initialisers read s, w and h, so they must stay declared after them.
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
        // A Bezier curve stays inside the hull of its control points, so a piece with all four
        // beyond the same edge cannot come back into view. A dropped piece records no sample and
        // takes no part in the dab walk.
        if ((ax < lo && bx < lo && cx < lo && dx < lo) || (ay < lo && by < lo && cy < lo && dy < lo) ||
            (ax > right && bx > right && cx > right && dx > right) ||
            (ay > bottom && by > bottom && cy > bottom && dy > bottom))
          return;
      }
      // A straight, evenly paced run of 100 pixels needs 8 halvings to get here, as 100 / 256 is
      // 0.39. The depth limit ends the recursion for curves too long to become that short.
      if ((std::fabs(dy - ay) < 0.5 && std::fabs(dx - ax) < 0.5) || depth >= max_bezier_depth) {
        type->record_sample(ax, ay, pa, ta);
        if (lean)
          lean->piece(ax, ay, pa, dx, dy, pd);
        else
          type->draw_segment(ax, ay, pa, dx, dy, pd, ta, td);
        return;
      }
      // Midpoints of midpoints split the curve exactly at its middle parameter. Both halves share
      // the point mx, my, so no gap opens between them; pressure and time are simply averaged.
      const double abx = (ax + bx) / 2, aby = (ay + by) / 2, bcx = (bx + cx) / 2, bcy = (by + cy) / 2;
      const double cdx = (cx + dx) / 2, cdy = (cy + dy) / 2;
      const double abcx = (abx + bcx) / 2, abcy = (aby + bcy) / 2, bcdx = (bcx + cdx) / 2, bcdy = (bcy + cdy) / 2;
      const double mx = (abcx + bcdx) / 2, my = (abcy + bcdy) / 2;
      const double pm = (pa + pd) / 2, tm = (ta + td) / 2;
      // The earlier half must run first, because the spacing of the dabs and the recorded samples
      // both continue from the piece before.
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
  // spaced_dabs uses curve_area_ only while this is set. A straight segment drawn afterwards,
  // perhaps with another brush size, works out its own area.
  curve_area_set_ = true;
  f.within = f.inside(x0, y0) && f.inside(c1x, c1y) && f.inside(c2x, c2y) && f.inside(x3, y3);
  lean_curve lean{};
  // The lean form works out one radius and one spacing for the whole curve. That holds only when
  // pressure acts on neither, dabs are placed by distance, and the walk area is the plain
  // rectangle without symmetry discs.
  if (g_dab_forms.lean_pieces && engine && !spray && !(brush->prs_bits & 1) && brush->slots[bp_prs_spacing].w1 == 0 &&
      curve_area_.discs == 0 && !curve_area_.unbounded) {
    const double half = brush->size / 2;
    lean.t = this;
    lean.paper = p->GetPaper();
    lean.width = p->width;
    lean.height = p->height;
    lean.r = prs_radius(half, 4096, brush->slots[bp_min_size].d, brush->aa);
    lean.half = half;
    // The setting counts in 128ths of the radius: 24 with a radius of 20 puts dabs 3.75 pixels
    // apart. It has to match spacing() in spaced_dabs, or the two forms would place dabs
    // differently.
    lean.spacing = trunc_int(brush->slots[bp_spacing].d) * half * 0.0078125;
    // One step is a 32nd of the spacing, about 0.117 pixels for a spacing of 3.75. The lower bound
    // of 0.02 limits the number of steps for tiny spacings.
    lean.step = std::max(0.02, lean.spacing * 0.03125);
    lean.same_preparing = is_layer_paint(static_cast<unsigned short>(p->paint_kind));
    f.lean = &lean;
    auto in_picture = [&](double x, double y) { return x >= 0 && x < lean.width && y >= 0 && y < lean.height; };
    // With all four control points in the picture the whole curve is too, so it can be walked
    // without testing pieces. Otherwise it is still halved below, with lean taking the pieces. A
    // stamp dab still to be placed also rules out the whole walk.
    if (lean.spacing > 0 && !(g_brush_stamp && engine->stroke_prepared) && in_picture(x0, y0) &&
        in_picture(c1x, c1y) && in_picture(c2x, c2y) && in_picture(x3, y3)) {
      // whole_counted may decline a curve by returning false; whole then walks it.
      if (!g_dab_forms.counted_steps || !lean.whole_counted(x0, y0, c1x, c1y, c2x, c2y, x3, y3, p0, p3, t0, t3))
        lean.whole(x0, y0, c1x, c1y, c2x, c2y, x3, y3, p0, p3, t0, t3);
      return;
    }
  }
  f.run(x0, y0, c1x, c1y, c2x, c2y, x3, y3, p0, p3, t0, t3, 0);
}

void c_brush_type::record_sample(double x, double y, double p, double t) {
  c_pen_points* record = engine ? engine->pen_record : nullptr;
  // The first point of a stroke must already be in the list, since the distance is measured from
  // its last entry. Tentative strokes leave no record.
  if (!record || tentative || record->working_points.empty()) return;
  const c_pen_point* last = record->working_points.back();
  const double dx = x - last->x, dy = y - last->y;
  // Compares squares to spare the root: only points more than 3 pixels from the last one are kept.
  // A move of (2, 2) gives 8 and is skipped, (3, 1) gives 10 and is stored.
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
  // Only the vector is kept here; travel_direction works out the angle if something asks for it,
  // so most segments can go without the arctangent.
  direction_pending_ = true;
  // The tiles under the whole box must be backed up before the first dab changes them. If that
  // fails, nothing is drawn and the seg_ bounds keep their old values.
  if (!backup_tiles(left, top, right - left, bottom - top)) return false;
  seg_left = left;
  seg_top = top;
  seg_right = right;
  seg_bottom = bottom;
  // A start time of 0 counts as no time at all: such a segment is spaced by distance even in spray
  // mode.
  if (spray && t0 != 0)
    timed_dabs(x0, y0, p0, x1, y1, p1_, t0, t1_);
  else
    spaced_dabs(x0, y0, p0, x1, y1, p1_);
  return true;
}

double c_brush_type::travel_direction() const {
  if (direction_pending_) {
    const double dx = direction_dx_, dy = direction_dy_, length = std::sqrt(dx * dx + dy * dy);
    // The sign is turned because y grows downwards: a segment going straight up, (0, -5), gives
    // plus pi / 2. A segment without length gives 0.
    direction = length > 0 ? -std::atan2(dy, dx) : 0;
    direction_pending_ = false;
  }
  return direction;
}

// Bounds the points whose dabs could still touch the picture, so that the walk can pass over the
// rest. Too small an area would lose dabs at the edges; too large a one only costs time.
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
    // The farthest corner sets the radius: from the middle of a 300 by 400 picture it is 250.
    // Rotation takes precedence over the mirror, as in dab_symmetric, so at most one disc is
    // added.
    double far = 0;
    for (double cx : {0.0, w})
      for (double cy : {0.0, h}) far = std::max(far, std::hypot(cx - c.x, cy - c.y));
    area.cx[area.discs] = c.x;
    area.cy[area.discs] = c.y;
    // The reach counts one and a half times because it is measured per axis, and a dab off a
    // corner may lie 1.42 times as far away.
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
  // Takes the full size where the radius would be half of it, then adds room for jitter and for
  // the shift onto the lattice. Size 40 with a jitter of 0.5 and no lattice gives 78.
  return brush->size * (1 + 1.5 * jitter) + lattice * 2 + 8;
}

// Places dabs by distance. The policy answers walk_dabs' questions about radius, spacing and step
// and draws each dab; dist_acc is a member, so distance left over from one segment counts towards
// the first dab of the next.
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
      // Linear along the segment: from 1024 to 3072, 5 pixels into a length of 10, it gives 2048.
      return p0 + (p1 - p0) * (w / length) + shift;
    }
    double radius(double w) { return t->dab_radius_at(pressure_at(w)); }
    double spacing(double r) const { return sp * r * 0.0078125; }
    // With pressure on spacing a step counts in proportion to the pressure. At 2048 it counts
    // half, so dabs lie twice as far apart as at 4096.
    double increment(double w, double step) { return prs_spacing ? step * pressure_at(w) / 4096 : step; }
    // Tells whether radius and increment stay the same along the segment. Opacity may still
    // change, as draw works it out for each dab.
    bool constant() const { return p0 == p1 || (!by_size && !prs_spacing); }
    bool strict() const { return false; }
    void first_step(double& dist, double s) {
      // The stamp switch places the first dab of a stroke at once, at the segment's end pressure.
      if (g_brush_stamp && t->engine->stroke_prepared) {
        // A distance equal to the spacing makes a dab due at once. Clearing stroke_prepared limits
        // this to one segment per stroke, and shift lifts the pressure at w = 0 to p1: 500 + (900
        // - 500) = 900.
        dist = s;
        t->engine->stroke_prepared = 0;
        shift = p1 - p0;
      }
    }
    void draw(double x, double y, double w, double r) {
      const double q = pressure_at(w);
      // Must come before render, which reads the pressure stored here for the lattice and the
      // border width.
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
  // The slopes are per whole millisecond: 80 pixels in 8 ms make 10 per step. A span under one
  // millisecond gives n = 0 and slopes of 0, so its dab stays at the start point.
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
      // One less than the wait, because the loop adds the last millisecond itself. With d = 10 and
      // next_time = 12.4 the wait is 3 and the next pass stands at 13.
      k += static_cast<int64_t>(wait) - 1;
      continue;
    }
    const double x = x0 + mx * static_cast<double>(k), y = y0 + my * static_cast<double>(k);
    const double q = p0 + mp * static_cast<double>(k);
    const double r = dab_radius_at(q);
    set_dab_opacity(q);
    // A point outside the area is not drawn but still moves next_time on, so the spray keeps its
    // rhythm when the pen comes back.
    if (area.contains(x, y)) render(paper, x, y, r, color_to_rgb16(fg));
    // The pause grows with the radius: a spacing of 50 at radius 10 waits 5 ms. It is never under
    // 1 ms, the length of one step.
    next_time = d + std::max(1.0, spacing * r * 0.01);
  }
}

// Draws a line whose width runs from w0 to w1, independent of the brush's size and of pressure. It
// shares dist_acc with the strokes, so the leftover distance carries over here too.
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
  // dab_reach knows only the brush's own size, so the line's greater width is added; otherwise
  // wide dabs near the edge could be missed.
  walk_dabs(pol, dab_area(std::max(w0, w1) + dab_reach()), x0, y0, x1, y1, dist_acc);
  return true;
}

void c_brush_type::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  if (!brush) return;
  if (!dab_near_enough(x, y)) return;
  double sx = x, sy = y;
  int t = static_cast<int>(brush->slots[bp_lattice].d * 0.5);
  // The cell is half the setting, cut to whole pixels, and shrinks with pressure: 20 gives 10, and
  // 5 at a pressure of 2048. Below 1 there is no snapping.
  if (brush->slots[bp_prs_lattice].w1 != 0) t = static_cast<int>(pressure / 4096 * t);
  if (t >= 1) {
    // The lattice stands at 45 degrees: the point is shifted by half a cell, turned, floored to a
    // cell corner and turned back. With t = 10, (12, 3) becomes (17, 8), falls into cell (0, 10)
    // and comes back as (7.07, 7.07).
    const double d = x + t / 2.0, e = y + t / 2.0;
    const double c45 = std::cos(pi / 4), s45 = std::sin(pi / 4);
    const double u = d * c45 - e * s45, v = d * s45 + e * c45;
    const double su = std::floor(u / t) * t, sv = std::floor(v / t) * t;
    const double wx = su * c45 + sv * s45, wy = -su * s45 + sv * c45;
    // Mixes the two positions: 1 puts the dab on the lattice point, 0 leaves it at the shifted
    // point d, e.
    const double k = brush->slots[bp_lattice_snap].d;
    sx = (1 - k) * d + k * wx;
    sy = (1 - k) * e + k * wy;
  }
  if (!brush->aa && r <= 0.5) {
    const double g = static_cast<int>(x), l = static_cast<int>(y);
    // Hard thin strokes run one pixel late, so that corners can be left out. After (0, 0) and (1,
    // 0), the pixel (1, 1) is diagonal to prev2, so it replaces the pending (1, 0). A repeat of
    // the pending pixel changes nothing.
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
      // The new pixel shows that the pending one is no corner, so it is drawn now, with the radius
      // it was given when it arrived.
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
  // Nothing is pending after an ordinary dab, so end_paint adds no pixel and the next thin dab
  // starts a fresh path.
  no_pending = 1;
}

void c_brush_type::end_paint() {
  // The last thin pixel has no successor to push it out, so it is drawn here, unless nothing is
  // pending.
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
      // Turn 0 is the dab itself. With n = 4, a dab 10 pixels right of the centre also lands
      // below, left and above it; the mirror doubles these to 8 by reflecting across the vertical
      // line through the centre.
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
  // Turns the point into the mirror's own frame, negates x there and turns it back.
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
      // The inner dab is drawn first, narrower by the border width but never under 0.4 of the
      // radius: at radius 10 a border of 3 gives 7, and one of 8 gives 4.
      dab(paper, px, py, std::max(0.4 * r, r - b), colour, kernel_border_inner);
    }
    dab(paper, px, py, r, colour, nullptr);
  };
  const int w = paper->buffer->width, h = paper->buffer->height;
  switch (g_canvas_division) {
    case 1: {
      // Two by two cells: in a picture 300 wide, x = 200 folds to 50 and is drawn at 50 and 200,
      // so one copy lies under the pen.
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
      // Each row of cells is shifted half a cell against the one above, so the rows crossed are
      // taken back out of x. At 400 by 400, (130, 150) folds to x = 30, becomes -20, then 80; row
      // 1 adds 50 and the first copy is at 130 again.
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
      // Neighbouring cells mirror each other, so a point from an odd cell is turned round before
      // copying. With w = 400, x = 130 folds to 30 and becomes 270; the copies land at 270, 330,
      // 70 and 130, the last under the pen.
      if (kx % 2) x = 3 * cw - x;
      if (ky % 2) y = 3 * ch - y;
      // Wraps a copy past the far edge once, then mirrors it within the second or fourth cell:
      // with c = 100, 170 becomes 130 and 370 becomes 330.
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
