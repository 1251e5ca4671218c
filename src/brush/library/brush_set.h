#pragma once
// A named set of stored brushes, kept with the settings file it was read from, so that keys this
// program does not write itself survive a load and a save.

#include <memory>

#include "brush/settings/brush.h"
#include "foundation/config_file.h"
#include "foundation/ptrvector.h"

namespace paint {

// Owns its slots and its settings-file object for its whole life. Slots are applied to the
// current brush with c_brush::assign_custom and filled from it with c_custom_brush::assign_brush.
class c_brush_set {
 public:
  static constexpr int slot_count = 30;

  explicit c_brush_set(int count);
  virtual ~c_brush_set();
  c_brush_set(const c_brush_set&) = delete;
  c_brush_set& operator=(const c_brush_set&) = delete;

  // Reads the file into the set's settings object (a missing file reads nothing), then the name
  // (key "name") and every slot under "brush[<i>]"; keys missing or damaged in the file leave a
  // slot's values as they were. A file that exists but cannot be read marks the set unreadable
  // (so it is never written back over the user's file) and leaves it as it was; false then.
  bool load(const AnsiString& path);
  // The name and slots from the settings object as it stands.
  void read_slots();
  // Writes the name and every slot into the settings object, then the object to the path
  // through safe saving. Failures are the platform's stream exceptions.
  void save(const AnsiString& path);

  AnsiString name;
  ptrvector<c_custom_brush> slots;
  std::unique_ptr<c_config_file> file;
  bool unreadable = false;
};

// "brush[" + i + "]"
AnsiString brush_slot_prefix(int i);

}  // namespace paint
