#pragma once
// Pic::PrepareRect passes over the tiles the open operation has already painted. Tests set this
// to take every tile through BeginTilePaint one by one, as it was done before, and compare.
namespace paint {
extern bool g_prepare_rect_tile_by_tile;
}
