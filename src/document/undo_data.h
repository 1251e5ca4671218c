#pragma once
// Base of every undo and redo record. A record holds what it needs to put the picture back; its
// kind byte tells the picture how to apply it (the records carry no apply operation of their own).
// A record owns what its type says it owns and nothing else; the picture owns the records on its
// undo and redo stacks.

#include <cstdint>

namespace paint {

class c_undo_temp_file;

class UndoData {
 public:
  UndoData() = default;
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

// The sentinel at the bottom of a new picture's undo stack: nothing to undo below it.
class c_undo_none : public UndoData {
 public:
  c_undo_none() { kind = 0; }
};

}  // namespace paint
