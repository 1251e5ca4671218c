#include "document/brush_ref.h"

namespace paint {

hook<void(c_brush*)> delete_brush([](c_brush*) {});

}  // namespace paint
