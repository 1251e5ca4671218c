#pragma once
// Pic::FlushPaperToLayer gives a layer tile left empty by the stroke's record a fresh block, and
// clears it only where the write-back does not write every byte (kept transparency). Tests set
// this to clear every fresh block first, as it was done before, and compare.
namespace paint {
extern bool g_write_back_clears_fresh_tiles;
// The recompose that follows a write-back composes and reduces only the box of a tile that the
// write-back changed, where the rest of the tile's composite stands. Tests set this to recompose
// every written tile whole, as it was done before, and compare.
extern bool g_recompose_whole_tiles;
}
