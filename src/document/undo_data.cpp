#include "document/undo_data.h"

#include "document/temp_files.h"

namespace paint {

UndoData::~UndoData() { swap_unregister(this); }

void UndoData::Execute() { throw "nop"; }

}  // namespace paint
