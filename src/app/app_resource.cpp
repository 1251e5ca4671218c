/*
 * Loads bitmaps from the icon folder into a store of owned entries and looks them up by id. The
 * icons have to be loaded before a lookup can find them. Entries are only appended and the first
 * match wins, so loading twice would add copies that no lookup reaches.
 */
#include "app/app_resource.h"

#include "app/app.h"
#include "foundation/dib_image.h"
#include "platform/data_root.h"
#include "platform/file_system.h"

namespace paint {

c_app_resource::~c_app_resource() { delete_all(entries); }

void c_app_resource::load_icons() {
  const AnsiString dir = get_exe_dir() + "/icon/";
  add_file(0, dir + "layer_visible0.bmp");
  add_file(1, dir + "layer_visible1.bmp");
  add_file(2, dir + "popup_menu.bmp");
  add_file(3, dir + "tool_panel_visible0.bmp");
  add_file(4, dir + "tool_panel_visible1.bmp");
  if (c_dib24* dib = find(3)) dib->replace_color(0xffffff, 0xb4b4b4);
  // Red is the low byte here: 0x967878 is red 120, green 120, blue 150.
  if (c_dib24* dib = find(4)) dib->replace_color(0xffffff, 0x967878);
}

void c_app_resource::add_file(int id, const AnsiString& path) {
  if (!file_exists(path)) return;
  auto dib = std::make_unique<c_dib24>();
  // On failure the unique_ptr frees the image and the id stays without an entry.
  if (!load_dib24_file(*dib, path) || !dib->has_section()) return;
  entries.push_back(new c_dib_resource(id, std::move(dib)));
}

// For example 260 & 0xff is 4, so 260 finds icon 4. The store keeps ownership of the image.
c_dib24* c_app_resource::find(int id) const {
  for (int i = 0; i < entries.size(); ++i)
    if ((entries[i]->id & 0xff) == (id & 0xff)) return entries[i]->dib.get();
  return nullptr;
}

c_dib24* get_app_icon(int id) { return get_app() ? get_app()->resource.find(id) : nullptr; }

std::unique_ptr<c_dib24> load_named_bitmap(const AnsiString& name) {
  auto dib = std::make_unique<c_dib24>();
  if (!load_dib24_file(*dib, get_exe_dir() + "/icon/" + name + ".bmp") || !dib->has_section()) return nullptr;
  return dib;
}

}  // namespace paint
