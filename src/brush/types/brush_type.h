#pragma once
// The base of every brush type: turns the pen points the engine passes on into dabs and puts each
// dab into the picture's work surface. One dab always travels render -> dab_symmetric ->
// dab_divided -> dab; only dab touches pixels. The engine owns its types, binds each to a brush
// and a kernel at every stroke set-up, and drives them on the main thread; only the rows of large
// dabs run on the worker pool, a few tasks claiming chunks of rows, and dab waits for them.
//
// Stroke state (distance walked, smoothing points, the pending pixel of hard one-pixel lines)
// lives from stroke begin to stroke end; the distance walked carries over to the next stroke.
// While tentative (between save_state and restore_state) every work-surface tile is copied before
// it is first painted, so that revert_tiles can put it back.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "brush/kernels/alpha_mix.h"
#include "brush/kernels/span.h"
#include "brush/types/dab_walk.h"
#include "brush/types/pool_backoff.h"
#include "foundation/color_helpers.h"

namespace paint {

class BrushEngine;
class Pic;
class c_brush;
class c_paper;
class c_draw_bitmap2;
struct dab_rows;
struct span_plan;

// A dab's colour: each channel the 8-bit value times 256.
using dab_colour = Rgb16;

// Past this distance from the origin no dab can reach a picture (30000 pixels a side, dabs of at
// most the buffer size): such points are dropped before any conversion to integers.
constexpr double dab_far_away = 1e8;
inline bool dab_near_enough(double x, double y) { return std::fabs(x) < dab_far_away && std::fabs(y) < dab_far_away; }

class c_brush_type {
 public:
  c_brush_type();
  virtual ~c_brush_type();
  c_brush_type(const c_brush_type&) = delete;
  c_brush_type& operator=(const c_brush_type&) = delete;

  // The drawing colour (packed RGB, red in the low byte).
  virtual uint32_t get_color();
  // An empty span with the colour, painting the colour words the type carries (get_color_words,
  // one set for every pixel). The whole-dab path of render_rows relies on both.
  void init_span(c_span& span, dab_colour colour);
  // One dab at (x, y) of radius r; kernel replaces the stroke's kernel when given.
  virtual void dab(c_paper* paper, double x, double y, double r, dab_colour colour, span_kernel kernel);
  virtual void dab_divided(c_paper* paper, double x, double y, double r, dab_colour colour);
  virtual void dab_symmetric(c_paper* paper, double x, double y, double r, dab_colour colour);
  virtual void render(c_paper* paper, double x, double y, double r, dab_colour colour);
  // Dabs along a straight segment; false when its tiles could not be prepared.
  virtual bool draw_segment(double x0, double y0, double p0, double x1, double y1, double p1, double t0, double t1);
  virtual void draw_smooth_segment(double x, double y, double p, double t);
  virtual bool stroke_begin(double x, double y, double p, double t);
  virtual bool stroke_move(double x, double y, double p, double t);
  virtual bool stroke_end(double x, double y, double p, double t);
  virtual void stroke_flush(double x, double y, double p, double t);
  // Binds the type to the engine's brush and kernel for the stroke being set up.
  virtual void setup();
  virtual void end_paint();
  // The colour words the kernels paint with: blue, green, red and a fourth word.
  virtual uint16_t* get_color_words();
  virtual void idle() {}

  // Moves the carried colour (the words get_color_words gives) once per dab, before its coverage
  // is built: toward the texture's gradient colour, another layer's colour, the refill colour and
  // the canvas under (col, row), then by the random HSV jitter. The refill colour is the dab's.
  void update_dab_color(c_paper* paper, int col, int row, dab_colour refill);
  // The share of 256 the refill colour gets per dab ("supplement", by pressure when asked).
  int supplement_amount() const;
  // The tag byte the line eraser would take at (x, y): -1 when its target is already known, the
  // point lies outside the work surface or the pixel there is transparent.
  int tag_at(const c_paper* paper, int x, int y) const;
  // Adds the alpha at (x, y) to sum and 1 to count when the point lies inside the work surface.
  static void sum_alpha_at(const c_paper* paper, int x, int y, int64_t& sum, int& count);

  // Combines one row of dab coverage into the work surface.
  void combine_span(c_span& span, span_kernel kernel, alpha_mix_sums& sums);
  // What combine_span does to every row of the current dab, worked out once.
  span_plan plan_combine(span_kernel kernel) const;
  void combine_planned(c_span& span, const span_plan& plan, alpha_mix_sums& sums) const;
  // The rows of the current dab (size n, or the coverage's size for a negative n), on the worker
  // pool for dabs of 19 pixels and more.
  void render_rows(c_paper* paper, int left, int top, dab_colour colour, span_kernel kernel, int n);
  void blur_rows(c_paper* paper, int left, int top);
  // Prepares the rectangle for painting and, while tentative, copies its tiles first.
  bool backup_tiles(int left, int top, int width, int height);
  void save_state();
  void restore_state();
  void revert_tiles();
  // Frees every saved tile copy of the picture's work surface without putting it back.
  static void drop_saved_tiles(Pic* pic);
  void draw_bezier(double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x3, double y3,
                   double p0, double p3, double t0, double t3);
  bool draw_line_plain(double x0, double y0, double w0, double x1, double y1, double w1);

  // The picture being painted, through the engine; null outside painting.
  Pic* pic() const;

  uint8_t tentative = 0;
  double dist_acc = 0;
  double last_x = 0, last_y = 0, last_p = 0;
  int seg_left = 0, seg_top = 0, seg_right = 0, seg_bottom = 0;
  int smooth_state = 0;
  double p0x = 0, p0y = 0, p1x = 0, p1y = 0, p2x = 0, p2y = 0;
  double t1 = 0, t2 = 0, p1 = 0;
  struct saved_state {
    double dist_acc = 0;
    int smooth_state = 0;
    double p0x = 0, p0y = 0, p1x = 0, p1y = 0, p2x = 0, p2y = 0;
    double t1 = 0, t2 = 0, p1 = 0;
  } saved;
  // The direction of the segment being walked (radians, y up): read it through
  // travel_direction(), which works it out from the segment when first asked.
  mutable double direction = 0;
  double travel_direction() const;
  double rot_acc = 0, rot_step = 0;
  uint8_t smoothing = 1;
  uint8_t spray = 0;
  double next_time = 0;
  span_kernel kernel = nullptr;
  int type_id = 0;
  BrushEngine* engine = nullptr;
  c_brush* brush = nullptr;
  double pressure = 0;
  double opacity_factor = 1.0;
  uint8_t no_pending = 1;
  double prev2x = 0, prev2y = 0, prev1x = 0, prev1y = 0, radius2 = 0, radius1 = 0;
  double dab_opacity = 255.0;
  uint8_t first_pickup = 1;
  int dab_count = 0;  // renders since set-up, for the types that count them
  // Paint on its way from the refill (stage 7) to the dab (stage 0) in the ring mix modes: blue,
  // green, red and the canvas alpha. Kept from stroke to stroke.
  uint16_t colour_ring[8][4] = {};

 protected:
  // The radius and opacity of a dab at pressure q: sets dab_opacity and pressure, returns r.
  double dab_radius_at(double q);
  void set_dab_opacity(double q);
  // Distance-spaced dabs along a segment; see stroke_path.cpp.
  void spaced_dabs(double x0, double y0, double p0, double x1, double y1, double p1);
  void timed_dabs(double x0, double y0, double p0, double x1, double y1, double p1, double t0, double t1);
  // Where a dab can still paint the picture (or a symmetric copy of it can): the picture grown by
  // reach, and the discs of the symmetry; a few pictures around it while the canvas is divided.
  walk_area dab_area(double reach) const;
  // How far from its point a dab of the brush can paint (size, jitter, lattice, blur).
  double dab_reach() const;
  // While a curve is flattened: the walk area of its pieces, worked out once for the curve (every
  // input of it stays as it is while the curve is drawn).
  walk_area curve_area_;
  bool curve_area_set_ = false;
  // Appends a flattened curve point to the pen-stroke record's working points.
  void record_sample(double x, double y, double p, double t);
  // While the line eraser is armed: the serial of the first painted pixel at or around (x, y)
  // becomes its target; none found leaves it armed for the next dab.
  void find_line_eraser_target(const c_paper* paper, double x, double y) const;

 private:
  // The walk of a curve's pieces when every dab has the brush's own size and spacing
  // (curve_walk.h).
  struct lean_curve;
  // Reused row tasks of large dabs, about one per thread; grown to the most a dab has used.
  std::vector<std::unique_ptr<c_draw_bitmap2>> row_tasks_;
  // The rows of the dab being painted.
  std::unique_ptr<dab_rows> rows_;
  // The segment whose direction is still to be worked out (the arc tangent is the dearest step of
  // a short segment, and most brushes never ask).
  mutable bool direction_pending_ = false;
  double direction_dx_ = 0, direction_dy_ = 0;
  pool_backoff pool_backoff_;
};

}  // namespace paint
