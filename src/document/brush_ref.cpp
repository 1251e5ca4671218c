#include "document/brush_ref.h"

namespace paint {

hook<void(c_brush*)> delete_brush([](c_brush*) {});
hook<c_brush*(const c_brush*)> copy_brush([](const c_brush*) -> c_brush* { return nullptr; });

}  // namespace paint
