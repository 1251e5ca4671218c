#pragma once
// The smoothing steps of the stroke stabiliser, on plain arrays of one coordinate (or of x and y
// together). The stabiliser copies the unread tail of its queue into such arrays, smooths them and
// writes them back, so the sweeps run over contiguous memory.

namespace paint {

// The corner limit of the arc pull: 225 pi / 256 radians (158.203125 degrees).
constexpr double arc_corner_limit = 2.761165418194154;

// One backward and one forward sweep of the 3-point kernel M := (1 - 2w) M + w P + w N over the
// triples (v[i], v[i + 1], v[i + 2]) for i from first to last: backward from last down to first,
// then forward. Only the middles move; v[first] and v[last + 2] are the fixed ends. Nothing when
// last < first.
void kernel_sweep_pair(double* v, int first, int last, double w);
// The same on x and y at once.
void kernel_sweep_pair(double* x, double* y, int first, int last, double w);

// The arc pull on four samples A, B, M, C with weight w: when the run bends gently at M and there
// is no corner at B, M moves by w toward the circle through A, B and C (radially onto it), unless
// it lies too far inside or outside (the radius not between 2/3 and 1.5 times M's distance from
// the centre). Only M moves. A straight or nearly straight run (a turn at B of about a millionth
// of a radian or less, or two of A, B, C coinciding) has no circle and is left alone.
void arc_pull(double ax, double ay, double bx, double by, double& mx, double& my, double cx, double cy, double w);

// One backward and one forward sweep of the arc pull over x[0..n) and y[0..n): backward over
// (A, B, M, C) = (i, i + 1, i + 2, i + 3) for i from n - 4 down to 0, then forward over
// (i + 3, i + 2, i + 1, i) for i from 0 up to n - 4, so B is always M's neighbour on A's side.
void arc_pull_sweep_pair(double* x, double* y, int n, double w);

// Whether |angle_between(A, B, C)| > limit for 0 < limit < pi, always with angle_between's answer
// (direction angles in [0, 2 pi) through acos), but mostly from dot and cross products alone.
bool angle_exceeds(double ax, double ay, double bx, double by, double cx, double cy, double limit);

}  // namespace paint
