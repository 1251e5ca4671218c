#include "document/undo/undo_data.h"

#include "document/undo/undo_swap.h"

namespace paint {

UndoData::~UndoData() { undo_swap_unregister(this); }

void UndoData::Execute() { throw "nop"; }

UndoSet::~UndoSet() {
  for (UndoData* child : children) delete child;
  children.resize(0);
}

}  // namespace paint
