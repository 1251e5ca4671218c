/*
 * Installs the shipped resource tree into the program's directory before each test and checks that
 * it works as it stands. Each test then loads its own c_brush_mgr, so the copy has to come before
 * load(). The checks go from the data to its effect: the current brush's tip bitmap, the files the
 * sample set names, then a dab painted through the engine.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "brush/brush_test_support.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_services.h"
#include "brush/library/brush_mgr.h"
#include "brush/library/brush_set.h"
#include "brush/tips/brush_bitmap_source.h"
#include "brush/tips/texture_bitmap.h"
#include "brush/types/brush_type.h"
#include "document/layer.h"
#include "document/paint/paper.h"
#include "document/pic_test_fixture.h"
#include "foundation/config_globals.h"

using namespace paint;

namespace {

class ShippedResources : public ::testing::Test {
 protected:
  void SetUp() override {
    brushtest::clean_data_root();
    g_max_brush_size = 400;
    // The throwing form of copy stops a test whose resources did not arrive, and overwriting lets
    // it run over files already in place.
    std::filesystem::copy(QV_RESOURCES, std::string(get_exe_dir()),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override { brushtest::clean_data_root(); }
};

}  // namespace

TEST_F(ShippedResources, AFreshInstallPaintsWithASoftRoundTip) {
  c_brush_mgr mgr;
  mgr.load();
  ASSERT_FALSE(mgr.tip_sources.empty());
  c_brush* cur = get_cur_brush();
  ASSERT_NE(cur, nullptr);
  ASSERT_NE(cur->tip, nullptr);
  EXPECT_EQ(cur->tip->name, "soft_round");
  ASSERT_TRUE(cur->tip->load_tip());
  const BrushBitmap* t = cur->tip->tip;
  EXPECT_EQ(t->size, 400);
  EXPECT_EQ(t->at(200, 200), 255);  // full in the middle
  EXPECT_EQ(t->at(0, 200), 0);      // nothing at the edge
  // Halfway from edge to centre a hard disc would read 255 and fail the upper bound below.
  EXPECT_GT(t->at(100, 200), 60);   // and soft between
  EXPECT_LT(t->at(100, 200), 200);
}

TEST_F(ShippedResources, SampleSetNamesOnlyShippedTipsAndTexturesAndEveryBrushType) {
  c_brush_mgr mgr;
  mgr.load();
  ASSERT_EQ(mgr.sample_sets.size(), 1);
  const c_brush_set* set = mgr.sample_sets[0];
  std::vector<int> types;
  for (const c_custom_brush* slot : set->slots) {
    if (slot->name.empty()) continue;
    types.push_back(static_cast<int>(mgr.get_param(slot, bp_type)));
    ASSERT_NE(mgr.find_tip_source(slot->bitmap_file, slot->bitmap_folder), nullptr) << slot->name;
    // A lookup that fell back to a tip of the same name in another folder would pass the null
    // check alone.
    EXPECT_EQ(mgr.find_tip_source(slot->bitmap_file, slot->bitmap_folder)->folder, slot->bitmap_folder);
    if (!slot->texture_file.empty()) {
      ASSERT_NE(mgr.find_texture(slot->texture_file, slot->texture_folder), nullptr) << slot->name;
    }
  }
  // Extra or repeated types pass; EXPECT keeps the loop going so that one run reports every
  // missing type.
  for (int listed : {1, 4, 10, 11, 12, 51, 201, 204})
    EXPECT_NE(std::find(types.begin(), types.end(), listed), types.end()) << "brush type " << listed;
  for (c_texture_bitmap* t : mgr.textures) {
    ASSERT_TRUE(t->load()) << t->name;
    EXPECT_EQ(t->pow2, 1) << t->name;
  }
  for (BrushBitmapSource* s : mgr.tip_sources) EXPECT_TRUE(s->load_tip()) << s->name;
}

// With the shipped tips and no brush.cfg, the current brush's tip reaches the engine when the
// engine starts: the first dab is round (the corner of its square untouched), not the square of
// the default tip.
TEST_F(ShippedResources, AFreshInstallsFirstDabIsRound) {
  pictest::pools pools;
  paint::c_plain_paint_colors colors;
  // The lambda returns the address of colors, so colors is declared first and outlives the hook.
  hook_scope<hook<paint::i_paint_colors*()>> colors_hook{paint::get_paint_colors, [&] { return &colors; }};
  c_brush_mgr mgr;
  mgr.load();
  paint::BrushEngine engine;
  paint::Pic pic(&pools.mgr, 100, 100);
  pic.SetCurrentLayer(pic.layers->new_layer(0));
  engine.BeginPaint(&pic, nullptr, 2);
  paint::c_brush_type* type = engine.brush_type();
  ASSERT_NE(type, nullptr);
  type->dab_opacity = 256;
  type->dab(pic.GetPaper(), 50, 50, 20, color_to_rgb16(0x0000ff), nullptr);
  engine.EndPaint();
  paint::Layer* layer = pic.GetCurrentLayer();
  EXPECT_GT(pictest::layer_pixel(layer, 50, 50)[3], 0);
  // Radius 20 around (50, 50) gives a square from 30 to 69; (30, 30) is about 28.3 from the centre
  // and (69, 69) about 26.9, so a round dab reaches neither.
  EXPECT_EQ(pictest::layer_pixel(layer, 30, 30)[3], 0);
  EXPECT_EQ(pictest::layer_pixel(layer, 69, 69)[3], 0);
}
