// The tool box's life and the tool windows as a group: the window each window command toggles,
// toggling one, all, and hiding or showing everything at once (Tab).

#include "app/app.h"
#include "app/menu_form.h"
#include "app/quorvalin_form.h"
#include "app/tool_box.h"
#include "app/ui_mgr.h"
#include "panels/custom_window_form.h"
#include "panels/tool_form.h"
#include "platform/gui/application.h"

namespace paint {

void c_paint_app::create_tool_box() {
  if (get_tool_box() || !Application) return;
  create_object<TToolBoxForm>(nullptr)->Show();
}

void c_paint_app::destroy_tool_box() {
  if (TToolBoxForm* box = get_tool_box()) box->Free();
}

TToolForm* c_paint_app::get_tool_form(int command_id) const {
  return find_tool_form(tool_window_key(command_id));
}

void c_paint_app::toggle_tool_form(TToolForm* form) {
  if (!form) return;
  if (!form->Visible()) {
    form->Show();
    form->closed = 0;
    form->SetFocus();
  } else {
    form->Hide();
    form->closed = 1;
  }
}

void c_paint_app::toggle_all_tool_forms() {
  // A toggle may not change the list, but a copy keeps the walk safe if a window goes.
  const std::vector<TToolForm*> forms(tool_forms.begin(), tool_forms.end());
  for (TToolForm* form : forms) toggle_tool_form(form);
}

void c_paint_app::show_tool_forms() {
  for (TToolForm* form : tool_forms)
    if (form) form->SetVisible(!form->closed);
  if (TToolBoxForm* box = get_tool_box()) box->Show();
  if (MenuForm) MenuForm->Show();
  if (c_ui_mgr* mgr = get_ui_mgr()) mgr->show_auto_hidden();
}

void c_paint_app::hide_tool_forms() {
  for (TToolForm* form : tool_forms)
    if (form) form->Hide();
  if (TToolBoxForm* box = get_tool_box()) box->Hide();
  if (MenuForm) MenuForm->Hide();
  if (c_ui_mgr* mgr = get_ui_mgr()) mgr->hide_auto_hidden();
}

void c_paint_app::toggle_hide_all() {
  if (!current_main_form()) return;
  if (tool_forms_hidden)
    show_tool_forms();
  else
    hide_tool_forms();
  tool_forms_hidden = !tool_forms_hidden;
}

void c_paint_app::create_custom_window_dialog() {
  c_create_custom_form form;
  if (form.execute() != mrOk) return;
  for (int i = 0; i <= 4; ++i)
    if (form.window_name == "custom" + std::to_string(i)) replace_custom_tool_form(i, form.panels);
}

}  // namespace paint
