#pragma once
// Tile pools owned by a test, benchmark or fuzz target and reached the way the application's are:
// the pool hooks answer with them for the scope's life.

#include "document/tiles/tile_mgr.h"
#include "platform/hook.h"

namespace paint {

struct tile_pools_scope {
  TileMgr mgr;
  ScTileMgr sc_mgr;
  hook_scope<hook<TileMgr*()>> a{get_tile_mgr, [this] { return &mgr; }};
  hook_scope<hook<ScTileMgr*()>> b{get_sc_tile_mgr, [this] { return &sc_mgr; }};
};

}  // namespace paint
