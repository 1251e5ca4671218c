#include "brush/types/type_registry.h"

#include <memory>

#include "brush/engine/brush_engine.h"
#include "brush/types/brush_type.h"
#include "brush/types/bt_airbrush.h"
#include "brush/types/bt_capture.h"
#include "brush/types/bt_chain.h"
#include "brush/types/bt_letter.h"
#include "brush/types/bt_normal.h"
#include "brush/types/bt_particle.h"
#include "brush/types/bt_pattern.h"

namespace paint {

namespace {

template <typename T>
void add(BrushEngine& engine) {
  auto type = std::make_unique<T>();
  type->engine = &engine;
  engine.registry.push_back(type.get());
  type.release();
}

struct listed_type {
  brush_type_entry entry;
  bool developer_only;
};

constexpr listed_type type_list[] = {
    {{1, "normal", "ノーマル"}, false}, {{4, "letter", "文字"}, false}, {{5, "S1", "S1"}, true},
    {{6, "S2", "S2"}, true},            {{10, "p1", "p1"}, false},      {{11, "p2", "p2"}, false},
    {{12, "p3", "p3"}, false},          {{13, "p4", "p4"}, true},       {{51, "a1", "a1"}, false},
    {{201, "t1", "t1"}, false},         {{203, "t3", "t3"}, true},      {{204, "t4", "t4"}, false},
    {{205, "t5", "t5"}, true},          {{206, "t6", "t6"}, true},
};

}  // namespace

void register_brush_types(BrushEngine& engine) {
  add<c_bt_normal>(engine);
  add<c_bt_p1>(engine);
  add<c_bt_p1b>(engine);
  add<c_bt_p2>(engine);
  add<c_bt_p3>(engine);
  add<c_bt_p4>(engine);
  add<c_bt_a1>(engine);
  add<c_bt_t1>(engine);
  add<c_bt_t3>(engine);
  add<c_bt_t4>(engine);
  add<c_bt_t5>(engine);
  add<c_bt_t6>(engine);
  add<c_bt_letter>(engine);
  add<c_bt_s1>(engine);
}

std::vector<brush_type_entry> listed_brush_types(bool dev_mode) {
  std::vector<brush_type_entry> out;
  for (const listed_type& t : type_list)
    if (dev_mode || !t.developer_only) out.push_back(t.entry);
  return out;
}

}  // namespace paint
