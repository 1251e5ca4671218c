#include "document/undo/undo_swap.h"

namespace paint {

hook<void(Pic*, UndoData*)> undo_swap_register([](Pic*, UndoData*) {});
hook<void(UndoData*)> undo_swap_unregister([](UndoData*) {});
hook<bool(UndoData*)> undo_swap_restore([](UndoData*) { return true; });

}  // namespace paint
