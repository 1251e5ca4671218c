// The window block (0x8D00-0x8DFE): the tool windows, the tool box, the key and pressure windows,
// the layout slots, the simple panel's parts, the tab bar and the special pages. Every row that
// works on the application does nothing without it.

#include "app/app.h"
#include "app/key_form.h"
#include "app/qv_pages.h"
#include "app/tool_box.h"
#include "app/ui_mgr.h"
#include "commands/block_handlers.h"
#include "commands/command_ids.h"
#include "foundation/config_globals.h"
#include "panels/tool_form.h"
#include "panels/vec_prs.h"
#include "platform/file_system.h"
#include "widgets/simple_panel.h"

namespace paint {

namespace {

// The rows that toggle a tool window: those the tool windows' table names a window for.
bool is_tool_form_command(int id) { return !tool_window_key(id).IsEmpty(); }

constexpr int cmd_window_toggle_each = 0x8D09;

}  // namespace

void exec_window_command(int id) {
  c_paint_app* app = get_app();
  if (!app) return;
  if (is_tool_form_command(id)) {
    // A standard window not made yet is built by its first toggle.
    toggle_tool_window(id);
    return;
  }
  if (id >= cmd_window_save_layout_1 && id <= cmd_window_save_layout_4) {
    app->save_layout_slot(id - cmd_window_save_layout);
    return;
  }
  if (id >= cmd_window_load_layout_1 && id <= cmd_window_load_layout_4) {
    app->load_layout_slot(id - cmd_window_load_layout);
    return;
  }
  switch (id) {
    case cmd_window_toggle_all: app->toggle_hide_all(); break;
    case cmd_window_toggle_each: app->toggle_all_tool_forms(); break;
    case cmd_window_vector_pressure:
      if (TVecPrsForm* form = create_vec_prs_form()) form->Show();
      break;
    case cmd_window_create_custom: app->create_custom_window_dialog(); break;
    case cmd_window_key_settings:
      if (TKeyForm* form = create_key_form()) form->Show();
      break;
    case cmd_window_layer_view_reverse: g_setting_30581 = !g_setting_30581; break;
    case cmd_window_toolbox_size: toggle_tool_box_size(); break;
    case cmd_window_toolbox_colour: toggle_tool_box_color_strip(); break;
    case cmd_window_toolbox_direction: toggle_tool_box_direction(); break;
    case cmd_window_panel1_colour:
    case cmd_window_panel1_brush_1:
    case cmd_window_panel1_brush_2:
      set_simple_panel_part_visible(id, !simple_panel_part_visible(id));
      break;
    case cmd_window_tab: toggle_tab_bar(); break;
    case cmd_window_start: open_special_page(start_page_id); break;
    case cmd_window_layout: open_special_page(layout_page_id); break;
    default: break;
  }
}

bool is_window_command_enabled(int id) {
  c_paint_app* app = get_app();
  if (is_tool_form_command(id)) {
    if (!app) return false;
    // The custom windows exist only once a panels text made them; the layer view goes with panel 1.
    if (id >= cmd_window_custom_1 && id <= cmd_window_custom_4) return app->get_tool_form(id);
    if (id == cmd_window_layer_view) return app->get_tool_form(cmd_window_panel_1);
    return true;
  }
  if (id >= cmd_window_load_layout_1 && id <= cmd_window_load_layout_4) {
    // Something in the slot's place, also a folder, which the load then reports.
    const AnsiString slot = c_paint_app::layout_slot_path(id - cmd_window_load_layout);
    return file_exists(slot) || directory_exists(slot);
  }
  switch (id) {
    case cmd_window_layer_view_reverse: return app && app->get_tool_form(cmd_window_layer_view);
    case cmd_window_panel1_colour:
    case cmd_window_panel1_brush_1:
    case cmd_window_panel1_brush_2:
      return app && app->get_tool_form(cmd_window_panel_1);
    case cmd_window_tab: return has_main_form();
    case cmd_window_start: return has_main_form() && !main_form_has_page(start_page_id);
    case cmd_window_layout: return has_main_form() && !main_form_has_page(layout_page_id);
    // No window ever takes the empty slot.
    case 0x8D0A:
      return false;
    default: return true;
  }
}

}  // namespace paint
