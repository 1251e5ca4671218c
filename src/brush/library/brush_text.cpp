#include "brush/library/brush_text.h"

#include "brush/library/brush_mgr.h"
#include "brush/settings/brush_io.h"
#include "brush/settings/legacy_text.h"
#include "foundation/config_file.h"

namespace paint {

namespace {

const char* const single_prefix = "b";
constexpr int single_file_tag = 0;

void store_current(c_config_file& file) {
  c_custom_brush stored;
  stored.assign_brush(get_cur_brush());
  // Storing keeps the stored brush's own name; the name read back when the file is applied is
  // the current brush's, so it goes in too.
  stored.name = get_cur_brush()->name;
  save_custom_brush(&file, single_prefix, &stored);
}

void apply_to_current(const c_config_file& file) {
  c_brush* current = get_cur_brush();
  c_custom_brush stored;
  load_custom_brush(&file, single_prefix, &stored);
  current->assign_custom(stored);
  current->name = stored.name;
}

bool has_brush_key(const c_config_file& file) {
  for (const auto& [key, item] : file.items())
    if (key.rfind(AnsiString(single_prefix) + ".", 0) == 0) return true;
  return false;
}

}  // namespace

void save_brush_file(const AnsiString& path) {
  if (!get_cur_brush()) return;
  c_config_file file(single_file_tag);
  store_current(file);
  file.save(path);
}

bool load_brush_file(const AnsiString& path) {
  if (!get_cur_brush()) return false;
  c_config_file file(single_file_tag);
  try {
    if (!load_outside_config(file, path)) return false;
  } catch (const Exception&) {
    return false;
  }
  apply_to_current(file);
  return true;
}

AnsiString get_brush_text() {
  if (!get_cur_brush()) return AnsiString();
  c_config_file file(single_file_tag);
  store_current(file);
  return file.to_text();
}

bool set_brush_text(const AnsiString& text) {
  if (!get_cur_brush()) return false;
  c_config_file file(single_file_tag);
  // A text copied with Shift held has each line in double quotes; the quotes are not part of the
  // keys and values.
  for (const AnsiString& line : split_outside_text(text, 0)) {
    std::string_view body = line;
    if (body.size() >= 2 && body.front() == '"' && body.back() == '"') body = body.substr(1, body.size() - 2);
    for (const AnsiString& part : split_outside_text(body, '|')) file.parse_line(part);
  }
  if (!has_brush_key(file)) return false;
  apply_to_current(file);
  return true;
}

}  // namespace paint
