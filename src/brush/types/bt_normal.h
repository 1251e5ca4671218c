#pragma once
// The plain brush: every dab of the stroke through the base pipeline, nothing of its own.

#include "brush/types/brush_type.h"

namespace paint {

class c_bt_normal : public c_brush_type {
 public:
  c_bt_normal() { type_id = 1; }
};

}  // namespace paint
