#pragma once
// The free transform's pixel work: lifting a layer's content into a bordered copy, rendering the
// copy moved, scaled and turned into the picture's preview object, and putting the result down
// as one undo step.
//
// Mapping: a picture point D shows the source point S = R(angle)((D - picture centre) / scale) +
// centre. Rendering samples the copy bilinearly at each destination pixel's centre, with weights
// out of 65536, so an untouched transform (centre at the picture centre, scale 1, angle 0) or a
// move by whole pixels at scale 1 gives every pixel back exactly. Source positions step in 16.16
// fixed point held in 64 bits, so no picture size or allowed scale overflows them.
//
// Ownership: a c_transform_src owns its copy and, until it is put down, the undo record that
// holds the layer's tiles as they were before the lift. The view and the layer are only referred
// to. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry.h"

namespace paint {

class Pic;
class Layer;
class PicView;
class FloatObject;
class UndoPaintData;
template <int N, int B>
class t_tile;

// The scale a transform may take; anything outside is brought to the nearer end.
constexpr double min_transform_scale = 1.0 / 1000;
constexpr double max_transform_scale = 1000;
double clamp_transform_scale(double scale);

// value x 0.99^-steps for steps <= 0, value x (1 / 0.99)^steps above: one multiplication per
// step. Steps beyond what can bring the scale from one end of the allowed range to the other are
// not taken, as they could change nothing after clamping.
double scale_by_steps(double value, int64_t steps);

// A copy of a layer's pixels in the layer's byte order (blue, green, red, alpha), tile-rounded,
// with a transparent one-pixel border on every side: row -1 and column -1 exist. The rows lie in
// one block.
class tf_bitmap {
 public:
  // Throws "error" when a row cannot be had. Every byte starts 0 when cleared, else only the
  // border's: the caller writes the rest.
  tf_bitmap(int width, int height, bool cleared = true);
  ~tf_bitmap();
  tf_bitmap(const tf_bitmap&) = delete;
  tf_bitmap& operator=(const tf_bitmap&) = delete;

  // Pixel (x, y), x and y from -1 to width and height (the border).
  unsigned char* pixel(int x, int y) const { return rows_[static_cast<size_t>(y + 1)] + 4 * static_cast<size_t>(x + 1); }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;  // without the border
  unsigned char* block_ = nullptr;
  std::vector<unsigned char*> rows_;  // into block_
};

// The transform's four parameters.
struct transform_params {
  double centre_x = 0, centre_y = 0;  // the source point shown at the picture centre
  double scale = 1;
  double angle = 0;  // radians
  bool operator==(const transform_params&) const = default;
};

// The source point shown at picture point (x, y); (0, 0) for scale 0.
Pos2d transform_source_point(const transform_params& p, double width, double height, double x, double y);

class c_transform_src {
 public:
  // Lifts the layer's content (only the selected part when the picture has a selection) into
  // the copy; the layer keeps its colour bytes and loses the lifted alpha. All or nothing: when
  // memory runs out ("error" for the copy, qv_bad_alloc for a tile) the layer is as it was.
  c_transform_src(PicView* view, Layer* layer);
  virtual ~c_transform_src();
  c_transform_src(const c_transform_src&) = delete;
  c_transform_src& operator=(const c_transform_src&) = delete;

  Pos2d source_point(double x, double y) const;
  // Empties the object (a new one on the picture when none is given) and renders every tile
  // the transformed content may reach into it; returns the object. When a tile block cannot be
  // had, qv_bad_alloc leaves a given object empty and deletes a new one.
  FloatObject* render(double centre_x, double centre_y, double scale, double angle, FloatObject* object);
  // Whether destination tile (col, row) can show any lifted pixel under the last parameters.
  bool tile_needed(int col, int row) const;
  // Renders one destination tile from the source point of its top-left pixel's centre.
  void render_tile(t_tile<64, 4>* dest, int col, int row, Pos2d source, double inv_scale, double angle) const;
  // Puts the lifted tiles back into the layer and forgets the lift: what a transform that cannot
  // be committed does. Allocates nothing.
  void restore_layer();
  // Hands the undo record over (null once given).
  std::unique_ptr<UndoPaintData> take_record();

  transform_params params;
  PicView* view;
  Layer* layer;
  Pic* pic;
  std::vector<unsigned char> tile_flags;  // two bytes a picture tile; the first: the lifted tile has content
  std::unique_ptr<tf_bitmap> bitmap;
  int cols, rows;
  std::unique_ptr<UndoPaintData> undo;

 private:
  bool has_content(int col, int row) const { return tile_flags[2 * (static_cast<size_t>(row) * cols + col)] != 0; }
};

}  // namespace paint
