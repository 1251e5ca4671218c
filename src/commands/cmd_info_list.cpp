#include "commands/cmd_info_list.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_ids.h"
#include "commands/command_table.h"
#include "foundation/config.h"
#include "foundation/key_file.h"
#include "foundation/key_names.h"
#include "foundation/safe_save.h"
#include "platform/data_root.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"

namespace paint {

namespace {

void report(const AnsiString& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// The table the settings store holds, between its creation and deletion through the store's hooks.
c_cmd_info_list* g_store_table = nullptr;

// A line as this program and the Windows version write them: the command number first, and no
// control character anywhere. (Reading is looser: it takes the first digits wherever they stand.)
bool looks_like_key_file_line(const AnsiString& trimmed) {
  if (trimmed[0] < '0' || trimmed[0] > '9') return false;
  for (const char c : trimmed)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
  return true;
}

}  // namespace

c_cmd_info_list::c_cmd_info_list() : path_(get_exe_dir() + "/config/key.txt") {
  add_defaults();
  load();
}

c_cmd_info_list::~c_cmd_info_list() {
  try {
    save();
  } catch (const std::exception& e) {
    report("Shortcuts not saved: " + path_ + ": " + e.what());
  } catch (...) {
    report("Shortcuts not saved: " + path_);
  }
  delete_all_items(entries_);
}

void c_cmd_info_list::add_defaults() {
  // The rows with a shortcut entry, in table order; the entries without a name are never
  // written to the file, so they keep these keys in every run.
  for (int i = 0; i < command_row_count; ++i)
    if (const command_row& row = command_rows[i]; row.flags & cf_shortcut)
      add(row.id, row.name, parse_key_combo(row.keys), c_key_combo(), c_key_combo());
}

void c_cmd_info_list::add(int id, const AnsiString& name, const c_key_combo& combo1, const c_key_combo& combo2,
                          const c_key_combo& combo3) {
  c_cmd_info* info = find(id);
  if (!info) {
    auto fresh = std::make_unique<c_cmd_info>();
    fresh->id = id;
    entries_.push_back(fresh.get());
    info = fresh.release();
  }
  info->combo1 = combo1;
  info->combo2 = combo2;
  info->combo3 = combo3;
  info->name = name;
}

c_cmd_info* c_cmd_info_list::find(int id) const {
  for (c_cmd_info* info : entries_)
    if (info->id == id) return info;
  return nullptr;
}

c_cmd_info* c_cmd_info_list::find_by_key(const c_key_combo& key) const {
  if (key.key == 0) return nullptr;
  for (c_cmd_info* info : entries_)
    if (info->combo1 == key || info->combo2 == key || info->combo3 == key) return info;
  return nullptr;
}

bool c_cmd_info_list::parse_line(const AnsiString& line) {
  key_file_line parsed;
  if (!parse_key_file_line(line, parsed)) return false;
  add(parsed.id, parsed.name, parsed.combos[0], parsed.combos[1], parsed.combos[2]);
  return true;
}

void c_cmd_info_list::load() {
  if (!file_exists(path_)) return;
  std::vector<AnsiString> lines;
  try {
    lines = key_file_lines(read_whole_file(path_));
  } catch (const std::exception& e) {
    // Writing the table back at shutdown would replace the user's shortcuts with the defaults.
    writable_ = false;
    report("Shortcuts not read, the defaults stand: " + path_ + ": " + e.what());
    return;
  }
  // A file most of whose lines name no command is not a shortcut file (random bytes, another
  // file in its place): it is kept as it is rather than replaced by the defaults at shutdown. A
  // few stray lines in a short file of the user's are only skipped.
  size_t read = 0, foreign = 0;
  for (const AnsiString& line : lines) {
    const AnsiString text = line.Trim();
    if (text.empty()) continue;
    ++(looks_like_key_file_line(text) ? read : foreign);
  }
  if (foreign > read && foreign >= 8) {
    writable_ = false;
    report("Shortcuts not read, the defaults stand and the file is left as it is: " + path_ +
           ": most lines name no command");
    return;
  }
  AnsiString skipped;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!parse_line(lines[i]) && !lines[i].Trim().empty())
      skipped += (skipped.empty() ? "" : ", ") + std::to_string(i + 1);
  if (!skipped.empty()) report(path_ + ": lines naming no command skipped: " + skipped);
}

void c_cmd_info_list::save() const {
  if (!writable_) return;
  c_write_stream_temp out(path_);
  for (const c_cmd_info* info : entries_) {
    if (info->name.empty()) continue;
    const c_key_combo combos[3] = {info->combo1, info->combo2, info->combo3};
    const AnsiString line = key_file_line_text(info->id, info->name, combos) + "\r\n";
    out.stream()->write(line.data(), line.size());
  }
  if (!out.commit()) throw EWriteError("Cannot save \"" + path_ + "\"");
}

c_cmd_info* find_cmd_info(int id) { return g_store_table ? g_store_table->find(id) : nullptr; }

AnsiString command_name(int id) {
  if (id == 0) return "";
  if (c_cmd_info* info = find_cmd_info(id)) return info->name;
  return std::to_string(id);
}

void install_shortcut_table() {
  create_shortcut_table.install([] {
    auto* table = new c_cmd_info_list;
    g_store_table = table;
    return table;
  });
  delete_shortcut_table.install([](c_cmd_info_list* table) {
    if (table == g_store_table) g_store_table = nullptr;
    delete table;
  });
  find_shortcut_command.install([](c_cmd_info_list* table, const c_key_combo& key) {
    const c_cmd_info* info = table ? table->find_by_key(key) : nullptr;
    return info ? info->id : cmd_none;
  });
}

}  // namespace paint
