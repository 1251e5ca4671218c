/*
 * Holds the one rotation centre that callers share.
 */
#include "tools/rotation_centre.h"

namespace paint {

c_rotation_centre& rotation_centre() {
  static c_rotation_centre centre;
  return centre;
}

void forget_rotation_centre_on_key_release() {
  c_rotation_centre& c = rotation_centre();
  if (c.drag_running) return;
  // 100000 is above is_set's limit of 10000.
  c.x = c.y = c_rotation_centre::unset;
}

}  // namespace paint
