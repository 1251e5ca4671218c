#pragma once
// Helpers of the picture's alpha channels: default names, lookup by name, merging one channel
// grid into another, and the picture of the active view.

#include "document/tiles/tiles.h"
#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

namespace paint {

class Pic;
class AlphaChannel;

// "アルファ" followed by the smallest n from 1 to 9999 that no channel of the picture is named
// exactly; "" when all are taken.
AnsiString next_channel_name(const Pic* pic);
// The first channel named exactly so, else null.
AlphaChannel* find_channel_by_name(const ptrvector<AlphaChannel>& list, const AnsiString& name);
// Each byte of the target becomes the larger of itself and the source byte; a target tile
// without data where the source has some receives a copy. Positions outside the source are empty.
void merge_tiles_max(ScTiles& target, const ScTiles& source);
// The picture of the active document view; null without one.
Pic* get_current_pic();

}  // namespace paint
