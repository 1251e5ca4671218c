/*
 * Defines the brush engine hook, which answers null by default.
 */
#include "document/brush_engine_ref.h"

namespace paint {

hook<CBrushEngine*()> get_brush_engine([]() -> CBrushEngine* { return nullptr; });

}  // namespace paint
