#pragma once
// The path of a pen stroke, as the vector stroke fitter builds it. The path owns its items.

#include "foundation/geometry.h"
#include "foundation/ptrvector.h"

namespace vec {

class c_path_item {
 public:
  virtual ~c_path_item() = default;
  paint::Pos2d in_handle{};
  paint::Pos2d out_handle{};
  paint::Pos2d anchor{};
  // At the anchor, then at the quarter points of the segment that starts here.
  double pressure[4] = {};
  unsigned char draw = 1;
};

class Path {
 public:
  Path() = default;
  virtual ~Path() { delete_all(items); }
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  ptrvector<c_path_item> items;  // owned
};

}  // namespace vec
