#pragma once
// Interpolating curves through a few control points (pressure and tone curves), and their text
// form: the points as decimal integers x' y' x' y' ... with x' = x * 4096 and y' = y * 4096
// truncated toward zero, separated by single blanks.

#include <vector>

#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

struct c_spline_point {
  double x;
  double y;
};

// A natural cubic spline. The spline owns its points (deleted with it); callers keep x
// increasing and call build() after every change of the points, since eval() reads what the last
// build computed. Coordinates are finite: adding a NaN or an infinity throws "error". A negative
// coordinate is taken as 0, since the text form has no sign.
//
// Rules for points the maths cannot take as they are: with two points the curve is the straight
// line from the first y at x = 0 to the second y at x = 1, whatever their x. With three or more, a
// point whose x is not above the x of the last point taken into the curve is left out of it (it
// stays in the list): points with equal x merge into the first of them, so the curve never
// divides by a zero-width interval. When only one point is left the curve is flat at its y.
class c_spline {
 public:
  c_spline();
  virtual ~c_spline();
  c_spline(const c_spline&) = delete;
  c_spline& operator=(const c_spline&) = delete;

  void add_point(double x, double y);
  // Before index i; i == count appends.
  void insert_point(double x, double y, int i);
  // The first and the last point cannot be removed; other indices outside the list are ignored.
  void delete_point(int i);
  virtual void build();
  // Outside the first and last point the end intervals' cubics are extended. A NaN x is taken as
  // the first point's x, an infinite one as the nearest end point's x.
  virtual double eval(double x);

  const ptrvector<c_spline_point>& points() const { return points_; }

 private:
  ptrvector<c_spline_point> points_;
  // From the last build: x, y, z (a sixth of the second derivative), the diagonal work array
  // and the interval widths of the points taken into the curve.
  std::vector<double> x_, y_, z_, d_, h_;
  int built_count_ = 0;  // points in the list at the last build
  int curve_count_ = 0;  // points taken into the curve at the last build
};

// "" for a null spline.
AnsiString spline_to_text(const c_spline* spline);
// A new, built spline owned by the caller; the empty text gives the line through (0, 0) and
// (1, 1). Anything but digits, blanks and tabs, or an odd count of numbers, raises EConvertError.
c_spline* spline_from_text(const AnsiString& text);
// Skips blanks and tabs, reads decimal digits, skips blanks and tabs again; EConvertError when
// there are no digits or the value passes the int range.
int parse_uint(const char*& cursor);
