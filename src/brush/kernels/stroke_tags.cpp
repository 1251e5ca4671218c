#include "brush/kernels/stroke_tags.h"

namespace paint {

stroke_tag_state g_stroke_tags;

int advance_stroke_serial(stroke_tag_state& tags) {
  if (++tags.serial >= 255) tags.serial = 1;
  return tags.serial;
}

}  // namespace paint
