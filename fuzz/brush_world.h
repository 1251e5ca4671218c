#pragma once
// What drawing pen strokes needs in a fuzz target: tile pools, a brush manager with one current
// brush and a brush engine, made once for the whole run, with the debug output and message boxes
// silenced.

#include <memory>

#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/tiles/pool_scope.h"
#include "files/file_ui_hooks.h"
#include "platform/debug_output.h"
#include "one_worker.h"

namespace fuzzing {

struct brush_world {
  bool one_thread = (one_worker(), true);  // first, before anything makes a picture
  paint::tile_pools_scope pools;
  paint::c_brush_mgr mgr;
  std::unique_ptr<paint::BrushEngine> engine;
  hook_scope<hook<void(const char*)>> quiet{debug_output_hook, [](const char*) {}};
  hook_scope<decltype(file_message)> no_box{file_message, [](const AnsiString&, const AnsiString&) {}};
  brush_world() {
    auto* brush = new paint::c_brush;
    mgr.tool_brushes.push_back(brush);
    mgr.select_brush(brush, false);
    engine = std::make_unique<paint::BrushEngine>();
  }
  // Drawing a stroke leaves the brush that was current before.
  bool brush_restored() const { return mgr.current == mgr.tool_brushes[0]; }
};

}  // namespace fuzzing
