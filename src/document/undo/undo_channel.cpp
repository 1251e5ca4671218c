#include "document/undo/undo_channel.h"

#include "document/layer.h"

namespace paint {

UndoDelAlpha::~UndoDelAlpha() { delete channel; }

}  // namespace paint
