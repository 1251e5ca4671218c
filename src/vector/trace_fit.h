#pragma once
// Trace Bezier's fitting: each segment's start handle is turned and stretched so that the curve
// runs along the dark lines of the picture (or the painted pixels of the reference layer), and
// pen pressures are read from how dark the picture is around each point of a finished curve.
//
// Scoring works on integer curves in 24.8 fixed point (coordinates times 256, truncated), halved
// with integer midpoints down to one sample per piece; depth 5 samples 32 points of the curve
// (t = k / 32, k = 0 .. 31). The picture is only read: its composite image, or the reference
// layer's alpha when the picture has a reference layer.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry.h"

namespace paint {

class Pic;
class Layer;
class SubPath;

// What the scorer and the pressure reader see of a picture. Reads the composite as it is; the
// reference layer's alpha is read from the layer's tiles, each tile expanded once and kept for
// the object's life. Refers to the picture, which must outlive it and not change meanwhile.
class trace_image {
 public:
  explicit trace_image(Pic* pic);
  ~trace_image();
  trace_image(const trace_image&) = delete;
  trace_image& operator=(const trace_image&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool uses_reference() const { return reference_ != nullptr; }
  // The score of one sample (picture pixel, truncated): 0 outside the picture; with a reference
  // layer min(alpha, 50), or -1 where the alpha is 0; else 100 for grey below 155, -51 for white
  // (grey 255) and 255 - grey between.
  int sample_score(int x, int y);
  // The sum over the box [x0, x1] x [y0, y1] (inside the picture) of the reference alpha, or of
  // 255 - grey without a reference layer.
  int64_t darkness_sum(int x0, int y0, int x1, int y1);

 private:
  // The alpha plane (64 x 64 bytes) of a reference tile; null for a tile without pixels.
  const unsigned char* alpha_plane(int col, int row);
  int grey(int x, int y) const;
  // Running sums of 255 - grey along composite row y (entry x: columns 0 .. x - 1), made on
  // first use; wide boxes (large brushes) add their rows from these instead of pixel by pixel.
  const int32_t* darkness_prefix(int y);

  Pic* pic_;
  Layer* reference_ = nullptr;
  int width_ = 0, height_ = 0;
  int tiles_x_ = 0;
  std::vector<std::unique_ptr<unsigned char[]>> planes_;
  std::vector<unsigned char> loaded_;
  std::vector<std::unique_ptr<int32_t[]>> prefix_;
};

// A curve in 24.8 fixed point.
class m_bezier_i {
 public:
  m_bezier_i() = default;
  m_bezier_i(int ax0, int ay0, int ax1, int ay1, int ax2, int ay2, int ax3, int ay3)
      : x0(ax0), y0(ay0), x1(ax1), y1(ay1), x2(ax2), y2(ay2), x3(ax3), y3(ay3) {}

  // The curve's score at a depth (see the top of the file); also kept in `scored`. At depth 0
  // only the first control point is sampled. Below -200 a sum loses 200 more and then, below
  // -100, 100 more: a run over white sinks fast.
  int score(trace_image& image, int depth);

  int x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  int scored = 0;
};

// One candidate curve with its fixed-point copy.
class m_bezier {
 public:
  m_bezier(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3);
  virtual ~m_bezier();
  m_bezier(const m_bezier&) = delete;
  m_bezier& operator=(const m_bezier&) = delete;

  Pos2d p[4];
  std::unique_ptr<m_bezier_i> fixed;
  int score = 0;
};

// The candidate with the highest score, the earliest of equal ones; null for none.
m_bezier* best_scored_bezier(const std::vector<std::unique_ptr<m_bezier>>& candidates);

// Fits segment i of the source into the same segment of the copy. With A, B its anchors, H its
// start handle and K its end handle: nothing when |AB|, |AH| or |BK| is 0; otherwise the
// candidates are the source curve and, for every angle offset d of -spread .. spread degrees and
// k = 1 .. 39, the curve (A, A + k |AB| / 40 (cos, sin)(angle of AH + d), K, B). The best one,
// when it scores above 0, gives the copy's out-handle i and in-handle i + 1.
void fit_segment_to_image(trace_image& image, const SubPath& source, SubPath& copy, int i, int spread_degrees);
// A copy of the path with every segment fitted: the first with a spread of 2 degrees, the others
// with none.
std::unique_ptr<SubPath> fit_path_to_image(trace_image& image, const SubPath& source);

// The pressure factor at a picture point: the mean darkness over the box of half the brush size
// around it (clipped to the picture) over 63, within 0.4 .. 1.0, times shape_percent / 100; 1.0
// when the box holds no pixel of the picture.
double pressure_from_image(trace_image& image, double x, double y, double brush_size, int shape_percent);
// Every item's pressure from the picture at its anchor, the two end items halved, then smoothed
// by 100 passes of p[j] = 0.98 p[j] + 0.01 (p[j - 1] + p[j + 1]) over the inner items in place.
void set_trace_pressures(trace_image& image, SubPath& fine, double brush_size, int shape_percent);

}  // namespace paint
