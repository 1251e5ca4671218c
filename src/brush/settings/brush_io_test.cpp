#include <gtest/gtest.h>

#include "brush/kernels/dab_kernels.h"
#include "brush/brush_test_support.h"
#include "brush/settings/brush.h"
#include "brush/settings/brush_io.h"

using namespace paint;

namespace {

// A brush with every table parameter and own field away from its default.
void edit_everything(c_brush_mgr& mgr, c_brush& b) {
  // A value a quarter into each parameter's range, so that loading keeps it as it is.
  for (const c_brush_param_info* e : mgr.param_infos) {
    double lo = 0, hi = 0;
    brush_param_file_range(e->id, &lo, &hi);
    double v = lo + (hi - lo) / 4;
    if (e->kind != param_kind_d) v = static_cast<int>(v) + 1;
    if (v == brush_param_default(e->id)) v += 1;
    mgr.set_param(&b, e->id, v);
  }
  b.set_text_param(201, "0 0 4096 1000");
  b.set_text_param(202, "0 4096 4096 0");
  b.set_text_param(203, "0 0 2048 3000 4096 4096");
  b.set_text_param(204, "");
  b.set_text_param(205, "0 10 4096 10");
  b.name = "my brush";
  b.set_size(17.5, false);
  b.set_blend_mode("乗算", false);
  b.prs_bits = 2;
  b.aa = 0;
  b.set_mix_mode(3, false);
}

void expect_same_brush(c_brush_mgr& mgr, const c_brush& a, const c_brush& b) {
  for (const c_brush_param_info* e : mgr.param_infos)
    EXPECT_EQ(mgr.get_param(&a, e->id), mgr.get_param(&b, e->id)) << "parameter " << e->id;
  for (int id = 201; id <= 205; ++id) EXPECT_EQ(a.get_text_param(id), b.get_text_param(id)) << id;
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.blend_name, b.blend_name);
  EXPECT_EQ(a.kernel, b.kernel);
  EXPECT_EQ(a.prs_bits, b.prs_bits);
  EXPECT_EQ(a.aa, b.aa);
  EXPECT_EQ(a.mix_mode, b.mix_mode);
}

}  // namespace

TEST(BrushIo, SaveAndLoadReproduceTheBrush) {
  c_brush_mgr mgr;
  c_brush a;
  edit_everything(mgr, a);
  mgr.set_param(&a, 7, 9);  // outside the tables: not saved
  c_config_file file(0);
  save_brush(&file, "brush[2]", &a);
  EXPECT_EQ(file.get_string("brush[2].n2", ""), "65");
  EXPECT_EQ(file.get_string("brush[2].n3", ""), "128.525");
  EXPECT_EQ(file.get_string("brush[2].n1", ""), "17.5");
  EXPECT_EQ(file.get_string("brush[2].n8", ""), "乗算");
  EXPECT_EQ(file.get_string("brush[2].n10", ""), "2");
  EXPECT_EQ(file.get_string("brush[2].n11", ""), "0");
  EXPECT_EQ(file.get_string("brush[2].n15", ""), "3");
  EXPECT_EQ(file.get_string("brush[2].n100", ""), "my brush");
  EXPECT_EQ(file.find_item("brush[2].n7"), nullptr);
  EXPECT_EQ(file.items().size(), 45u + 5u + 6u);

  c_brush b;
  load_brush(&file, "brush[2]", &b);
  expect_same_brush(mgr, a, b);
  EXPECT_EQ(b.slots[7].w1, 0);
}

TEST(BrushIo, MissingKeysLeaveTheBrushAsItWas) {
  c_brush_mgr mgr;
  c_brush a, b;
  edit_everything(mgr, a);
  edit_everything(mgr, b);
  c_config_file file(0);
  file.set_string("other.n2", "100");
  load_brush(&file, "brush[0]", &b);
  expect_same_brush(mgr, a, b);
}

TEST(BrushIo, DamagedValuesCountAsAbsentAndOutOfRangeValuesAreClamped) {
  c_brush_mgr mgr;
  const struct {
    const char* key;
    const char* value;
    int id;
    double expected;
  } cases[] = {
      {"b.n2", "abc", 2, 32},        {"b.n2", "", 2, 32},          {"b.n2", "12.5", 2, 32},
      {"b.n2", "-5", 2, 0},          {"b.n2", "99999", 2, 256},    {"b.n3", "0", 3, 0.7},
      {"b.n3", "-4", 3, 0.7},        {"b.n3", "1E300", 3, 512},    {"b.n3", "nan", 3, 20},
      {"b.n3", "inf", 3, 20},        {"b.n17", "100000", 17, 256}, {"b.n16", "0", 16, 1},
      {"b.n1", "0", 1, 0.1},         {"b.n1", "5000", 1, 400},     {"b.n1", "x", 1, 5},
      {"b.n15", "4000000", 15, 5},   {"b.n15", "0", 15, 1},        {"b.n15", "2", 15, 2},
      {"b.n25", "9", 25, 4},         {"b.n21", "-1", 21, 0},       {"b.n44", "50", 44, 10},
      {"b.n36", "7", 36, 1},         {"b.n50", "5000", 50, 1024},  {"b.n22", "0", 22, 1},
      {"b.n11", "7", 11, 1},         {"b.n11", "no", 11, 1},       {"b.n48", " 128 ", 48, 128},
      {"b.n10", "9", 99, 1},         {"b.n10", "-1", 98, 0},       {"b.n10", "2", 98, 1},
      // The lattice takes what its control offers, 0 .. 200.
      {"b.n35", "150", 35, 150},     {"b.n35", "200", 35, 200},    {"b.n35", "250.5", 35, 200},
  };
  for (const auto& c : cases) {
    c_config_file file(0);
    file.set_string(c.key, c.value);
    c_brush b;
    load_brush(&file, "b", &b);
    EXPECT_EQ(mgr.get_param(&b, c.id), c.expected) << c.key << "=" << c.value;
  }
}

TEST(BrushIo, DamagedCurveTextsKeepTheCurrentCurve) {
  c_brush_mgr mgr;
  c_config_file file(0);
  file.set_string("b.n201", "0 0 4096 x");
  file.set_string("b.n202", "0 0 4096");
  file.set_string("b.n203", "0 0 4096 2000");
  file.set_string("b.n204", "");
  c_brush b;
  b.set_text_param(201, "0 0 4096 10");
  load_brush(&file, "b", &b);
  EXPECT_EQ(b.get_text_param(201), "0 0 4096 10");
  EXPECT_EQ(b.get_text_param(202), "");
  EXPECT_EQ(b.get_text_param(203), "0 0 4096 2000");
  EXPECT_EQ(b.get_text_param(204), "");
}

TEST(BrushIo, LoadedBlendNameSelectsItsKernel) {
  c_brush_mgr mgr;
  c_config_file file(0);
  file.set_string("b.n8", "スクリーン");
  file.set_string("b.n15", "5");
  c_brush b;
  load_brush(&file, "b", &b);
  EXPECT_EQ(b.kernel, kernel_mix5_screen);
}

TEST(BrushIo, CustomBrushKeepsItsFileNames) {
  c_brush_mgr mgr;
  c_custom_brush a;
  a.bitmap_file = "chalk";
  a.bitmap_folder = "textured";
  a.texture_file = "paper";
  a.texture_folder = "/";
  c_config_file file(0);
  save_custom_brush(&file, "b", &a);
  EXPECT_EQ(file.get_string("b.bitmap_folder", ""), "textured");
  c_custom_brush b;
  load_custom_brush(&file, "b", &b);
  EXPECT_EQ(b.bitmap_file, "chalk");
  EXPECT_EQ(b.bitmap_folder, "textured");
  EXPECT_EQ(b.texture_file, "paper");
  EXPECT_EQ(b.texture_folder, "/");
}

TEST(BrushIo, WithoutManagerNothingIsWrittenOrRead) {
  ASSERT_EQ(get_brush_mgr(), nullptr);
  c_brush b;
  c_config_file file(0);
  save_brush(&file, "b", &b);
  EXPECT_TRUE(file.items().empty());
  file.set_string("b.n2", "100");
  load_brush(&file, "b", &b);
  EXPECT_EQ(b.slots[2].w0, 32);
}
