// The path filler's operations behind the closed-figure tools.

#include "tools/area_operation.h"

#include "vector/fill_path.h"

namespace paint {

// Turns an area_request into one path filler call, with opacity, antialias and texture passed to
// each operation. Only select gets replace, and path is not read here. A value outside the
// enumeration runs nothing.
hook<void(c_fill_path_data&, const area_request&)> run_area_operation([](c_fill_path_data& fill,
                                                                          const area_request& r) {
  switch (r.op) {
    case area_op::fill: fill.fill(r.opacity, r.antialias, r.texture); break;
    case area_op::erase: fill.erase(r.opacity, r.antialias, r.texture); break;
    case area_op::select: fill.select(r.opacity, r.antialias, r.texture, r.replace); break;
    case area_op::deselect: fill.deselect(r.opacity, r.antialias, r.texture); break;
  }
});

}  // namespace paint
