#include "brush/types/type_registry.h"

#include <memory>

#include "brush/engine/brush_engine.h"
#include "brush/types/brush_type.h"
#include "brush/types/bt_normal.h"

namespace paint {

namespace {

template <typename T>
void add(BrushEngine& engine) {
  auto type = std::make_unique<T>();
  type->engine = &engine;
  engine.registry.push_back(type.get());
  type.release();
}

}  // namespace

void register_brush_types(BrushEngine& engine) { add<c_bt_normal>(engine); }

}  // namespace paint
