#pragma once
// Records of moved selections. A move record is a paint record of the layer (it owns the layer's
// tiles as they were before the lift and the drop) plus the offset the floating pixels were
// dropped at; the redo records only name the layer and the offset, since redoing lifts, moves and
// drops again.

#include "document/undo/undo_paint.h"

namespace paint {

constexpr uint8_t undo_kind_move_select = 23;
constexpr uint8_t undo_kind_redo_move_select = 24;
constexpr uint8_t undo_kind_move_select2 = 25;
constexpr uint8_t undo_kind_redo_move_select2 = 26;

class UndoMoveSelect : public UndoPaintData {
 public:
  UndoMoveSelect(TileMgr* pool, int tiles_x, int tiles_y) : UndoPaintData(pool, tiles_x, tiles_y) {
    kind = undo_kind_move_select;
  }
  int32_t x = 0, y = 0;
};

// One layer of a moved folder.
class c_undo_move_select2 : public UndoMoveSelect {
 public:
  c_undo_move_select2(TileMgr* pool, int tiles_x, int tiles_y) : UndoMoveSelect(pool, tiles_x, tiles_y) {
    kind = undo_kind_move_select2;
  }
};

class RedoMoveSelect : public UndoData {
 public:
  RedoMoveSelect(Layer* l, int32_t dx, int32_t dy) : layer(l), x(dx), y(dy) { kind = undo_kind_redo_move_select; }
  Layer* layer;
  int32_t x, y;
};

class RedoMoveSelect2 : public RedoMoveSelect {
 public:
  RedoMoveSelect2(Layer* l, int32_t dx, int32_t dy) : RedoMoveSelect(l, dx, dy) { kind = undo_kind_redo_move_select2; }
};

}  // namespace paint
