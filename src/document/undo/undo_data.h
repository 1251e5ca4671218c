#pragma once
// Base of every undo and redo record. A record holds what it needs to put the picture back; its
// kind byte tells the picture how to apply it (the records carry no apply operation of their own).
// A record owns what its type says it owns and nothing else; the picture owns the records on its
// undo and redo stacks. Applying a record may take owned things out of it: the field is then
// cleared, so each owned object is deleted by exactly one holder.

#include <cstdint>

#include "foundation/ptrvector.h"

namespace paint {

class c_undo_temp_file;

class UndoData {
 public:
  UndoData() = default;
  // Unregisters the record from the swap store first, which deletes its swap copy.
  virtual ~UndoData();
  UndoData(const UndoData&) = delete;
  UndoData& operator=(const UndoData&) = delete;

  // Packs the record's tile data while the millisecond clock has not passed the deadline.
  virtual void PackTiles(uint32_t /*deadline*/) {}
  // Records are applied by the picture, never by themselves: throws "nop".
  virtual void Execute();

  uint8_t kind = 28;  // 28 is no record's kind: every derived constructor sets its own
  c_undo_temp_file* swap_copy = nullptr;  // owned by the swap store, not by the record
};

// Record kinds the picture knows how to apply or move.
enum undo_kind : uint8_t {
  undo_kind_none = 0,
  undo_kind_saved = 1,
  undo_kind_set = 2,
  undo_kind_paint = 5,
  undo_kind_select = 7,
};

// The sentinel at the bottom of a new picture's undo stack: nothing to undo below it.
class c_undo_none : public UndoData {
 public:
  c_undo_none() { kind = undo_kind_none; }
};

// Marks the state the picture had when it was last written to a file. The serial tells markers
// of earlier saves from the one of the latest save, whose state alone the file holds.
class c_undo_saved : public UndoData {
 public:
  explicit c_undo_saved(int save_serial = 0) : serial(save_serial) { kind = undo_kind_saved; }
  int serial;
};

// Several records undone as one step. Owns its children; a null child is allowed and skipped.
class UndoSet : public UndoData {
 public:
  UndoSet() { kind = undo_kind_set; }
  // Deletes every child in list order before the base part goes.
  ~UndoSet() override;

  ptrvector<UndoData> children;
};

}  // namespace paint
