#pragma once
// The picture-level objects of a target canvas size while a size change is being built: work
// surface, composite image, the three reduced display caches, per-tile picture information and
// the per-tile composite caches. Refers to the picture; owns everything else it holds. exchange()
// trades them with the picture's, after which it holds (and, deleted, frees) the former ones, so
// a change that fails half-way leaves the picture as it was.

#include <memory>

#include "foundation/dib.h"

namespace paint {

class Pic;
class c_paper;
class c_dib_cache;
class PicTilesInfo;
class Tiles;

class c_canvas_size_temp {
 public:
  // Throws qv_bad_alloc when tile, bitmap or per-tile memory cannot be had; a composite or cache
  // image without pixel memory is reported by has_pixels() instead.
  c_canvas_size_temp(Pic* pic, int width, int height);
  virtual ~c_canvas_size_temp();
  c_canvas_size_temp(const c_canvas_size_temp&) = delete;
  c_canvas_size_temp& operator=(const c_canvas_size_temp&) = delete;

  bool has_pixels() const;
  // Sets the picture's size and tile counts and trades every object with it. Never throws.
  void exchange() noexcept;

  Pic* pic;
  std::unique_ptr<c_paper> paper;
  std::unique_ptr<c_dib24> composite;
  std::unique_ptr<c_dib_cache> caches[3];  // factors 2, 4, 8
  std::unique_ptr<PicTilesInfo> tile_info;
  std::unique_ptr<Tiles> cached_composite;
  int width, height;
};

}  // namespace paint
