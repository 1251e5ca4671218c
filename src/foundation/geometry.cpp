/*
 * Plane geometry in doubles: vectors, angles, straight lines and the handles of a smooth curve. A
 * line is either vertical at vx or a slope with an intercept, so the vertical flag is tested
 * before the slope is read. Zero lengths and parallel lines yield fixed values instead of errors.
 */
#include "foundation/geometry.h"

#include <cmath>
#include <numbers>

using paint::Pos2d;

double distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

double vec2d_length(const Vec2d& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Vec2d vec2d_add(const Vec2d& a, const Vec2d& b) { return Vec2d(a.x + b.x, a.y + b.y); }

Vec2d vec2d_normalize(const Vec2d& v) {
  double len = vec2d_length(v);
  if (len == 0) return Vec2d(0, 0);
  return Vec2d(v.x / len, v.y / len);
}

// Signed angle from the x axis, -pi to pi: acos covers the half with y >= 0 and the sign of y
// picks the other, so (0, -1) gives -pi/2.
double vector_angle(double x, double y) {
  double len = std::sqrt(x * x + y * y);
  if (len == 0) return 0;
  double c = x / len;
  if (!(c >= -1 && c <= 1)) return 0;
  double a = std::acos(c);
  return y < 0 ? -a : a;
}

namespace {

// 0..2 pi, counter-clockwise from the x axis (y up).
double full_angle(double x, double y, double len) {
  double a = std::acos(x / len);
  return y >= 0 ? a : 2 * std::numbers::pi - a;
}

}  // namespace

// Angle from a to b seen from c, as a difference of two 0..2 pi angles. It is not folded: a at 45
// and b at 315 degrees give 270, not -90.
double angle_between(double ax, double ay, double bx, double by, double cx, double cy) {
  double ux = ax - cx, uy = ay - cy;
  double vx = bx - cx, vy = by - cy;
  double lu = std::sqrt(ux * ux + uy * uy);
  double lv = std::sqrt(vx * vx + vy * vy);
  if (lu == 0 || lv == 0) return 0;
  return full_angle(vx, vy, lv) - full_angle(ux, uy, lu);
}

Pos2d pos_add(double x0, double y0, double x1, double y1) { return Pos2d(x0 + x1, y0 + y1); }

// The second point minus the first, so the result points from first to second.
Pos2d pos_sub(double x0, double y0, double x1, double y1) { return Pos2d(x1 - x0, y1 - y0); }

Pos2d pos_rotate(double x, double y, double a) {
  double c = std::cos(a), s = std::sin(a);
  return Pos2d(x * c - y * s, x * s + y * c);
}

namespace {

Line2d vertical_line(double x) {
  Line2d l;
  l.vertical = true;
  l.vx = x;
  return l;
}

Line2d sloped_line(double slope, double intercept) {
  Line2d l;
  l.slope = slope;
  l.intercept = intercept;
  return l;
}

}  // namespace

Line2d line_through_points(double x0, double y0, double x1, double y1) {
  if (x0 == x1) return vertical_line(x0);
  double slope = (y1 - y0) / (x1 - x0);
  return sloped_line(slope, y0 - x0 * slope);
}

Line2d line_parallel_through(const Line2d& line, double x, double y) {
  if (line.vertical) return vertical_line(x);
  if (line.slope == 0) return sloped_line(0, y);
  return sloped_line(line.slope, y - line.slope * x);
}

Line2d line_perpendicular_through(const Line2d& line, double x, double y) {
  if (line.vertical) return sloped_line(0, y);
  if (line.slope == 0) return vertical_line(x);
  double slope = -1 / line.slope;
  return sloped_line(slope, y - slope * x);
}

// Parallel lines get a fixed point: the origin when both are vertical, l1 at x = 0 when the slopes
// are equal. Otherwise the two equations are set equal: y = 2x + 1 and y = -x + 4 meet at (1, 3).
Pos2d line_intersection(const Line2d& l1, const Line2d& l2) {
  if (l1.vertical && l2.vertical) return Pos2d(0, 0);
  if (l1.vertical) return Pos2d(l1.vx, l2.slope * l1.vx + l2.intercept);
  if (l2.vertical) return Pos2d(l2.vx, l1.slope * l2.vx + l1.intercept);
  if (l1.slope == l2.slope) return Pos2d(0, l1.intercept);
  double x = -(l1.intercept - l2.intercept) / (l1.slope - l2.slope);
  return Pos2d(x, l1.slope * x + l1.intercept);
}

namespace {

// The handle length shrinks with the bend angle below a right angle.
double bent_length(double length, double angle) {
  constexpr double pi = std::numbers::pi;
  if (std::isnan(angle)) return 0;
  angle = std::fabs(angle);
  // Folds a reflex angle, so 270 degrees counts as 90 and keeps the full length; 45 degrees keeps
  // half.
  if (angle > pi) angle = 2 * pi - angle;
  if (angle > 0 && angle < pi / 2) return length * angle / (pi / 2);
  return length;
}

}  // namespace

// Handles for the stretch from p1 to p2. The direction at each end is the normalized sum of the
// unit vectors of the two segments meeting there, and the length is a share of the shorter one,
// cut further at sharp bends.
void curve_handles(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, Pos2d& h1, Pos2d& h2) {
  constexpr double handle_share = 0.3889;
  Vec2d c0(p1.x - p0.x, p1.y - p0.y);
  Vec2d c1(p2.x - p1.x, p2.y - p1.y);
  Vec2d c2(p3.x - p2.x, p3.y - p2.y);
  Vec2d u0 = vec2d_normalize(c0), u1 = vec2d_normalize(c1), u2 = vec2d_normalize(c2);
  Vec2d t1 = vec2d_normalize(vec2d_add(u0, u1));
  Vec2d t2 = vec2d_normalize(vec2d_add(u1, u2));
  double l = vec2d_length(c1);
  double l0 = vec2d_length(c0), l2 = vec2d_length(c2);
  double length1 = (l0 < l ? l0 : l) * handle_share;
  double length2 = (l < l2 ? l : l2) * handle_share;
  length1 = bent_length(length1, angle_between(p0.x, p0.y, p2.x, p2.y, p1.x, p1.y));
  length2 = bent_length(length2, angle_between(p3.x, p3.y, p1.x, p1.y, p2.x, p2.y));
  h1 = Pos2d(p1.x + t1.x * length1, p1.y + t1.y * length1);
  // Subtracted because h2 lies back from p2, against the direction of travel.
  h2 = Pos2d(p2.x - t2.x * length2, p2.y - t2.y * length2);
}
