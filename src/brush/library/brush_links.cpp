#include "brush/library/brush_links.h"

namespace paint {

hook<void(BrushBitmap*)> set_engine_brush_bitmap([](BrushBitmap*) {});
hook<void(AppListener*)> add_app_listener([](AppListener*) {});
hook<void(AppListener*)> remove_app_listener([](AppListener*) {});

}  // namespace paint
