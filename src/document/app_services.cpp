/*
 * Defines the document's service hooks with defaults that do nothing or answer -1 or null.
 */
#include "document/app_services.h"

namespace paint {

hook<int(CPicture*)> register_picture([](CPicture*) { return -1; });
hook<void(int)> mark_picture_deleted([](int) {});
hook<void(CLayer*)> register_layer([](CLayer*) {});
hook<void(CLayer*)> mark_layer_destroyed([](CLayer*) {});
hook<PicView*()> get_current_pic_view([]() -> PicView* { return nullptr; });

}  // namespace paint
