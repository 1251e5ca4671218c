#pragma once
// The shared icons several panel controls draw (layer visibility, popup arrow, side-column
// button), read once from the icon folder and handed out by a small id. A missing file leaves
// its id without an entry, and the controls then draw without it.

#include <memory>

#include "foundation/dib.h"
#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

namespace paint {

class c_dib_resource {
 public:
  c_dib_resource(int resource_id, std::unique_ptr<c_dib24> image) : id(resource_id), dib(std::move(image)) {}
  int id;
  std::unique_ptr<c_dib24> dib;
};

class c_app_resource {
 public:
  c_app_resource() = default;
  virtual ~c_app_resource();
  c_app_resource(const c_app_resource&) = delete;
  c_app_resource& operator=(const c_app_resource&) = delete;

  // The five icons of icon/ under the data root; the side-column button's white background is
  // toned down to the panel's greys.
  void load_icons();
  // Appends the file's image under the id when the file exists and can be read.
  void add_file(int id, const AnsiString& path);
  // The first entry whose id matches in its low byte; null when none.
  c_dib24* find(int id) const;

  ptrvector<c_dib_resource> entries;  // owned
};

// The application's icon of that id; null without an application or icon.
c_dib24* get_app_icon(int id);

// A platform bitmap the application loads by name ("folder_open", "folder_close") from
// icon/<name>.bmp under the data root; null when it is missing.
std::unique_ptr<c_dib24> load_named_bitmap(const AnsiString& name);

}  // namespace paint
