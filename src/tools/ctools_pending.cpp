// Handlers of the tool families still to come that the adapters or the view already call: each
// does nothing until its family lands.

#include "tools/ctools.h"

namespace paint {

void c_ctools::center_rotate_hover(int, int) {}

}  // namespace paint
