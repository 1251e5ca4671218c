/*
 * Answers both queries afresh on each call and keeps no state itself.
 */
#include "app/tool_links.h"

#include "foundation/tool_kinds.h"
#include "tools/tool_data.h"

namespace paint {

int tool_brush_mode() { return get_brush_mode(); }
int current_tool_ui_mode() { return tool_to_ui_mode(get_current_tool()); }

}  // namespace paint
