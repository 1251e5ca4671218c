#include "view/view_services.h"

namespace paint {

hook<void(c_pic_view*)> on_view_changed([](c_pic_view*) {});
hook<Pos2d(TControl*)> cursor_client_pos([](TControl*) { return Pos2d(); });

}  // namespace paint
