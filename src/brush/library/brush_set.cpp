#include "brush/library/brush_set.h"

#include <cstdio>

#include "brush/settings/brush_io.h"
#include "brush/settings/legacy_text.h"
#include "foundation/base_helpers.h"

namespace paint {

namespace {

constexpr int set_file_tag = 0;

}  // namespace

AnsiString brush_slot_prefix(int i) { return "brush[" + int_to_str(i) + "]"; }

c_brush_set::c_brush_set(int count) : file(std::make_unique<c_config_file>(set_file_tag)) {
  for (int i = 0; i < count; ++i) slots.push_back(new c_custom_brush);
}

c_brush_set::~c_brush_set() {
  for (c_custom_brush* b : slots) delete b;
}

bool c_brush_set::load(const AnsiString& path) {
  try {
    load_outside_config(*file, path);
  } catch (const Exception& e) {
    // Not written back either (see c_brush_mgr::save_sets).
    std::fprintf(stderr, "quorvalin: brush set not read, left as it is (%s)\n", e.what());
    unreadable = true;
    return false;
  }
  read_slots();
  return true;
}

void c_brush_set::read_slots() {
  name = file->get_string("name", name);
  for (int i = 0; i < slots.size(); ++i) load_custom_brush(file.get(), brush_slot_prefix(i), slots[i]);
}

void c_brush_set::save(const AnsiString& path) {
  file->set_string("name", name);
  for (int i = 0; i < slots.size(); ++i) save_custom_brush(file.get(), brush_slot_prefix(i), slots[i]);
  file->save(path);
}

}  // namespace paint
