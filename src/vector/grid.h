#pragma once
// Perspective guide grids. A grid is built once from four clicks and never changes afterwards,
// except for which of its two line groups the hover snapping uses. Group 0 holds the lines that
// run towards the first vanishing point, group 1 the lines across them; each group starts with
// its two borders, followed by its dividing lines in increasing parameter.
//
// Every line and crossing is computed from points and direction vectors, never from slope and
// intercept, so vertical and nearly vertical lines are as exact as any other.

#include <memory>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

namespace paint {

class CBrushEngine;
class CCanvasUI;
class Path;
class Pic;

// One line of a grid.
class c_grid_line {
 public:
  c_grid_line() = default;
  virtual ~c_grid_line() = default;
  c_grid_line(const c_grid_line&) = delete;
  c_grid_line& operator=(const c_grid_line&) = delete;

  // How far p lies from the line, taken as infinite.
  virtual double distance(const Pos2d& p) const = 0;
  // Makes the line the current straight ruler: the engine's ruler record (may be null), the
  // picture's current ruler sub-path (picture may be null) and the view's outline overlay (may be
  // null).
  virtual void apply(Pic* pic, CBrushEngine* ruler, CCanvasUI* ui) const = 0;

  int tag = 0;
};

// The straight line through a and b.
class c_grid_sline : public c_grid_line {
 public:
  c_grid_sline(const Pos2d& pa, const Pos2d& pb) : a(pa), b(pb) {}
  // The perpendicular distance; for a line of zero length, the distance to its point.
  double distance(const Pos2d& p) const override;
  void apply(Pic* pic, CBrushEngine* ruler, CCanvasUI* ui) const override;

  Pos2d a;
  Pos2d b;
};

// One group of lines; owns them.
class c_grid_lines {
 public:
  c_grid_lines() = default;
  virtual ~c_grid_lines();
  c_grid_lines(const c_grid_lines&) = delete;
  c_grid_lines& operator=(const c_grid_lines&) = delete;

  ptrvector<c_grid_line> lines;  // owned
};

class Grid {
 public:
  Grid();
  virtual ~Grid();
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;

  ptrvector<c_grid_lines> groups;  // owned
  int active_group = 0;
  Path* display = nullptr;  // owned: one line sub-path (width 10) per grid line, for the overlay
  Pos2d corner0, corner1, corner2, corner3;
  // A direction whose opposite sides are exactly parallel has no vanishing point: its field
  // stays (0, 0) and its lines are divided parallel to those sides.
  Pos2d vanish1, vanish2;
};

// How the builders divide the two directions: evenly into count0 (group 0) and count1 (group 1)
// parts, or, when custom is set, by the ratio texts.
struct GridDivisions {
  int count0 = 4;
  int count1 = 4;
  bool custom = false;
  AnsiString text0 = "2 3 2";
  AnsiString text1 = "4 4 4 4";
};

// The shared grid texts and flag, edited by the custom grid dialog and the ruler panel.
extern bool g_custom_grid;
extern AnsiString g_grid_ratio_text0;  // group 0, "2 3 2" at start
extern AnsiString g_grid_ratio_text1;  // group 1, "4 4 4 4" at start

// The settings 30502 / 30503 and the shared texts and flag, as the builders below read them.
GridDivisions current_grid_divisions();

// The division parameters a ratio text gives: the running sums of its numbers over their total,
// one fewer than there are numbers; none when the total is not above 0. A token that is not a
// number raises EConvertError.
std::vector<double> grid_ratio_params(const AnsiString& text);

// One-point perspective: vanishing point a, near edge b-c, d a point of the far edge. Throws
// EConvertError for a malformed ratio text and "error" when a line would leave the path range.
std::unique_ptr<Grid> build_one_point_grid(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d);
std::unique_ptr<Grid> build_one_point_grid(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d,
                                           const GridDivisions& divisions);
// Two-point perspective from the corners a, b, c, d in order around the quadrilateral.
std::unique_ptr<Grid> build_two_point_grid(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d);
std::unique_ptr<Grid> build_two_point_grid(const Pos2d& a, const Pos2d& b, const Pos2d& c, const Pos2d& d,
                                           const GridDivisions& divisions);

// Appends the line a-b to the group and its width-10 sub-path to the grid's display path.
void add_grid_line(Grid* grid, c_grid_lines* group, const Pos2d& a, const Pos2d& b);

// The line of the active group nearest to p (the first of equally near ones) becomes the ruler
// (c_grid_line::apply). Nothing for a null grid or an empty or missing group.
void grid_snap_to_nearest_line(Grid* grid, Pic* pic, CBrushEngine* ruler, CCanvasUI* ui, const Pos2d& p);

// Stores the ruler kind (setting 30501); kind 0 also switches the brush engine's ruler off.
void set_ruler_kind(int kind);

// The end of a focus-line guide: the first of p, p + (p - focus), p + 2 (p - focus), ... that lies
// off the canvas (outside 0 <= x <= width, 0 <= y <= height), found in one step however short
// p - focus is. p itself when p is off the canvas or equals the focus.
Pos2d focus_ray_end(const Pos2d& focus, const Pos2d& p, double width, double height);

}  // namespace paint
