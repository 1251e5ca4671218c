/*
 * Passes changes in the document's colour and layers on to the brush engine and the application's
 * cursor.
 */
#include "app/app_impl.h"

#include "app/app.h"
#include "app/tool_links.h"
#include "brush/engine/brush_engine.h"

namespace paint {

c_app_impl::c_app_impl(c_app0* owner) : PicListener("app_impl"), app(owner) {}

void c_app_impl::OnColorChanged(RgbHsv color, int) {
  // Red goes in the low byte: (0x12, 0x34, 0x56) becomes 0x563412. Without an engine the change is
  // dropped.
  if (BrushEngine* engine = get_paint_engine()) engine->SetColor(color.rgb.r | color.rgb.g << 8 | color.rgb.b << 16);
}

void c_app_impl::OnCurrentLayerChanged(Layer*, Layer*) { app->set_cursor(static_cast<short>(current_tool_ui_mode())); }

void c_app_impl::OnLayerChanged(Layer*, int what) {
  if (what == 0) app->set_cursor(static_cast<short>(current_tool_ui_mode()));
}

}  // namespace paint
