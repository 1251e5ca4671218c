// The tool state for the brush tool tests, reached through plain functions: the tool data's
// header and the brush engine's services both name get_brush_mode, so no test file includes both.

#include <array>

#include "tools/tool_data.h"

namespace tooltest {

paint::c_tool_data* make_tool_data(int tool) {
  auto* data = new paint::c_tool_data;
  data->set_tool(static_cast<uint16_t>(tool));
  return data;
}
void delete_tool_data(paint::c_tool_data* data) { delete data; }
void set_tool(paint::c_tool_data* data, int tool) { data->set_tool(static_cast<uint16_t>(tool)); }
std::array<double, 3> last_stroke_end(paint::c_tool_data* data) {
  const paint::stroke_end_record& e = data->get_last_stroke_end();
  return {e.x, e.y, e.size};
}
void set_last_stroke_end(paint::c_tool_data* data, double x, double y, double size) {
  data->get_last_stroke_end() = paint::stroke_end_record{x, y, size};
}

}  // namespace tooltest
