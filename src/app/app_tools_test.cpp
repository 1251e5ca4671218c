// The tool accessors with and without an application (apart from the other application tests:
// the tool library's brush-mode accessor and the brush engine's hook share a name).

#include <gtest/gtest.h>

#include "app/app.h"
#include "tools/tool_data.h"

namespace paint {
namespace {

TEST(AppTools, ToolAccessorsAreNeutralWithoutToolData) {
  EXPECT_EQ(get_tool_data(), nullptr);
  EXPECT_EQ(get_current_tool(), 0);
  EXPECT_EQ(get_brush_mode(), 1);
  c_paint_app app;
  EXPECT_EQ(get_current_tool(), 0);
  EXPECT_EQ(get_brush_mode(), 1);
}

TEST(AppTools, TemporaryEraserFollowsTheSelectedToolKind) {
  c_paint_app app;
  c_tool_data data;
  struct row {
    uint16_t selected, temp;
    unsigned short expected;
  };
  const row rows[] = {{5, 39, 6}, {2, 39, 3}, {6, 39, 3}, {2, 0, 2}, {2, 9, 9}};
  for (const row& r : rows) {
    data.tool = r.selected;
    data.temp_tool = r.temp;
    EXPECT_EQ(get_current_tool(), r.expected) << r.selected << " " << r.temp;
  }
  data.brush_mode = 4;
  EXPECT_EQ(get_brush_mode(), 4);
}

}  // namespace
}  // namespace paint
