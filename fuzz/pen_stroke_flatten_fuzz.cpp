// A pen stroke's path comes from pen-stroke files and scripts, so its numbers can be anything.
// The bytes are read as doubles, seven to a path item (anchor, out-handle, in-handle, pressure).
// Whatever they are, flattening must either refuse the path with "error" or end with a bounded
// number of points, and the distances must stay finite or the documented sentinels.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "document/pen_points.h"
#include "document/vec_path.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t item_bytes = 7 * sizeof(double);
  size_t n = size / item_bytes;
  if (n > 8) n = 8;  // each segment may give 65536 points; a few segments show every path
  c_pen_points stroke;
  stroke.path = new vec::Path;
  for (size_t i = 0; i < n; ++i) {
    double v[7];
    std::memcpy(v, data + i * item_bytes, item_bytes);
    auto* item = new vec::c_path_item;
    item->anchor = Pos2d(v[0], v[1]);
    item->out_handle = Pos2d(v[2], v[3]);
    item->in_handle = Pos2d(v[4], v[5]);
    item->pressure = v[6];
    stroke.path->items.push_back(item);
  }
  try {
    stroke.flatten();
  } catch (const char*) {
    if (!stroke.raw_points.empty()) std::abort();
    return 0;
  }
  int segments = n > 1 ? static_cast<int>(n) - 1 : 0;
  if (stroke.raw_points.size() > segments * (1 << 16) + 1) std::abort();
  if (stroke.raw_points.size() > max_flattened_points) std::abort();
  if (stroke.raw_points.size() != stroke.working_points.size()) std::abort();
  double d = stroke.distance_to(0, 0);
  if (std::isnan(d) || d > 1e7) std::abort();
  if (stroke.raw_points.size() <= 4096) {  // the stroke-to-stroke distance is quadratic by nature
    double s = stroke_to_stroke_distance(&stroke, &stroke);
    if (std::isnan(s) || s > 1e11) std::abort();
  }
  return 0;
}
