#include "view/view_services.h"

namespace paint {

hook<void(c_pic_view*)> on_view_changed([](c_pic_view*) {});
hook<Pos2d(TControl*)> cursor_client_pos([](TControl*) { return Pos2d(); });
hook<void(CanvasView*, const std::vector<Layer*>&, int, int)> show_layer_popup(
    [](CanvasView*, const std::vector<Layer*>&, int, int) {});
hook<void()> resume_script_hook([] {});
hook<void(int)> set_tool_cursor([](int) {});
hook<void(const char*)> tool_route_trace([](const char*) {});

}  // namespace paint
