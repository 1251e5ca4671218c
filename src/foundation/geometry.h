#pragma once
// 2-D vectors, lines and angles in doubles, and the handle rule of the curve tools.

struct Vec2d {
  Vec2d() = default;
  Vec2d(double vx, double vy) : x(vx), y(vy) {}
  double x = 0;
  double y = 0;
};

namespace paint {

struct Pos2d {
  Pos2d() = default;
  Pos2d(double px, double py) : x(px), y(py) {}
  double x = 0;
  double y = 0;
};

}  // namespace paint

// A vertical line is x = vx; any other is y = slope x + intercept.
struct Line2d {
  double slope = 0;
  double intercept = 0;
  bool vertical = false;
  double vx = 0;
};

double distance(double x0, double y0, double x1, double y1);
double vec2d_length(const Vec2d& v);
Vec2d vec2d_add(const Vec2d& a, const Vec2d& b);
// The unit vector; (0, 0) for the zero vector.
Vec2d vec2d_normalize(const Vec2d& v);
// acos(x / length), negative below the x axis; 0 for the zero vector.
double vector_angle(double x, double y);
// The angle at C from A to B, in -2 pi..2 pi; 0 when A or B lies on C.
double angle_between(double ax, double ay, double bx, double by, double cx, double cy);
paint::Pos2d pos_add(double x0, double y0, double x1, double y1);
// The second point minus the first.
paint::Pos2d pos_sub(double x0, double y0, double x1, double y1);
paint::Pos2d pos_rotate(double x, double y, double a);

Line2d line_through_points(double x0, double y0, double x1, double y1);
Line2d line_parallel_through(const Line2d& line, double x, double y);
Line2d line_perpendicular_through(const Line2d& line, double x, double y);
// Parallel or identical lines give the first line's point at x = 0; two vertical lines (0, 0).
paint::Pos2d line_intersection(const Line2d& l1, const Line2d& l2);

// The inner Bezier handles of the segment p1-p2 of a run p0, p1, p2, p3: h1 near p1, h2 near p2,
// along the bisecting tangents, shorter where the run bends sharply.
void curve_handles(const paint::Pos2d& p0, const paint::Pos2d& p1, const paint::Pos2d& p2, const paint::Pos2d& p3,
                   paint::Pos2d& h1, paint::Pos2d& h2);
