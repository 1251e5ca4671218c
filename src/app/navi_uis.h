#pragma once
// The application's navigator listeners (not owned); nothing without an application.

namespace paint {

class c_navi_ui;
void add_navi_ui(c_navi_ui* ui);
void remove_navi_ui(c_navi_ui* ui);

}  // namespace paint
