// The tool data for the sub-mode command tests, reached through plain functions: the tool data's
// header and the brush engine's services both name get_brush_mode, so no test file includes both.

#include "tools/tool_data.h"

namespace subtest {

paint::c_tool_data* make_brush_tool_data(int brush_mode) {
  auto* data = new paint::c_tool_data;
  data->set_tool(2);
  data->brush_mode = brush_mode;
  return data;
}
void delete_tool_data(paint::c_tool_data* data) { delete data; }
void set_brush_mode(paint::c_tool_data* data, int mode) { data->set_brush_mode(mode); }
int brush_mode(const paint::c_tool_data* data) { return data->brush_mode; }

}  // namespace subtest
