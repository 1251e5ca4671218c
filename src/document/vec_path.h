#pragma once
// The outline of a pen stroke: a chain of cubic segments with five pressures on each (at the
// start anchor, at its quarter points, at the end anchor), on the pen scale 0..4096. The path
// owns its items. The geometry on it lives in the vector library.

#include <memory>

#include "foundation/geometry.h"
#include "foundation/ptrvector.h"

namespace vec {

// Segment i runs anchor(i), out_handle(i), in_handle(i + 1), anchor(i + 1) and carries
// pressure(i), pressure_q1..q3(i), pressure(i + 1); the last item's quarter pressures and flag
// belong to no segment. A plain record: copied by value.
class c_path_item {
 public:
  paint::Pos2d in_handle{};
  paint::Pos2d out_handle{};
  paint::Pos2d anchor{};
  double pressure = 0.0;
  double pressure_q1 = 1.0;
  double pressure_q2 = 1.0;
  double pressure_q3 = 1.0;
  unsigned char draw_segment = 1;  // 0: the brush engine skips the segment that starts here
};

inline c_path_item* copy_vec_path_item(const c_path_item* item) { return new c_path_item(*item); }

class Path {
 public:
  Path() = default;
  virtual ~Path() { delete_all(items); }
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  // A new path with a copy of every item.
  static Path* Clone(const Path& path) {
    auto copy = std::make_unique<Path>();
    for (const c_path_item* item : path.items) {
      std::unique_ptr<c_path_item> c(copy_vec_path_item(item));
      copy->items.push_back(c.get());
      c.release();
    }
    return copy.release();
  }

  ptrvector<c_path_item> items;  // owned
};

}  // namespace vec
