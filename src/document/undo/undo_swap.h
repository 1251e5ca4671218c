#pragma once
// What the undo stacks need of the swap store, which writes idle records to temporary files under
// memory pressure and lives above the picture. Without a swap store no record is ever swapped out:
// registering and unregistering do nothing and every record's data is present.

#include "platform/hook.h"

namespace paint {

class Pic;
class UndoData;

// A record joins a picture's stacks; the store may swap it out later.
extern hook<void(Pic* pic, UndoData* record)> undo_swap_register;
// A record is being deleted: the store deletes its swap copy and file.
extern hook<void(UndoData* record)> undo_swap_unregister;
// Brings a swapped record's data back; false when it cannot (its file is gone).
extern hook<bool(UndoData* record)> undo_swap_restore;

}  // namespace paint
