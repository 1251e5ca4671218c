#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/app_services.h"
#include "document/pic_listener.h"
#include "document/pic_test_fixture.h"
#include "document/image_object.h"
#include "foundation/config_globals.h"
#include "foundation/language.h"
#include "platform/clock.h"

using namespace paint;
using pictest::fixture;
using pictest::layer_pixel;
using pictest::put_pixel;

struct Layers : fixture {
  void SetUp() override { make(200, 130); }
};

TEST_F(Layers, NewLayerStartsAsTheRecordSays) {
  Layer* l = add_layer();
  EXPECT_EQ(l->id, -1);
  EXPECT_EQ(l->kind, 0);
  EXPECT_EQ(l->visible, 1);
  EXPECT_EQ(l->listed, 1);
  EXPECT_EQ(l->opacity, 255);
  EXPECT_EQ(blend_key_chars(l->blend_key), "norm");
  EXPECT_EQ(l->thumbnail_serial, -1);
  EXPECT_EQ(l->image->image->cols(), 4);
  EXPECT_EQ(l->image->composed->rows(), 3);
  EXPECT_EQ(l->tile_info->get(3, 2).change_count, 1);
  EXPECT_EQ(l->tile_info->get(3, 2).changed, 0);
  EXPECT_EQ(l->GetPic(), pic.get());
  EXPECT_EQ(l->opacity_table[255], 255);
  EXPECT_EQ(l->GetImageTile(4, 0), nullptr);
  EXPECT_EQ(l->GetTile(0, -1), nullptr);
  EXPECT_FALSE(has_layer_mask(l));
  EXPECT_FALSE(is_1bit_layer(l));
  l->color_word = 0x00ff0001;
  EXPECT_TRUE(is_1bit_layer(l));
  EXPECT_FALSE(is_8bit_layer(l));
  EXPECT_FALSE(is_1bit_layer(nullptr));
}

TEST_F(Layers, RegistryGivesIdsAndMarksDestruction) {
  std::vector<CLayer*> records;
  std::vector<int> destroyed;
  hook_scope reg(register_layer, [&](CLayer* l) {
    l->id = static_cast<int>(records.size());
    records.push_back(l);
  });
  hook_scope del(mark_layer_destroyed, [&](CLayer* l) { destroyed.push_back(l->id); });
  Layer* a = add_layer();
  Layer* b = add_layer();
  EXPECT_EQ(a->id, 0);
  EXPECT_EQ(b->id, 1);
  pic->layers->layers.remove(a);
  delete a;
  EXPECT_EQ(destroyed, std::vector<int>{0});
  pic.reset();
  EXPECT_EQ(destroyed, (std::vector<int>{0, 1}));
}

TEST_F(Layers, DefaultNames) {
  struct {
    std::vector<const char*> names;
    const char* layer;
    const char* folder;
  } cases[] = {
      {{}, "layer1", "group1"},
      {{"layer1", "layer10"}, "layer2", "group1"},
      {{"layer1 and layer2"}, "", "group1"},
      {{"group1", "group3"}, "layer1", "group2"},
      {{"group1", "group2 copy"}, "layer1", "group2"},
      {{"group1", "group2"}, "layer1", "group3"},
  };
  for (const auto& c : cases) {
    make(64, 64);
    for (const char* n : c.names) add_layer(n);
    EXPECT_EQ(pic->layers->next_layer_name(), c.layer) << c.names.size();
    EXPECT_EQ(pic->layers->next_folder_name(), c.folder) << c.names.size();
  }
  g_language_english = 0;
  make(64, 64);
  add_layer("レイヤー1");
  EXPECT_EQ(pic->layers->next_layer_name(), "レイヤー2");
  EXPECT_EQ(pic->layers->next_folder_name(), "グループ1");
  g_language_english = 1;
  EXPECT_EQ(pic->layers->find_containing("ー1"), pic->GetLayer(0));
  EXPECT_EQ(pic->layers->find_containing("x"), nullptr);
}

TEST_F(Layers, GetPixelOutsideInsideEmptyAndPainted) {
  Layer* l = add_layer();
  using px = std::array<int, 4>;
  EXPECT_EQ(layer_pixel(l, -1, 0), (px{0, 0, 0, 0}));
  EXPECT_EQ(layer_pixel(l, 200, 0), (px{0, 0, 0, 0}));
  EXPECT_EQ(layer_pixel(l, 0, 130), (px{0, 0, 0, 0}));
  EXPECT_EQ(layer_pixel(l, 70, 5), (px{255, 255, 255, 0}));
  put_pixel(*l->image->image, 70, 5, 1, 2, 3, 4);
  EXPECT_EQ(layer_pixel(l, 70, 5), (px{1, 2, 3, 4}));
  EXPECT_EQ(layer_pixel(l, 71, 5), (px{0, 0, 0, 0}));
  unsigned char rgba[4] = {9, 9, 9, 9};
  layer_pixel_at(nullptr, 70, 5, rgba);
  EXPECT_EQ(rgba[0] + rgba[3], 0);
  // A composed tile with a block is read instead of the image tile.
  put_pixel(*l->image->composed, 70, 5, 7, 7, 7, 7);
  EXPECT_EQ(layer_pixel(l, 70, 5), (px{7, 7, 7, 7}));
}

TEST_F(Layers, PickingHonoursClippingAndVisibility) {
  Layer* base = add_layer("base");
  Layer* clipped = add_layer("clipped");
  clipped->clipping = 1;
  Layer* top = add_layer("top");
  put_pixel(*base->image->image, 10, 10, 0, 0, 0, 255);
  put_pixel(*clipped->image->image, 10, 10, 0, 0, 0, 255);
  put_pixel(*clipped->image->image, 20, 10, 0, 0, 0, 255);
  put_pixel(*top->image->image, 30, 10, 0, 0, 0, 100);
  EXPECT_EQ(pic->layers->clip_base(1), 0);
  EXPECT_EQ(pic->layers->clip_base(2), 2);
  EXPECT_EQ(pic->PickLayerAt(10, 10, 1), clipped);
  EXPECT_EQ(pic->PickLayerAt(20, 10, 1), nullptr);  // the base is transparent there
  EXPECT_EQ(pic->PickLayerAt(30, 10, 100), top);
  EXPECT_EQ(pic->PickLayerAt(30, 10, 101), nullptr);
  base->visible = 0;
  EXPECT_EQ(pic->PickLayerAt(10, 10, 1), nullptr);
  base->visible = 1;
  clipped->eff_opacity = 0;
  EXPECT_EQ(pic->PickLayerAt(10, 10, 1), base);
  clipped->eff_opacity = 255;
  ptrvector<Layer> all;
  pic->layers->pick_all(10, 10, 1, all);
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0], clipped);
  EXPECT_EQ(all[1], base);
  clipped->kind = 1;
  EXPECT_EQ(pic->PickRasterLayerAt(10, 10, 1), base);
}

TEST_F(Layers, ListedFollowsClosedFolders) {
  Layer* end_outer = add_layer("</Layer group>");
  Layer* end_inner = add_layer("</Layer group>");
  Layer* inside = add_layer("inside");
  Layer* inner = add_layer("inner");
  Layer* outer = add_layer("outer");
  end_outer->kind = end_inner->kind = 3;
  inner->kind = 2;
  outer->kind = 1;
  inside->parent_folder = inner;
  inner->parent_folder = outer;
  end_inner->parent_folder = inner;
  for (Layer* l : pic->layers->layers) l->RefreshListed();
  EXPECT_EQ(inside->listed, 0);
  EXPECT_EQ(inner->listed, 1);
  EXPECT_EQ(outer->listed, 1);
  EXPECT_EQ(end_inner->listed, 0);
  EXPECT_EQ(end_outer->listed, 0);
  EXPECT_TRUE(outer->IsOpenFolder());
  EXPECT_TRUE(inner->IsClosedFolder());
  EXPECT_TRUE(is_folder_layer(inner));
  EXPECT_FALSE(is_folder_layer(end_inner));
  EXPECT_TRUE(end_inner->IsFolderEnd());
}

TEST_F(Layers, OpacityTableAndFlagging) {
  Layer* l = add_layer();
  l->eff_opacity = 128;
  l->UpdateOpacityTable();
  EXPECT_EQ(l->opacity_table[255], 128);
  EXPECT_EQ(l->opacity_table[100], 100 * 128 / 255);
  EXPECT_EQ(g_identity_opacity_table[77], 77);
  l->thumbnail_level = 2;
  l->tile_info->get(1, 1).thumbnail_level = 2;
  l->FlagTile(1, 1, 1);
  EXPECT_EQ(l->tile_info->get(1, 1).changed, 1);
  EXPECT_EQ(l->tile_info->get(1, 1).thumbnail_level, 0);
  EXPECT_EQ(l->thumbnail_level, 0);
}

TEST_F(Layers, MaskAndChannelTakeThePictureGrid) {
  Layer* l = add_layer();
  l->mask = std::make_unique<LayerMask>(l);
  EXPECT_TRUE(has_layer_mask(l));
  EXPECT_EQ(l->mask->grid->cols(), 4);
  EXPECT_EQ(l->mask->grid->mgr(), &p.sc_mgr);
  EXPECT_THROW(LayerMask(nullptr), const char*);
  AlphaChannel ch(pic.get());
  EXPECT_EQ(ch.grid->rows(), 3);
  EXPECT_EQ(ch.name, "");
}

TEST_F(Layers, SizeCheckReplacesComposedGridsAndRefusesMismatchedImages) {
  Layer* l = add_layer();
  EXPECT_NO_THROW(pic->layers->check_size(200, 130));
  put_pixel(*l->image->composed, 0, 0, 1, 1, 1, 1);
  EXPECT_THROW(pic->layers->check_size(300, 130), const char*);
  EXPECT_EQ(l->image->composed->cols(), 5);
  EXPECT_EQ(l->GetTile(0, 0)->data, nullptr);
}

TEST(LayerMoves, TargetIndexIsTheNeighbourPositionOnceTheLayerIsOut) {
  struct {
    int i, j, below, above;
  } cases[] = {{0, 3, 2, 3}, {3, 0, 0, 1}, {1, 2, 1, 2}, {2, 1, 1, 2}};
  for (auto c : cases) {
    EXPECT_EQ(move_below_index(c.i, c.j), c.below);
    EXPECT_EQ(move_above_index(c.i, c.j), c.above);
  }
}

TEST_F(Layers, MovesBetweenUnrelatedLayersDoNothing) {
  Layer* a = add_layer();
  pictest::pools other_pools;
  Pic other(&other_pools.mgr, 10, 10);
  Layer* b = other.layers->new_layer(0);
  move_layer_below(a, b);
  move_layer_above(a, a);
  move_layer_above(nullptr, a);
  EXPECT_EQ(pic->GetLayer(0), a);
}

// The test clock moves 10 ms for every row of tiles the watched layer has drawn, so rows that
// are already drawn cost nothing, as on a real machine.
struct Thumbnails : fixture {
  Layer* watched = nullptr;
  hook_scope<hook<uint32_t()>> clock{clock_hook, [this] { return 1000 + 10 * drawn_rows(); }};
  uint32_t drawn_rows() const {
    if (!watched) return 0;
    uint32_t n = 0;
    for (size_t i = 0; i < watched->tile_info->count(); ++i) n += (*watched->tile_info)[i].thumbnail_level >= 2;
    return n / static_cast<uint32_t>(pic->tiles_x);
  }
};

TEST_F(Thumbnails, ScaleFollowsTheShorterSide) {
  struct {
    int w, h, scale;
  } cases[] = {{3 * 64, 2 * 64, 32}, {10 * 64, 20 * 64, 9}, {100 * 64, 100 * 64, 1}, {81 * 64, 90 * 64, 1}};
  for (auto c : cases) {
    make(c.w, c.h);
    Layer* l = add_layer();
    int budget = 1000000;
    bool done = true;
    l->UpdateThumbnail(budget, done, 1);
    EXPECT_EQ(l->thumbnail_scale, c.scale) << c.w;
    EXPECT_EQ(l->thumbnail->width, pic->tiles_x * c.scale);
    EXPECT_EQ(l->thumbnail->height, pic->tiles_y * c.scale);
    EXPECT_TRUE(done);
  }
}

namespace {

struct thumbnail_counter : PicListener {
  thumbnail_counter() : PicListener("thumbnails") {}
  int count = 0;
  void OnLayerThumbnail(Layer*) override { ++count; }
};

}  // namespace

TEST_F(Thumbnails, CompletesOverSeveralBudgetedPassesAndNotifiesOnce) {
  make(64 * 4, 64 * 6);  // scale 21, six rows of tiles
  Layer* l = add_layer();
  watched = l;
  pictest::fill_grid_tile(*l->image->image, 1, 2, 255, 0, 0, 128);
  thumbnail_counter heard;
  pic->AddListener(&heard);
  int passes = 0;
  for (; passes < 10 && l->thumbnail_level < 2; ++passes) {
    int budget = 25;  // three rows a pass: the third takes the budget below 0
    bool done = true;
    pic->UpdateLayerThumbnails(budget, done, 2);
    EXPECT_EQ(done, l->thumbnail_level >= 2);
  }
  EXPECT_EQ(passes, 3);  // the second pass ends below budget on the last row
  EXPECT_EQ(heard.count, 1);
  EXPECT_EQ(l->thumbnail_serial, 0);
  int budget = 25;
  bool done = true;
  pic->UpdateLayerThumbnails(budget, done, 2);
  EXPECT_EQ(heard.count, 1);
  EXPECT_TRUE(done);
  EXPECT_EQ(layer_thumbnail(l), l->thumbnail.get());
  EXPECT_EQ(layer_thumbnail(nullptr), nullptr);
  // Red at alpha 128 over white: 255 x 128 / 256 + 127 = 254 red, 127 green and blue.
  const unsigned char* px = l->thumbnail->pixel_address(21 + 5, 2 * 21 + 5);
  EXPECT_EQ(px[2], 254);
  EXPECT_EQ(px[1], 127);
  EXPECT_EQ(px[0], 127);
  const unsigned char* white = l->thumbnail->pixel_address(0, 0);
  EXPECT_EQ(white[0] + white[1] + white[2], 3 * 255);
  pic->RemoveListener(&heard);
}

TEST_F(Thumbnails, NoBudgetLeftClearsTheDoneFlag) {
  make(64, 64);
  add_layer();
  int budget = 0;
  bool done = true;
  pic->UpdateLayerThumbnails(budget, done, 1);
  EXPECT_FALSE(done);
  EXPECT_EQ(pic->GetLayer(0)->thumbnail, nullptr);
}

struct LayerPacking : fixture {
  bool saved_layers = g_pack_layers, saved_active = g_pack_active_layer;
  uint32_t now = 5000;
  hook_scope<hook<uint32_t()>> clock{clock_hook, [this] { return now; }};
  void TearDown() override {
    g_pack_layers = saved_layers;
    g_pack_active_layer = saved_active;
    fixture::TearDown();
  }
  // A layer whose tile (1, 1) is one flat colour, which packs well.
  Layer* flat_layer() {
    Layer* l = add_layer();
    pictest::fill_grid_tile(*l->image->image, 1, 1, 9, 9, 9, 255);
    return l;
  }
  static int mode(Layer* l) { return l->GetImageTile(1, 1)->mode; }
};

TEST_F(LayerPacking, SettingsChooseWhichLayersPack) {
  make(128, 128);
  Layer* current = flat_layer();
  Layer* other = flat_layer();
  pic->SetCurrentLayer(current);
  g_pack_layers = false;
  g_pack_active_layer = true;
  other->PackTiles(now + 100);
  EXPECT_EQ(mode(other), tile_mode_raw);
  g_pack_layers = true;
  g_pack_active_layer = false;
  current->PackTiles(now + 100);
  other->PackTiles(now + 100);
  EXPECT_EQ(mode(current), tile_mode_raw);
  EXPECT_EQ(mode(other), tile_mode_packed);
  EXPECT_EQ(pictest::layer_pixel(other, 70, 70), (std::array<int, 4>{9, 9, 9, 255}));
  g_pack_active_layer = true;
  current->PackTiles(now + 100);
  EXPECT_EQ(mode(current), tile_mode_packed);
}

TEST_F(LayerPacking, StopsAtTheDeadlineAndPacksObjectsToo) {
  make(128, 128);
  g_pack_layers = g_pack_active_layer = true;
  Layer* l = flat_layer();
  auto* o = new c_vec_object(pic.get());
  pictest::fill_grid_tile(*o->grid, 0, 0, 1, 2, 3, 255);
  l->AttachObject(o);
  l->PackTiles(now - 1);  // already past: nothing
  EXPECT_EQ(mode(l), tile_mode_raw);
  l->PackTiles(now);
  EXPECT_EQ(mode(l), tile_mode_packed);
  EXPECT_EQ(o->grid->get(0, 0)->mode, tile_mode_packed);
}
