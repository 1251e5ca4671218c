#include <gtest/gtest.h>

#include "brush/kernels/dab_kernels.h"
#include "brush/brush_test_support.h"
#include "brush/library/brush_mgr.h"
#include "brush/library/brush_text.h"
#include "foundation/app_services.h"
#include "platform/file_stream.h"

using namespace paint;
using brushtest::root_path;
using qvtest::read_file;
using qvtest::write_file;

namespace {

class BrushText : public ::testing::Test {
 protected:
  void SetUp() override {
    brushtest::clean_data_root();
    brushtest::write_flat_image(root_path("brush_bitmap/round.png"), 8, 8, 0);
    brushtest::write_flat_image(root_path("brush_bitmap/chalk/grain.png"), 8, 8, 0);
    mgr = std::make_unique<c_brush_mgr>();
    mgr->load();
    cur = mgr->current;
  }
  void TearDown() override {
    mgr.reset();
    brushtest::clean_data_root();
  }
  std::unique_ptr<c_brush_mgr> mgr;
  c_brush* cur = nullptr;
};

}  // namespace

TEST_F(BrushText, SingleBrushFileRoundTrip) {
  cur->set_size(23, false);
  cur->set_bitmap("grain", "chalk", false);
  cur->set_blend_mode("加算", false);
  mgr->set_param(cur, 2, 99);
  cur->name = "chalky";
  const AnsiString path = root_path("one.qvb");
  save_brush_file(path);
  const std::string bytes = read_file(path);
  EXPECT_NE(bytes.find("b.n1=23\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("b.bitmap_file=grain\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("b.bitmap_folder=chalk\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("b.n100=chalky\r\n"), std::string::npos);

  c_brush* other = mgr->tool_brushes[1];
  mgr->select_brush(other, false);
  ASSERT_TRUE(load_brush_file(path));
  EXPECT_EQ(other->size, 23);
  EXPECT_EQ(other->tip, mgr->find_tip_source("grain", "chalk"));
  EXPECT_EQ(other->kernel, kernel_add);
  EXPECT_EQ(mgr->get_param(other, 2), 99);
  EXPECT_EQ(other->name, "chalky");
  EXPECT_FALSE(load_brush_file(root_path("missing.qvb")));
}

TEST_F(BrushText, TextRoundTripAlsoWithQuotedLines) {
  cur->set_size(31.5, false);
  cur->set_text_param(201, "0 0 4096 3000");
  cur->name = "a|b";  // a separator inside a value is cut there; the rest of the brush survives
  const AnsiString text = get_brush_text();
  EXPECT_NE(text.find("b.n1=31.5"), std::string::npos);
  c_brush* other = mgr->tool_brushes[2];
  mgr->select_brush(other, false);
  ASSERT_TRUE(set_brush_text(text));
  EXPECT_EQ(other->size, 31.5);
  EXPECT_EQ(other->get_text_param(201), "0 0 4096 3000");
  EXPECT_EQ(other->tip, mgr->find_tip_source("round", "/"));

  AnsiString quoted;
  {
    hook_scope<hook<bool()>> shift(shift_key_held_hook, [] { return true; });
    quoted = get_brush_text();
  }
  ASSERT_EQ(quoted[0], '"');
  c_brush* third = mgr->tool_brushes[3];
  mgr->select_brush(third, false);
  ASSERT_TRUE(set_brush_text(quoted));
  EXPECT_EQ(third->size, 31.5);
  EXPECT_EQ(mgr->get_param(third, 2), 32);
}

TEST_F(BrushText, TextSplitsAtEveryLineBreakAndBar) {
  ASSERT_TRUE(set_brush_text("b.n1=7|b.n2=10\rb.n3=5.5\nb.n4=1\r\nb.n5=2|"));
  EXPECT_EQ(cur->size, 7);
  EXPECT_EQ(mgr->get_param(cur, 2), 10);
  EXPECT_EQ(mgr->get_param(cur, 3), 5.5);
  EXPECT_EQ(mgr->get_param(cur, 4), 1);
  EXPECT_EQ(mgr->get_param(cur, 5), 2);
}

TEST_F(BrushText, TextWithoutBrushKeysChangesNothing) {
  cur->set_size(50, false);
  EXPECT_FALSE(set_brush_text("hello world"));
  EXPECT_FALSE(set_brush_text(""));
  EXPECT_FALSE(set_brush_text("name=x|brush[0].n1=3"));
  EXPECT_EQ(cur->size, 50);
}

TEST_F(BrushText, ShiftJisTextKeepsLeadAndTrailBytesTogether) {
  // "ポ" in Shift-JIS is 0x83 0x7C: the trail byte is a bar, which must not split the name.
  ASSERT_TRUE(set_brush_text("b.n100=\x83\x7C\x8e\x86|b.n8=\x8f\xe6\x8e\x5a"));
  EXPECT_EQ(cur->name, "ポ紙");
  EXPECT_EQ(cur->kernel, kernel_multiply);
}

TEST_F(BrushText, FailedSaveKeepsTheOldFile) {
  const AnsiString path = root_path("kept.qvb");
  write_file(path, "b.n1=3\r\n");
  hook_scope<hook<bool(const AnsiString&, long long, long long)>> full_disk(
      file_write_fault, [](const AnsiString&, long long, long long) { return true; });
  EXPECT_THROW(save_brush_file(path), Exception);
  EXPECT_EQ(read_file(path), "b.n1=3\r\n");
}
