// The application's tool windows as a set: which window a window command names, opening a
// predefined window on demand, toggling one or all, and their part of a layout slot.

#include <string>
#include <vector>

#include "app/app.h"
#include "app/idle_loop.h"
#include "document/selection/alpha_channels.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "panels/channel_panel.h"
#include "panels/layer_panel.h"
#include "panels/navi_panel.h"
#include "panels/tool_form.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

// A command id and the key of its window. The key identifies the form in the application's list
// and begins its settings names, as in key + ".closed".
struct command_window {
  int id;
  const char* key;
};

constexpr command_window kCommandWindows[] = {
    {0x8D01, "brush_form"},     {0x8D02, "layer_form"},       {0x8D03, "color_form"}, {0x8D04, "navi_form"},
    {0x8D07, "brush_set_form"}, {0x8D08, "tool_option_form"}, {0x8D11, "custom1"},    {0x8D12, "custom2"},
    {0x8D13, "custom3"},        {0x8D14, "custom4"},          {0x8D1B, "パネル1"},    {0x8D1C, "s2"},
    {0x8D28, "lview_form"},
};

// Custom windows replaced by a layout slot: hidden, kept until the windows are destroyed.
std::vector<TToolForm*>& retired() {
  // Forms in here are no longer in app->tool_forms, so free_retired_tool_forms is what frees them.
  static std::vector<TToolForm*> list;
  return list;
}

// The tool options follow the window that hosts them now: a retired window may have held them.
void place_option_panel_again(c_paint_app* app) {
  if (c_tool_data* data = get_tool_data()) app->place_tool_option_panel(data->tool);
}

// Returns null for a key without a builder, which includes the custom windows: their contents come
// from a panel text.
TToolForm* build_predefined(const AnsiString& key) {
  if (key == "brush_form") return create_brush_form();
  if (key == "layer_form") return create_layer_form();
  if (key == "color_form") return create_color_form();
  if (key == "navi_form") return create_navi_form();
  if (key == "パネル1") return create_panel1_form();
  if (key == "s2") return create_panel2_form();
  if (key == "lview_form") return create_layer_view_form();
  if (key == "brush_set_form") return create_brush_set_form();
  if (key == "tool_option_form") return create_tool_option_form();
  return nullptr;
}

}  // namespace

// An unknown command gives an empty key, which find_tool_form answers with null, so callers need
// no test of their own.
AnsiString tool_window_key(int command_id) {
  for (const command_window& w : kCommandWindows)
    if (w.id == command_id) return w.key;
  return "";
}

TToolForm* find_tool_form(const AnsiString& key) {
  c_paint_app* app = get_app();
  if (!app || key.IsEmpty()) return nullptr;
  for (TToolForm* form : app->tool_forms)
    if (form->key == key) return form;
  return nullptr;
}

// Safe to repeat: a window already in the list is returned as it is, so each key is built once
// while its form stays listed.
TToolForm* open_tool_form(const AnsiString& key) {
  c_paint_app* app = get_app();
  if (!app) return nullptr;
  if (TToolForm* form = find_tool_form(key)) return form;
  TToolForm* form = build_predefined(key);
  if (!form) return nullptr;
  app->tool_forms.push_back(form);
  if (key == "tool_option_form") app->tool_option_form = form;
  return form;
}

void open_default_tool_forms(c_config_file* file) {
  // The default of 1 means closed, so a window the file says nothing about is not opened. Windows
  // already open are not closed here.
  for (const char* key : {"brush_form", "layer_form", "color_form", "navi_form", "パネル1", "s2", "lview_form"})
    if (config_read_int(file, AnsiString(key) + ".closed", 1) == 0) open_tool_form(key);
}

bool tool_window_exists(int command_id) { return find_tool_form(tool_window_key(command_id)) != nullptr; }

// Pos counts from 1, so a result of 1 marks a key that begins with "custom".
void toggle_tool_window(int command_id) {
  const AnsiString key = tool_window_key(command_id);
  TToolForm* form = find_tool_form(key);
  // Custom windows are made by the custom window dialog or a layout, never by their toggle.
  if (!form && key.Pos("custom") != 1) form = open_tool_form(key);
  // Still null for an unknown command or a custom window not yet made, and then nothing happens. A
  // form is found or opened only when there is an application, so get_app() needs no test.
  if (form) get_app()->toggle_tool_form(form);
}

bool tool_windows_hidden() {
  c_paint_app* app = get_app();
  return app && app->tool_forms_hidden;
}

void toggle_hide_all_tool_windows() {
  if (c_paint_app* app = get_app()) app->toggle_hide_all();
}

void save_tool_forms_layout(c_config_file* file) {
  c_paint_app* app = get_app();
  if (!app || !file) return;
  for (TToolForm* form : app->tool_forms) form->SaveLayoutTo(file);
}

void load_tool_forms_layout(c_config_file* file) {
  c_paint_app* app = get_app();
  if (!app || !file) return;
  // Comes first so that the windows opened here are in the list when the loop loads their layouts.
  open_default_tool_forms(file);
  bool replaced = false;
  // Goes by index because a replaced form is swapped in its own slot, which keeps the order and
  // the count.
  for (int i = 0; i < app->tool_forms.size(); ++i) {
    TToolForm* form = app->tool_forms[i];
    const AnsiString text = file->get_string(form->key + ".panels", "");
    // Only a custom window whose panel text differs is rebuilt. An empty or missing text keeps the
    // window as it is.
    if (form->custom_index >= 0 && !text.IsEmpty() && text != form->panels) {
      form->Hide();
      retired().push_back(form);
      TToolForm* fresh = create_tool_form(form->key, text);
      // Without the index a later load would not see the new form as a custom window.
      fresh->custom_index = form->custom_index;
      app->tool_forms[i] = fresh;
      form = fresh;
      replaced = true;
    }
    form->LoadLayoutFrom(file);
  }
  // Once after the loop is enough, however many windows were replaced.
  if (replaced) place_option_panel_again(app);
}

// Swaps the custom window of an index from 0 to 4 for one built from the text. An empty text just
// takes the old window away.
void replace_custom_tool_form(int index, const AnsiString& text) {
  c_paint_app* app = get_app();
  if (!app || index < 0 || index > 4) return;
  for (TToolForm* form : app->tool_forms) {
    if (form->custom_index != index) continue;
    // Removing from the list being walked is all right only because the break below ends the loop
    // before it moves on.
    app->tool_forms.remove(form);
    // Saved while the form still has its key, which free_retired_tool_forms clears later.
    form->SaveLayout();
    form->Hide();
    retired().push_back(form);
    break;
  }
  if (!text.IsEmpty()) {
    TToolForm* fresh = create_tool_form("custom" + std::to_string(index), text);
    fresh->custom_index = index;
    app->tool_forms.push_back(fresh);
    fresh->closed = 0;
    fresh->Show();
  }
  place_option_panel_again(app);
}

void free_retired_tool_forms() {
  for (TToolForm* form : retired()) {
    // A replaced window must not write its keys over those of the window that took its place.
    form->key = "";
    form->Free();
  }
  retired().clear();
}

// Shares one budget among the panels of all forms. done is only ever cleared here, so the caller
// must set it to true beforehand.
void idle_tool_form_panels(int& budget, bool& done) {
  c_paint_app* app = get_app();
  if (!app) return;
  for (TToolForm* form : app->tool_forms) {
    TQVObject* objects[] = {form->layer_object.get(), form->channel_object.get(), form->navi_object.get()};
    for (TQVObject* object : objects) {
      if (!object) continue;
      // Starts at 1, so an object that leaves the flag alone counts as finished.
      unsigned char finished = 1;
      object->IdleUpdate(&budget, &finished);
      if (!finished) done = false;
    }
  }
}

void release_layer_view_form() {
  c_paint_app* app = get_app();
  TToolForm* form = find_tool_form("lview_form");
  // The form goes only when its release flag is set and it is hidden; a visible one stays for a
  // later call.
  if (!form || !form->release || form->Visible()) return;
  // Off the list before the free, so no later walk meets a dead pointer.
  app->tool_forms.remove(form);
  form->Free();
}

}  // namespace paint
