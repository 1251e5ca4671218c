#include "document/undo_data.h"

namespace paint {

UndoData::~UndoData() = default;

void UndoData::Execute() { throw "nop"; }

}  // namespace paint
