// The four layout slots: the arrangement of every window saved into "config/layout<N>.cfg" and
// applied again, the slot's settings kept in memory for the run once used.

#include <cerrno>
#include <string>

#include "app/app.h"
#include "app/key_form.h"
#include "app/tool_box.h"
#include "app/ui_mgr.h"
#include "foundation/config_file.h"
#include "panels/tool_form.h"
#include "platform/data_root.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"

namespace paint {

namespace {

bool valid_slot(int n) { return n >= 1 && n <= 4; }

}  // namespace

AnsiString c_paint_app::layout_slot_path(int n) {
  return get_exe_dir() + "/config/layout" + std::to_string(n) + ".cfg";
}

void c_paint_app::save_layout_slot(int n) {
  if (!valid_slot(n)) return;
  std::unique_ptr<c_config_file>& slot = layout_slots[n - 1];
  if (!slot) slot = std::make_unique<c_config_file>(n + 1100);
  c_config_file* file = slot.get();
  save_tool_forms_layout(file);
  if (TToolBoxForm* box = get_tool_box()) box->SaveSettings(file);
  if (c_ui_mgr* mgr = get_ui_mgr()) mgr->save_layout(file);
  if (KeyForm) KeyForm->SaveBounds(file);
  const AnsiString path = layout_slot_path(n);
  try {
    file->save(path);
  } catch (const std::exception& e) {
    save_failed_message(path, e.what());
  }
}

void c_paint_app::load_layout_slot(int n) {
  if (!valid_slot(n)) return;
  std::unique_ptr<c_config_file>& slot = layout_slots[n - 1];
  if (!slot) {
    const AnsiString path = layout_slot_path(n);
    if (!file_exists(path)) {
      // A folder in the slot's place is a slot that cannot be read; nothing there, nothing to say.
      if (directory_exists(path)) open_failed_message(path, file_error_reason(EISDIR));
      return;
    }
    // Read aside: a file that fails half way must not become the slot, or the next save of the
    // slot would write what little was read over the user's file.
    auto file = std::make_unique<c_config_file>(n + 1300);
    try {
      file->load(path);
    } catch (const std::exception& e) {
      open_failed_message(path, e.what());
      return;
    }
    slot = std::move(file);
  }
  c_config_file* file = slot.get();
  load_tool_forms_layout(file);
  if (TToolBoxForm* box = get_tool_box()) box->LoadSettings(file);
  if (c_ui_mgr* mgr = get_ui_mgr()) mgr->load_layout(file);
  if (KeyForm) KeyForm->LoadBounds(file);
}

}  // namespace paint
