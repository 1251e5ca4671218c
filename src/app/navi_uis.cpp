/*
 * Registers bare listener pointers with the application, so listeners must be removed before their
 * destruction.
 */
#include "app/navi_uis.h"

#include "app/app.h"

namespace paint {

void add_navi_ui(c_navi_ui* ui) {
  if (c_paint_app* app = get_app()) app->navi_uis.push_back(ui);
}

void remove_navi_ui(c_navi_ui* ui) {
  if (c_paint_app* app = get_app()) app->navi_uis.remove(ui);
}

}  // namespace paint
