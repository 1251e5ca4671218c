#pragma once
// The memory a layered file's pictures take in tile tables before any pixel is read: every layer
// keeps two tile grids and its tile information for each tile of the picture, and every channel of
// the file a one-byte grid. The readers refuse a file whose tables would pass the limit (a small
// hostile file could otherwise ask for a huge picture of many layers), and the writers refuse to
// write such a picture, with a message, before writing anything: whatever is saved reopens.

#include "platform/ansi_string.h"

namespace paint {

class Pic;

// Bytes of tile tables for a picture of tiles_x x tiles_y tiles with `layers` layers and
// `channels` channels in its file.
long long layer_table_bytes(long long tiles_x, long long tiles_y, long long layers, long long channels);
// The most bytes of tile tables a layered file may ask for: twice the plane byte limit.
long long layer_table_limit();
bool layer_tables_fit(long long tiles_x, long long tiles_y, long long layers, long long channels);

// For the writers: true when the picture, with `channels` channels in the file, can be written
// so that it reads back; otherwise shows why (caption "Save") and returns false.
bool layer_tables_writable(Pic& pic, long long channels);

}  // namespace paint
