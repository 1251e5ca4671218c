// The application's key handling and its key-command records.
//
// A press of a bindable key while none is down looks the key's record up and applies it; the
// record stays active until the next release of a bindable key, and while it is active no key
// runs a shortcut. A temporary record takes its changes back on release unless its press came
// within 300 ms of the previous press, so a quick double tap makes them stay.

#include <exception>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/color_mgr.h"
#include "app/brush_settings_text.h"
#include "app/key_cmd_lookup.h"
#include "commands/command_dispatch.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/selection/alpha_channels.h"
#include "foundation/config.h"
#include "foundation/key_state.h"
#include "foundation/safe_save.h"
#include "foundation/start_file_report.h"
#include "foundation/stream.h"
#include "foundation/tool_kinds.h"
#include "platform/clock.h"
#include "platform/data_root.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/language.h"
#include "platform/message_box_codes.h"
#include "tools/rotation_centre.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

uint32_t rgb_of(const uint8_t c[3]) { return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16; }

// The layer of the picture that is the one saved at the press: same object and same registry
// number, so a layer made later at a freed one's address is not taken for it. Null when it is
// gone or in another picture.
CLayer* find_saved_layer(Pic* pic, const CLayer* saved, int id) {
  if (!saved) return nullptr;
  for (int i = 0; i < pic->GetLayerCount(); ++i) {
    CLayer* layer = pic->GetCLayer(i);
    if (layer == saved && layer->id == id) return layer;
  }
  return nullptr;
}

CLayer* find_layer_by_name(Pic* pic, const AnsiString& name) {
  for (int i = 0; i < pic->GetLayerCount(); ++i) {
    CLayer* layer = pic->GetCLayer(i);
    if (layer && CLayer::GetName(layer) == name) return layer;
  }
  return nullptr;
}

AnsiString current_exception_text() {
  try {
    throw;
  } catch (const std::exception& e) {
    return AnsiString(e.what());
  } catch (const char* s) {
    return AnsiString(s);
  } catch (...) {
    return AnsiString();
  }
}

}  // namespace

void c_app0::key_down(int key, int shift) {
  c_tool_data* data = get_tool_data();
  if (!data) return;
  data->key_down(shift, key);
  const short kind = static_cast<short>(tool_to_ui_mode(get_current_tool()));
  if (kind != cursor_id) set_cursor(kind);
  if (!key_press.key_down && is_bindable_key(key)) {
    key_press.key_down = true;
    key_cmd_press(key);
  }
  if (key_press.active) return;
  if (c_config* config = get_config()) {
    c_key_combo combo(key);
    combo.ctrl = g_key_state.ctrl;
    combo.shift = g_key_state.shift;
    combo.alt = g_key_state.alt;
    const int id = config->find_command_by_key(combo);
    if (id != 0 && id != cmd_none) exec_command(id);
  }
}

void c_app0::key_up(int key, int /*shift*/) {
  forget_rotation_centre_on_key_release();
  c_tool_data* data = get_tool_data();
  if (!data) return;
  data->key_up(key);
  if (is_bindable_key(key)) {
    key_press.key_down = false;
    key_cmd_release();
  }
  const short kind = static_cast<short>(tool_to_ui_mode(get_current_tool()));
  if (kind != cursor_id) set_cursor(kind);
}

bool c_app0::key_cmd_press(int key) {
  if (key < 0 || key > 255) return false;
  key_press.active = find_key_cmd(key);
  const uint32_t now = timeGetTime();
  key_press.slow_press = static_cast<int32_t>(now - key_press.last_press_time) > 300;
  key_press.last_press_time = now;
  c_key_cmd2* record = key_press.active;
  if (!record) return false;
  Pic* pic = get_current_pic();
  key_press.saved_color = get_draw_color();
  key_press.saved_back = get_back_color();
  key_press.saved_brush_text = get_brush_settings_text();
  const CLayer* current = pic ? pic->GetCurrentCLayer() : nullptr;
  key_press.saved_layer = current;
  key_press.saved_layer_id = current ? current->id : -1;
  if (record->apply_brush) apply_brush_settings_text(record->brush_text);
  if (record->apply_color) set_draw_color(rgb_of(record->color));
  if (record->apply_back) set_back_color(rgb_of(record->back));
  if (record->apply_layer && pic) pic->SetCurrentCLayer(find_layer_by_name(pic, record->layer_name));
  return true;
}

bool c_app0::key_cmd_release() {
  c_key_cmd2* record = key_press.active;
  if (!record) return false;
  if (record->temporary && key_press.slow_press) {
    if (record->apply_brush) apply_brush_settings_text(key_press.saved_brush_text);
    if (record->apply_color) set_draw_color(key_press.saved_color);
    if (record->apply_back) set_back_color(key_press.saved_back);
    Pic* pic = get_current_pic();
    if (pic && record->apply_layer)
      if (CLayer* layer = find_saved_layer(pic, key_press.saved_layer, key_press.saved_layer_id))
        pic->SetCurrentCLayer(layer);
  }
  key_press.active = nullptr;
  return true;
}

namespace {

// The key-command file as start-up left the tables: when it could not be read whole, the tables
// are written back at the end only if the user changed a key command meanwhile (the old file then
// stays as key2.dat.bak, as every safe save keeps it), so a damaged or unreadable file is not
// overwritten by what little was read plus defaults.
struct key_file_as_read {
  bool damaged = false;
  std::string tables;  // the tables in file form right after the read
};
key_file_as_read key_file_state;

AnsiString damaged_reason() { return tr("the file is damaged or cut short", "ファイルが壊れているか途中で切れています"); }

std::string tables_in_file_form(const key_cmd_tables& tables) {
  auto* bytes = new TMemoryStream;
  c_write_stream out(bytes);
  write_key_tables(out, tables);
  out.flush();
  return bytes->bytes();
}

}  // namespace

void c_app0::create_key_tables() {
  delete_key_tables(key_tables);
  create_default_key_tables(key_tables);
  key_file_state = key_file_as_read{};
  const AnsiString path = key_cmd_file_path();
  // A folder in the file's place is a file that cannot be read.
  if (!file_exists(path) && !directory_exists(path)) return;
  AnsiString failure;
  try {
    auto* file = new TFileStream(path, fmOpenRead);
    c_read_stream in(file);
    try {
      read_key_tables(in, key_tables);
    } catch (const char*) {
      // The reader says only that the data would not do; the file says whether the disk failed
      // (a file whose stated size is 0 was never read: its first byte tells).
      const AnsiString reason = file->LastError() != 0 ? file_error_reason(file->LastError()) : unreadable_reason(path);
      failure = cannot_read_text(path, reason.empty() ? damaged_reason() : reason);
    }
  } catch (const std::exception& e) {
    // The platform's open and read errors name the file and the reason already.
    failure = e.what();
    if (failure.find(path) == std::string::npos) failure = cannot_read_text(path, e.what());
  } catch (...) {
    failure = cannot_read_text(path, damaged_reason());
  }
  if (failure.empty()) return;
  key_file_state.damaged = true;
  key_file_state.tables = tables_in_file_form(key_tables);
  app_message_box(failure, MB_OK);
}

// A failed write must not end shutdown: the settings and recent files are saved after this.
void c_app0::save_key_tables() {
  if (key_tables[0].empty()) return;
  const key_file_as_read as_read = std::exchange(key_file_state, key_file_as_read{});
  if (as_read.damaged && tables_in_file_form(key_tables) == as_read.tables) {
    delete_key_table();
    return;
  }
  AnsiString failure;
  try {
    force_directories(get_exe_dir() + "/config");
    c_write_stream_temp out(key_cmd_file_path());
    write_key_tables(*out.stream(), key_tables);
    out.stream()->flush();
    if (!out.commit()) failure = out.error();
  } catch (...) {
    failure = current_exception_text();
    if (failure.empty()) failure = key_cmd_file_path();
  }
  delete_key_table();
  if (!failure.empty()) app_message_box(failure, MB_OK);
}

void c_app0::delete_key_table() { delete_key_tables(key_tables); key_press = key_cmd_press_state(); }

}  // namespace paint
