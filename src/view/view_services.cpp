/*
 * Binds each hook to its default: view changes and the layer menu go to the application object,
 * the cursor query goes to the platform, and the last two hooks do nothing until something is
 * installed.
 */
#include "view/view_services.h"

#include "app/app.h"
#include "document/layer.h"
#include "platform/gui/controls.h"
#include "platform/input_state.h"

namespace paint {

namespace {

Pos2d cursor_in_client(TControl* control) {
  if (!control) return Pos2d();
  POINT p{0, 0};
  GetCursorPos(&p);
  const TPoint c = control->ScreenToClient(TPoint(p.x, p.y));
  return Pos2d(c.x, c.y);
}

void layer_popup_of_app(CanvasView*, const std::vector<Layer*>& layers, int screen_x, int screen_y) {
  c_paint_app* app = get_app();
  if (!app) return;
  // ShowLayerPopup takes a ptrvector, so the pointers are copied across in the same order, which
  // keeps the topmost layer first.
  ptrvector<Layer> list;
  for (Layer* layer : layers) list.push_back(layer);
  app->ShowLayerPopup(list, screen_x, screen_y);
}

}  // namespace

hook<void(c_pic_view*)> on_view_changed([](c_pic_view* view) {
  if (c_paint_app* app = get_app()) app->view_changed(view);
});
hook<Pos2d(TControl*)> cursor_client_pos(cursor_in_client);
hook<void(CanvasView*, const std::vector<Layer*>&, int, int)> show_layer_menu(layer_popup_of_app);
hook<void()> resume_script_hook([] {});
hook<void(const char*)> tool_route_trace([](const char*) {});

}  // namespace paint
