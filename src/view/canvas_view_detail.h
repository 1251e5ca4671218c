#pragma once
// Small helpers shared by the canvas view's sources.

#include "brush/settings/brush.h"
#include "document/pic.h"

namespace paint::canvas_view_detail {

inline int brush_slot(c_brush* brush, int id) { return brush ? brush->slots[id].w0 : 0; }

// The current layer as the view's checks see it; null without picture or layer.
inline Layer* current_layer(Pic* pic) { return pic ? pic->GetCurrentLayer() : nullptr; }

}  // namespace paint::canvas_view_detail
