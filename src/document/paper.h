#pragma once
// The work surface strokes are painted on, one per picture (which owns it). It keeps, per tile,
// whether the surface holds the current layer's pixels of that tile: every change behind its back
// (another current layer, a layer operation, a paper colour) sets tiles back to not loaded.

#include <cstdint>
#include <memory>

#include "document/tile_info.h"

namespace paint {

class Pic;
class Layer;

struct c_paper_tile_info {
  int32_t state = 0;  // 0 not loaded, 1 painted in the open operation, 2 loaded and clean
  int32_t stamp = 0;
};

class c_paper_tiles_info : public t_tile_info<c_paper_tile_info> {
 public:
  using t_tile_info::t_tile_info;
};

class CPaper {
 public:
  virtual ~CPaper() = default;
  virtual Pic* get_pic() = 0;
  virtual bool mask_tile_used(int col, int row) = 0;
  virtual void reset_tile_states(int value) = 0;
};

class c_paper : public CPaper {
 public:
  c_paper(Pic* pic, int width, int height);
  ~c_paper() override;
  c_paper(const c_paper&) = delete;
  c_paper& operator=(const c_paper&) = delete;

  Pic* get_pic() override { return pic; }
  bool mask_tile_used(int col, int row) override;
  void reset_tile_states(int value) override;

  // Throws "error" unless the surface fits a picture of that size.
  void check_size(int width, int height) const;
  // Every tile becomes not loaded; the bound layer is never recorded, so every rebinding reloads.
  void bind_layer(Layer* layer);
  void stamp_tile(int col, int row, int counter);
  // Loads the reference layer's alpha of one tile into the surface.
  void load_reference_alpha(Layer* reference, int col, int row);

  int tiles_x, tiles_y;
  std::unique_ptr<c_paper_tiles_info> states;
  Layer* bound_layer = nullptr;
  Pic* pic;
};

}  // namespace paint
