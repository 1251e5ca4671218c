#include <gtest/gtest.h>

#include <filesystem>

#include "brush/kernels/dab_kernels.h"
#include "brush/brush_test_support.h"
#include "brush/library/brush_links.h"
#include "brush/library/brush_mgr.h"
#include "brush/library/brush_set.h"
#include "brush/tips/brush_bitmap_source.h"
#include "brush/tips/texture_bitmap.h"
#include "document/brush_ref.h"
#include "document/paint/paint_services.h"
#include "foundation/config_globals.h"
#include "platform/file_stream.h"

using namespace paint;
using brushtest::root_path;
using qvtest::read_file;
using qvtest::write_file;

namespace {

class BrushMgr : public ::testing::Test {
 protected:
  void SetUp() override {
    brushtest::clean_data_root();
    g_setting_30540 = 10;
    g_max_brush_size = 400;
  }
  void TearDown() override { brushtest::clean_data_root(); }
};

struct set_counter : c_brush_set_ui {
  int calls = 0;
  void on_user_sets_changed() override { ++calls; }
};

}  // namespace

TEST_F(BrushMgr, EmptyDataRootStartsWithDefaultsAndWritesEveryFile) {
  {
    c_brush_mgr mgr;
    mgr.load();
    ASSERT_EQ(mgr.tool_brushes.size(), 4);
    EXPECT_EQ(mgr.current, mgr.tool_brushes[0]);
    EXPECT_EQ(get_cur_brush(), mgr.tool_brushes[0]);
    EXPECT_EQ(mgr.tool_brushes[0]->size, 5.0);
    const c_brush* eraser = mgr.tool_brushes[1];
    EXPECT_EQ(eraser->size, 20.0);
    EXPECT_EQ(mgr.get_param(eraser, 2), 50);
    EXPECT_EQ(mgr.get_param(eraser, 34), 0);
    EXPECT_EQ(mgr.get_param(eraser, 16), 1);
    EXPECT_EQ(mgr.tool_brushes[0]->tip, nullptr);
    EXPECT_EQ(mgr.user_sets.size(), 10);
    EXPECT_TRUE(mgr.sample_sets.empty());
    EXPECT_TRUE(mgr.tip_sources.empty());
  }
  EXPECT_EQ(get_brush_mgr(), nullptr);
  const std::string tools = read_file(root_path("config/brush.cfg"));
  ASSERT_FALSE(tools.empty());
  EXPECT_NE(tools.find("brush[1].n1=20\r\n"), std::string::npos);
  EXPECT_NE(tools.find("brush[3].bitmap_file=\r\n"), std::string::npos);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(std::filesystem::exists(std::string(user_set_path(i)))) << i;
  EXPECT_FALSE(std::filesystem::exists(std::string(user_set_path(10))));
  const std::string set0 = read_file(user_set_path(0));

  // A second run reads them and writes the same bytes back.
  { c_brush_mgr mgr2; mgr2.load(); }
  EXPECT_EQ(read_file(root_path("config/brush.cfg")), tools);
  EXPECT_EQ(read_file(user_set_path(0)), set0);
}

TEST_F(BrushMgr, SetCountComesFromTheSetting) {
  g_setting_30540 = 12;
  write_file(user_set_path(11), "name=eleventh\r\n");
  {
    c_brush_mgr mgr;
    mgr.load();
    ASSERT_EQ(mgr.user_sets.size(), 12);
    EXPECT_EQ(mgr.user_sets[11]->name, "eleventh");
  }
  EXPECT_EQ(user_set_path(10), root_path("config/brushset010.cfg"));
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::filesystem::exists(std::string(user_set_path(i)))) << i;
  g_setting_30540 = 500;  // a stored count outside its range keeps to it
  {
    c_brush_mgr mgr;
    mgr.load();
    EXPECT_EQ(mgr.user_sets.size(), 20);
  }
}

TEST_F(BrushMgr, TipsAndTexturesAreListedByFolderAndName) {
  brushtest::write_flat_image(root_path("brush_bitmap/b.png"), 8, 8, 0);
  brushtest::write_flat_image(root_path("brush_bitmap/a.bmp"), 8, 8, 0);
  brushtest::write_flat_image(root_path("brush_bitmap/c.PNG"), 8, 8, 0);
  brushtest::write_flat_image(root_path("brush_bitmap/x/a.png"), 8, 8, 0);
  brushtest::write_flat_image(root_path("brush_bitmap/pencil/p.bmp"), 8, 8, 0);
  write_file(root_path("brush_bitmap/notes.txt"), "not a tip");
  brushtest::write_flat_image(root_path("texture/paper.png"), 8, 8, 0);
  brushtest::write_flat_image(root_path("texture/cloth/weave.bmp"), 8, 8, 0);
  c_brush_mgr mgr;
  mgr.load();
  const char* expected[][2] = {{"a", "/"}, {"b", "/"}, {"c", "/"}, {"p", "pencil"}, {"a", "x"}};
  ASSERT_EQ(mgr.tip_sources.size(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(mgr.tip_sources[i]->name, expected[i][0]) << i;
    EXPECT_EQ(mgr.tip_sources[i]->folder, expected[i][1]) << i;
  }
  EXPECT_EQ(mgr.tip_sources[0]->path, root_path("brush_bitmap/a.bmp"));
  EXPECT_EQ(mgr.tip_sources[3]->path, root_path("brush_bitmap/pencil/p.bmp"));
  ASSERT_EQ(mgr.tip_folders.count(), 3);
  EXPECT_EQ(mgr.tip_folders.get(1), "pencil");
  ASSERT_EQ(mgr.textures.size(), 2);
  EXPECT_EQ(mgr.textures[1]->folder, "cloth");
  EXPECT_EQ(mgr.texture_folders.count(), 2);

  // By name and folder, else by name alone; exact case.
  EXPECT_EQ(mgr.find_tip_source("a", "x"), mgr.tip_sources[4]);
  EXPECT_EQ(mgr.find_tip_source("a", ""), mgr.tip_sources[0]);
  EXPECT_EQ(mgr.find_tip_source("p", "/"), mgr.tip_sources[3]);
  EXPECT_EQ(mgr.find_tip_source("A", "/"), nullptr);
  EXPECT_EQ(mgr.find_texture("weave", "cloth"), mgr.textures[1]);
  EXPECT_EQ(mgr.find_texture("none", "/"), nullptr);
  // Every tool brush starts with the first tip.
  for (c_brush* b : mgr.tool_brushes) EXPECT_EQ(b->tip, mgr.tip_sources[0]);
}

TEST_F(BrushMgr, ToolBrushKeepsTipAndTextureFolderAcrossRestarts) {
  brushtest::write_flat_image(root_path("brush_bitmap/a.bmp"), 8, 8, 0);
  brushtest::write_flat_image(root_path("brush_bitmap/x/a.png"), 8, 8, 0);
  brushtest::write_flat_image(root_path("texture/t.png"), 8, 8, 0);
  brushtest::write_flat_image(root_path("texture/y/t.png"), 8, 8, 0);
  {
    c_brush_mgr mgr;
    mgr.load();
    mgr.tool_brushes[0]->set_bitmap("a", "x", false);
    mgr.tool_brushes[0]->set_texture_by_name("t", "y", false);
    mgr.tool_brushes[2]->tip = nullptr;  // saved without tip
  }
  c_brush_mgr mgr;
  mgr.load();
  EXPECT_EQ(mgr.tool_brushes[0]->tip, mgr.find_tip_source("a", "x"));
  EXPECT_EQ(mgr.tool_brushes[0]->tip->folder, "x");
  EXPECT_EQ(mgr.tool_brushes[0]->texture->folder, "y");
  ASSERT_NE(mgr.tool_brushes[0]->texture->plane, nullptr);  // taking a texture loads it
  EXPECT_EQ(mgr.tool_brushes[2]->tip, mgr.tip_sources[0]);   // no tip saved: the first source
  EXPECT_EQ(mgr.tool_brushes[1]->texture, nullptr);
}

TEST_F(BrushMgr, BrushCfgAppliesKnownKeysAndKeepsTheRest) {
  write_file(root_path("config/brush.cfg"),
             "brush[0].n2=200\r\nbrush[0].n8=乗算\r\nbrush[0].n19=77\r\nbrush[0].n1=abc\r\nbrush[9].n2=5\r\n");
  {
    c_brush_mgr mgr;
    mgr.load();
    c_brush* b = mgr.tool_brushes[0];
    EXPECT_EQ(mgr.get_param(b, 2), 200);
    EXPECT_EQ(b->kernel, kernel_multiply);
    EXPECT_EQ(b->slots[19].w1, 0);
    EXPECT_EQ(b->size, 5.0);
  }
  const std::string saved = read_file(root_path("config/brush.cfg"));
  EXPECT_NE(saved.find("brush[0].n19=77\r\n"), std::string::npos);
  EXPECT_NE(saved.find("brush[9].n2=5\r\n"), std::string::npos);
  EXPECT_NE(saved.find("brush[0].n1=5\r\n"), std::string::npos);
}

TEST_F(BrushMgr, SelectingToolsChangesTheCurrentBrush) {
  brushtest::listened_mgr m;
  m.mgr.load();
  c_brush* first = m.mgr.current;
  m.mgr.app_listener.OnToolChanged(3);
  EXPECT_EQ(m.mgr.current, m.mgr.tool_brushes[1]);
  ASSERT_EQ(m.ui.current_changes.size(), 1u);
  EXPECT_EQ(m.ui.current_changes[0].first, m.mgr.tool_brushes[1]);
  EXPECT_EQ(m.ui.current_changes[0].second, first);
  m.mgr.select_tool_brush(3);
  m.mgr.select_tool_brush(4);
  m.mgr.select_tool_brush(99);
  EXPECT_EQ(m.ui.current_changes.size(), 1u);
  m.mgr.select_tool_brush(6);
  EXPECT_EQ(m.mgr.current, m.mgr.tool_brushes[3]);
  m.mgr.select_brush(m.mgr.tool_brushes[0], false);
  EXPECT_EQ(m.mgr.current, m.mgr.tool_brushes[0]);
  EXPECT_EQ(m.ui.current_changes.size(), 2u);
  m.mgr.select_brush(nullptr, true);
  EXPECT_EQ(m.mgr.current, m.mgr.tool_brushes[0]);
}

TEST_F(BrushMgr, SelectingHandsTheTipToTheEngine) {
  brushtest::write_flat_image(root_path("brush_bitmap/dot.png"), 6, 6, 0);
  write_file(root_path("brush_bitmap/broken.png"), "not an image");
  std::vector<BrushBitmap*> handed;
  hook_scope<hook<void(BrushBitmap*)>> engine(set_engine_brush_bitmap, [&](BrushBitmap* t) { handed.push_back(t); });
  c_brush_mgr mgr;
  mgr.load();
  handed.clear();
  mgr.tool_brushes[1]->set_bitmap("dot", "/", false);
  ASSERT_EQ(handed.size(), 1u);
  ASSERT_NE(handed[0], nullptr);
  EXPECT_EQ(handed[0]->size, 400);  // a small tip is enlarged to the maximum brush size
  mgr.select_tool_brush(3);
  EXPECT_EQ(handed.size(), 2u);
  // A tip that cannot be decoded leaves the engine without a tip: the brush draws nothing.
  mgr.tool_brushes[1]->set_bitmap("broken", "/", false);
  ASSERT_EQ(handed.size(), 3u);
  EXPECT_EQ(handed[2], nullptr);
  EXPECT_EQ(mgr.tool_brushes[1]->tip->tip, nullptr);
}

TEST_F(BrushMgr, MovingSets) {
  c_brush_mgr mgr;
  mgr.load();
  set_counter counter;
  mgr.set_listeners.push_back(&counter);
  auto& sets = mgr.user_sets;
  c_brush_set* last = sets[9];
  c_brush_set* first = sets[0];
  mgr.move_set_before(last, first);
  EXPECT_EQ(sets[0], last);
  EXPECT_EQ(sets[1], first);
  EXPECT_EQ(counter.calls, 1);
  mgr.move_set_after(last, sets[9]);
  EXPECT_EQ(sets[9], last);
  EXPECT_EQ(sets[0], first);
  EXPECT_EQ(counter.calls, 2);
  // Onto itself, or with a set that is not a user set: nothing happens.
  mgr.move_set_before(first, first);
  mgr.move_set_after(first, first);
  c_brush_set stranger(1);
  mgr.move_set_before(&stranger, first);
  mgr.move_set_after(first, nullptr);
  EXPECT_EQ(sets[0], first);
  EXPECT_EQ(sets.size(), 10);
  EXPECT_EQ(counter.calls, 2);
  mgr.set_listeners.remove(&counter);
}

TEST_F(BrushMgr, SampleSetsComeFromTheSampleFileThenTheSetFolder) {
  write_file(root_path("config/samplebs00.cfg"), "name=sample\r\nbrush[0].n1=12\r\n");
  std::filesystem::create_directories(std::string(root_path("brush_set")));
  write_file(root_path("brush_set/b.cfg"), "name=b\r\n");
  write_file(root_path("brush_set/a.cfg"), "name=a\r\n");
  write_file(root_path("brush_set/skip.txt"), "name=no\r\n");
  {
    c_brush_mgr mgr;
    mgr.load();
    ASSERT_EQ(mgr.sample_sets.size(), 3);
    EXPECT_EQ(mgr.sample_sets[0]->name, "sample");
    EXPECT_EQ(mgr.sample_sets[0]->slots[0]->size, 12);
    EXPECT_EQ(mgr.sample_sets[1]->name, "a");
    EXPECT_EQ(mgr.sample_sets[2]->name, "b");
    mgr.sample_sets[0]->name = "changed";
  }
  EXPECT_EQ(read_file(root_path("config/samplebs00.cfg")), "name=sample\r\nbrush[0].n1=12\r\n");
}

TEST_F(BrushMgr, EditedSetSavesAndReloadsSlotBySlot) {
  brushtest::write_flat_image(root_path("brush_bitmap/round.png"), 8, 8, 0);
  brushtest::write_flat_image(root_path("brush_bitmap/x/round.png"), 8, 8, 0);
  brushtest::write_flat_image(root_path("texture/paper.png"), 8, 8, 0);
  write_file(user_set_path(3), "name=old\r\nfuture.key=kept as written\r\n");
  AnsiString saved;
  {
    c_brush_mgr mgr;
    mgr.load();
    c_brush* cur = mgr.current;
    c_brush_set* set = mgr.user_sets[3];
    EXPECT_EQ(set->name, "old");
    set->name = "edited";
    cur->set_bitmap("round", "x", false);
    cur->set_texture_by_name("paper", "/", false);
    cur->set_text_param(202, "0 0 2000 3000 4096 4096");
    mgr.set_param(cur, 24, 7.5);
    set->slots[5]->assign_brush(cur);
    set->slots[5]->name = "fifth";
    cur->set_bitmap("round", "/", false);
    set->slots[6]->assign_brush(cur);
  }
  saved = read_file(user_set_path(3));
  EXPECT_NE(saved.find("future.key=kept as written\r\n"), std::string::npos);
  EXPECT_NE(saved.find("brush[5].bitmap_folder=x\r\n"), std::string::npos);
  c_brush_mgr mgr;
  mgr.load();
  c_brush_set* set = mgr.user_sets[3];
  EXPECT_EQ(set->name, "edited");
  c_custom_brush* s5 = set->slots[5];
  EXPECT_EQ(s5->name, "fifth");
  EXPECT_EQ(s5->bitmap_file, "round");
  EXPECT_EQ(s5->bitmap_folder, "x");
  EXPECT_EQ(s5->texture_file, "paper");
  EXPECT_EQ(s5->get_text_param(202), "0 0 2000 3000 4096 4096");
  EXPECT_EQ(mgr.get_param(s5, 24), 7.5);
  EXPECT_EQ(set->slots[6]->bitmap_folder, "/");
  // Applying the slots finds the tip in the folder each was stored from.
  c_brush* cur = mgr.current;
  cur->assign_custom(*s5);
  EXPECT_EQ(cur->tip, mgr.find_tip_source("round", "x"));
  EXPECT_EQ(cur->tip->folder, "x");
  cur->assign_custom(*set->slots[6]);
  EXPECT_EQ(cur->tip->folder, "/");
  EXPECT_EQ(cur->texture, mgr.find_texture("paper", "/"));
  EXPECT_EQ(cur->name, "");  // applying never copies the name
}

TEST_F(BrushMgr, DamagedSetFileLoadsDefaultsWhereDamaged) {
  write_file(user_set_path(0),
             "name=damaged\r\nbrush[0].n2=lots\r\nbrush[0].n3=0\r\nbrush[0].n1=9\r\nbrush[1].n201=1 2 3\r\n"
             "garbage line without equals\r\n\xff\xfejunk=\x01\r\nbrush[2].n17=1000000000\r\nbrush[3].n17=1E9\r\n");
  c_brush_mgr mgr;
  mgr.load();
  c_brush_set* set = mgr.user_sets[0];
  EXPECT_EQ(set->name, "damaged");
  EXPECT_EQ(mgr.get_param(set->slots[0], 2), 32);
  EXPECT_EQ(mgr.get_param(set->slots[0], 3), 0.7);
  EXPECT_EQ(set->slots[0]->size, 9);
  EXPECT_EQ(set->slots[1]->get_text_param(201), "");
  EXPECT_EQ(mgr.get_param(set->slots[2], 17), 256);
  EXPECT_EQ(mgr.get_param(set->slots[3], 17), 0);  // integers are written as integers
  EXPECT_EQ(mgr.user_sets[1]->name, "");
}

TEST_F(BrushMgr, ApplyingASlotNotifiesOnceAndAMissingTipLeavesNone) {
  brushtest::listened_mgr m;
  m.mgr.load();
  m.ui.changes.clear();
  c_custom_brush stored;
  stored.bitmap_file = "no such tip";
  stored.set_size(44, false);
  c_brush* cur = m.mgr.current;
  cur->assign_custom(stored);
  EXPECT_EQ(cur->tip, nullptr);
  EXPECT_EQ(cur->size, 44);
  EXPECT_EQ(m.ui.count(999), 1);
  EXPECT_EQ(m.ui.changes.size(), 1u);
}

TEST_F(BrushMgr, CurrentBrushAnswersThePicture) {
  EXPECT_FALSE(current_stroke_brush().present);
  c_brush_mgr mgr;
  EXPECT_FALSE(current_stroke_brush().present);  // not loaded: no current brush
  mgr.load();
  c_brush* cur = mgr.current;
  mgr.set_param(cur, 48, 100);
  cur->set_blend_mode("multiply", false);
  stroke_brush s = current_stroke_brush();
  EXPECT_TRUE(s.present);
  EXPECT_EQ(s.ps_opacity, 100);
  EXPECT_EQ(s.blend, dab_blend::multiply);
  cur->set_blend_mode("screen", false);
  EXPECT_EQ(current_stroke_brush().blend, dab_blend::screen);
  cur->set_blend_mode("overlay", false);
  EXPECT_EQ(current_stroke_brush().blend, dab_blend::normal);
  cur->slots[48].set(-1);  // a slot outside its range reads as no reduction
  EXPECT_EQ(current_stroke_brush().ps_opacity, 256);
}

TEST_F(BrushMgr, ManagerThatNeverLoadedWritesNothing) {
  write_file(user_set_path(0), "name=precious\r\n");
  { c_brush_mgr mgr; }
  EXPECT_EQ(read_file(user_set_path(0)), "name=precious\r\n");
  EXPECT_FALSE(std::filesystem::exists(std::string(root_path("config/brush.cfg"))));
}

TEST_F(BrushMgr, FailedSaveLeavesTheOldFileWhole) {
  write_file(user_set_path(0), "name=before\r\n");
  {
    c_brush_mgr mgr;
    mgr.load();
    mgr.user_sets[0]->name = "after";
    hook_scope<hook<bool(const AnsiString&, long long, long long)>> full_disk(
        file_write_fault, [](const AnsiString&, long long, long long) { return true; });
    mgr.save_user_sets();
    EXPECT_EQ(read_file(user_set_path(0)), "name=before\r\n");
    mgr.save_tool_brushes();
    EXPECT_FALSE(std::filesystem::exists(std::string(root_path("config/brush.cfg"))));
  }
  EXPECT_NE(read_file(user_set_path(0)).find("name=after\r\n"), std::string::npos);
}

TEST_F(BrushMgr, SetWrittenInShiftJisReadsItsNames) {
  // "乗算" and "通常" as the Windows version wrote them.
  write_file(user_set_path(0), "name=\x8f\xe6\x8e\x5a\r\nbrush[0].n8=\x8f\xe6\x8e\x5a\r\nbrush[1].n8=\x92\xca\x8f\xed\r\n");
  c_brush_mgr mgr;
  mgr.load();
  EXPECT_EQ(mgr.user_sets[0]->name, "乗算");
  EXPECT_EQ(mgr.user_sets[0]->slots[0]->blend_name, "乗算");
  EXPECT_EQ(mgr.user_sets[0]->slots[1]->blend_name, "通常");
}

TEST_F(BrushMgr, DocumentDeletesItsBrushesThroughTheLibrary) {
  c_brush_mgr mgr;
  delete_brush(new c_brush);  // a leak here is reported by the sanitizer
  delete_brush(nullptr);
}
