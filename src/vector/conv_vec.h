#pragma once
// The curve fitter of the vector freehand brush: it collects one stroke's samples and fits a
// chain of cubic segments to them, in 24.8 fixed point (a sample's coordinates times 256,
// truncated toward zero; callers divide the control points by 256 to draw).
//
// For a run of samples the fit tries handle lengths along the end tangents in 5 % steps of the
// run's chord and keeps the candidate whose curve, cut into eight pieces, holds the most samples
// in the boxes of the pieces' control points. A run whose best candidate holds fewer than 95 % of
// more than 5 samples is halved and fitted again; the next run starts at the last sample of the
// one before. Samples accumulate until clear(); convert() appends to segments.

#include <memory>

#include "foundation/geometry.h"
#include "foundation/ptrvector.h"

namespace paint {

class c_cv_point {
 public:
  virtual ~c_cv_point() = default;
  int x256 = 0, y256 = 0;
  Vec2d tangent;  // unit vector, set by convert(); (0, 0) where the neighbours coincide
  double pressure = 0;  // kept for the caller; the fit does not read it
};

// One candidate curve or a piece of one. The tree below a candidate is built once and then only
// recounted.
class c_cv_bezier {
 public:
  c_cv_bezier() = default;
  virtual ~c_cv_bezier();
  c_cv_bezier(const c_cv_bezier&) = delete;
  c_cv_bezier& operator=(const c_cv_bezier&) = delete;

  // Splits and recounts for i = 1 .. k - 1, stopping once fewer than half of this node's samples
  // are covered.
  void refine(int k);
  // Halves the node (once) unless it is under 3 units across, hands each half the node's samples
  // inside its control box, and refines the halves with i - 1.
  void split(int i);
  // Recounts the samples in the boxes of the leaves below (a sample in two boxes counts twice).
  int update_coverage();

  int x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  ptrvector<c_cv_point> points;  // not owned
  c_cv_bezier* first_half = nullptr;   // owned
  c_cv_bezier* second_half = nullptr;  // owned
  int coverage = 0;
  int handle1_percent = 0, handle2_percent = 0;
};

class c_conv_vec {
 public:
  c_conv_vec() = default;
  virtual ~c_conv_vec();
  c_conv_vec(const c_conv_vec&) = delete;
  c_conv_vec& operator=(const c_conv_vec&) = delete;

  // Appends a sample unless it falls on the same 24.8 position as the last one. A coordinate
  // that is not finite or lies beyond the path coordinate limit throws "error" and adds nothing.
  void add_point(double x, double y, double pressure);
  // Fits the samples into segments; nothing with fewer than two samples. A run too short to fit
  // (fewer than 3 samples) ends the fit and leaves the samples after it unfitted.
  void convert();
  void clear();

  ptrvector<c_cv_point> points;     // owned
  ptrvector<c_cv_bezier> segments;  // owned
  int run_start = 0;
  int run_end = 0;

 private:
  struct handles {
    double x1, y1, x2, y2;
  };
  // The best candidate for the run, null for a run of fewer than 3 samples.
  std::unique_ptr<c_cv_bezier> fit_run(int a);
  void try_candidate(int a, int b, std::unique_ptr<c_cv_bezier>& best);
  int count_in_control_box(int a, int b) const;
  handles handle_points(int a, int b) const;
  void compute_tangents();
};

}  // namespace paint
