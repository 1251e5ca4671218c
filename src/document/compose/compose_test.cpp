// The layer tree and tile compositing: tree shape, composites against the kernels applied by
// hand, caches and change counters, dirty flags, plug-ins and the worker pool.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <random>
#include <vector>

#include "document/compose/blend_dispatch.h"
#include "document/compose/blend_plugin.h"
#include "document/compose/compose_tile.h"
#include "document/compose/dib_cache.h"
#include "document/compose/kernel_levels_test_support.h"
#include "document/image_object.h"
#include "document/compose/layer_node.h"
#include "document/pic_listener.h"
#include "document/pic_test_fixture.h"
#include "document/tiles/tile_ops.h"
#include "foundation/dprint.h"
#include "foundation/task_mgr.h"
#include "platform/clock.h"

namespace {

using paint::Layer;
using paint::make_blend_key;
using bgra = std::array<uint8_t, 4>;

struct rgba {
  uint8_t r, g, b, a;
};

// The blend state of a layer with a key and an opacity; the table lives in the result.
struct blend_state {
  blend_state(uint32_t key, int opacity) {
    for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(i * opacity / 255);
    lb.key = key;
    lb.opacity_table = table.data();
  }
  std::array<uint8_t, 256> table{};
  paint::layer_blend lb;
};

// One pixel through the same kernels the compositor uses.
bgra onto(bgra d, rgba s, uint32_t key, int opacity = 255) {
  const blend_state b(key, opacity);
  const uint8_t src[4] = {s.b, s.g, s.r, s.a};
  const uint8_t m = b.table[s.a];
  blend_onto_composite(d.data(), src, &m, 1, 1, b.lb);
  return d;
}

bgra into(bgra f, rgba s, uint32_t key, int opacity = 255) {
  const blend_state b(key, opacity);
  const uint8_t src[4] = {s.b, s.g, s.r, s.a};
  blend_into_folder(f.data(), src, 1, b.lb);
  return f;
}

rgba as_rgba(bgra p) { return {p[2], p[1], p[0], p[3]}; }

const bgra white{255, 255, 255, 255};
const uint32_t norm = make_blend_key("norm"), mul = make_blend_key("mul "),
               scrn = make_blend_key("scrn"), over = make_blend_key("over"),
               add = make_blend_key("lddg"), pass = make_blend_key("pass");

struct compose : pictest::fixture {
  Layer* layer(rgba c, uint32_t key = make_blend_key("norm"), int opacity = 255) {
    Layer* l = add_layer("layer");
    l->blend_key = key;
    l->opacity = static_cast<unsigned char>(opacity);
    for (int row = 0; row < pic->tiles_y; ++row)
      for (int col = 0; col < pic->tiles_x; ++col)
        pictest::fill_grid_tile(*l->image->image, col, row, c.r, c.g, c.b, c.a);
    return l;
  }
  Layer* folder_end() {
    Layer* l = add_layer("</Layer group>");
    l->kind = 3;
    return l;
  }
  Layer* folder(uint32_t key = make_blend_key("norm"), int opacity = 255) {
    Layer* l = add_layer("group");
    l->kind = 1;
    l->blend_key = key;
    l->opacity = static_cast<unsigned char>(opacity);
    l->pass_through = key == make_blend_key("pass");
    return l;
  }
  void recompose() {
    pic->RebuildTree();
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c) pic->GetTileInfo(c, r)->dirty = 3;
    pic->RecomposeAll(3);
  }
  bgra composite_at(int x, int y) {
    unsigned char rgb[3];
    pic->GetCompositeColor(x, y, rgb);
    return {rgb[2], rgb[1], rgb[0], 255};
  }
  // Every pixel of every tile equals the expected one.
  void expect_composite(bgra want) {
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) {
        bgra got = composite_at(x, y);
        if (got != want)
          FAIL() << "at " << x << "," << y << " got " << int{got[2]} << "," << int{got[1]} << ","
                 << int{got[0]} << " want " << int{want[2]} << "," << int{want[1]} << ","
                 << int{want[0]};
      }
  }
};

// Runs f with the global pool set up for n processors (1: no pool at all).
template <typename F>
void with_processors(int n, F&& f) {
  hook_scope<hook<int()>> count(processor_count_hook, [n] { return n; });
  destroy_task_mgr();
  f();
  destroy_task_mgr();
}

// Three layers over white, worked out by hand from the mode formulas; on one thread and on four,
// over a picture of several tiles so that the tiles are composed by several tasks.
// Base (200, 100, 50) at full alpha lies over white unchanged: 257 x (255 x 0 + s x 255) + 256 >> 16
// gives s back. Multiply by grey 128 at full alpha (m = 255): ((255 x d x 128) / 255 x 257 + 255)
// >> 16, so red (25600 x 257 + 255) >> 16 = 100, green 50, blue 25. Screen with blue (0, 0, 255)
// at opacity 128 (m = 255 x 128 / 255 = 128): 255 - ((((m (255 - d)(255 - s)) / 255 + (255 - m)
// (255 - d)) x 257 + 255) >> 16): red 255 - ((128 x 155 + 127 x 155) x 257 + 255 >> 16) = 255 - 155
// = 100, green 255 - 205 = 50, blue 255 - ((0 + 127 x 230) x 257 + 255 >> 16) = 255 - 114 = 141.
TEST_F(compose, ThreeLayersComposeToTheValuesWorkedByHand) {
  const rgba base{200, 100, 50, 255}, grey{128, 128, 128, 255}, blue{0, 0, 255, 255};
  const bgra want{141, 50, 100, 255};
  std::vector<unsigned char> images[2];
  int i = 0;
  for (int processors : {1, 4}) {
    with_processors(processors, [&] {
      make(200, 130);  // 4 x 3 tiles
      layer(base);
      layer(grey, mul);
      layer(blue, scrn, 128);
      recompose();
      expect_composite(want);
      const size_t bytes = pic->composite->image_bytes();
      images[i++].assign(pic->composite->bits, pic->composite->bits + bytes);
      pic.reset();
    });
  }
  EXPECT_EQ(images[0], images[1]) << "one thread and four threads differ";
}

// Rows recomposed on the worker pool (four processors), a row per task, give the composite image
// and the reduced caches of every tile recomposed one by one on one processor, byte for byte,
// over layers of random pixels with a clipped one (its clip cache made before the tasks); a
// stop after the third row leaves exactly the rows done, the first ones of the list, clean.
TEST_F(compose, RowsRecomposedOnThePoolMatchTilesRecomposedOneByOne) {
  auto build = [&] {
    make(700, 450);  // 11 x 8 tiles
    std::mt19937 random(5);
    for (int k = 0; k < 3; ++k) {
      Layer* l = add_layer("random");
      l->blend_key = make_blend_key(k == 1 ? "mul " : "norm");
      l->clipping = k == 2;
      for (int y = 0; y < 450; ++y)
        for (int x = 0; x < 700; ++x) {
          const auto v = static_cast<uint32_t>(random());
          pictest::put_pixel(*l->image->image, x, y, v & 255, (v >> 8) & 255, (v >> 16) & 255, v >> 24);
        }
    }
    pic->RebuildTree();
    for (int r = 0; r < pic->tiles_y; ++r)
      for (int c = 0; c < pic->tiles_x; ++c) pic->GetTileInfo(c, r)->dirty = 1;
  };
  auto images = [&] {
    std::vector<unsigned char> out(pic->composite->bits, pic->composite->bits + pic->composite->image_bytes());
    for (auto& cache : pic->caches) out.insert(out.end(), cache->dib.bits, cache->dib.bits + cache->dib.image_bytes());
    return out;
  };
  const std::vector<int> rows{5, 6, 7, 0, 1, 2, 3, 4};
  std::vector<unsigned char> alone, pooled;
  with_processors(1, [&] {
    build();
    for (int r : rows)
      for (int c = 0; c < pic->tiles_x; ++c) pic->RecomposeTile(c, r, 1);
    alone = images();
    pic.reset();
  });
  with_processors(4, [&] {
    build();
    EXPECT_EQ(pic->RecomposeRows(rows, 0, 99, 1, [] { return true; }), 8);
    pooled = images();
    pic.reset();
  });
  EXPECT_TRUE(alone == pooled);
  with_processors(4, [&] {
    build();
    std::atomic<int> asked{0};
    const int done = pic->RecomposeRows(rows, 0, 10, 1, [&] { return ++asked < 3; });
    EXPECT_GE(done, 3);
    for (size_t k = 0; k < rows.size(); ++k)
      for (int c = 0; c < pic->tiles_x; ++c)
        EXPECT_EQ(pic->GetTileInfo(c, rows[k])->dirty, static_cast<int>(k) < done ? 0 : 1) << k << " " << c;
    pic.reset();
  });
}

struct table_case {
  const char* what;
  std::function<void(compose&)> build;
  std::function<bgra()> expected;
};

const rgba base{200, 100, 50, 255}, half_red{250, 20, 10, 128}, teal{10, 180, 160, 200},
    clear{0, 0, 0, 0}, partial{90, 60, 30, 100};

const table_case cases[] = {
    {"normal", [](compose& t) { t.layer(base); t.layer(half_red); },
     [] { return onto(onto(white, base, norm), half_red, norm); }},
    {"multiply", [](compose& t) { t.layer(base); t.layer(half_red, mul); },
     [] { return onto(onto(white, base, norm), half_red, mul); }},
    {"screen", [](compose& t) { t.layer(base); t.layer(half_red, scrn); },
     [] { return onto(onto(white, base, norm), half_red, scrn); }},
    {"overlay", [](compose& t) { t.layer(base); t.layer(half_red, over); },
     [] { return onto(onto(white, base, norm), half_red, over); }},
    {"add", [](compose& t) { t.layer(base); t.layer(half_red, add); },
     [] { return onto(onto(white, base, norm), half_red, add); }},
    {"pass on a layer draws nothing", [](compose& t) { t.layer(base); t.layer(half_red, pass); },
     [] { return onto(white, base, norm); }},
    {"unknown key draws nothing",
     [](compose& t) { t.layer(base); t.layer(half_red, make_blend_key("xyzw")); },
     [] { return onto(white, base, norm); }},
    {"opacity", [](compose& t) { t.layer(base); t.layer(teal, mul, 77); },
     [] { return onto(onto(white, base, norm), teal, mul, 77); }},
    {"hidden layer", [](compose& t) { t.layer(base); t.layer(teal)->visible = 0; },
     [] { return onto(white, base, norm); }},
    {"folder with opacity",
     [](compose& t) {
       t.layer(base);
       t.folder_end();
       t.layer(teal);
       t.layer(half_red, mul);
       t.folder(norm, 128);
     },
     [] {
       bgra f = into(into(bgra{0, 0, 0, 0}, teal, norm), half_red, mul);
       return onto(onto(white, base, norm), as_rgba(f), norm, 128);
     }},
    {"folder modes: screen folder, add and overlay inside",
     [](compose& t) {
       t.layer(base);
       t.folder_end();
       t.layer(partial, add);
       t.layer(half_red, over);
       t.layer(teal, scrn, 200);
       t.folder(scrn);
     },
     [] {
       bgra f = into(into(into(bgra{0, 0, 0, 0}, partial, add), half_red, over), teal, scrn, 200);
       return onto(onto(white, base, norm), as_rgba(f), scrn);
     }},
    {"hidden folder",
     [](compose& t) {
       t.layer(base);
       t.folder_end();
       t.layer(teal);
       t.folder()->visible = 0;
     },
     [] { return onto(white, base, norm); }},
    {"pass-through folder scales its children",
     [](compose& t) {
       t.layer(base);
       t.folder_end();
       t.layer(teal, mul);
       t.folder(pass, 128);
     },
     [] { return onto(onto(white, base, norm), teal, mul, 128); }},
    {"invisible pass-through folder at the top level",
     [](compose& t) {
       t.layer(base);
       t.folder_end();
       t.layer(teal);
       t.folder(pass)->visible = 0;
     },
     [] { return onto(white, base, norm); }},
    {"invisible pass-through folder inside a folder",
     [](compose& t) {
       t.layer(base);
       t.folder_end();
       t.layer(half_red);
       t.folder_end();
       t.layer(teal);
       t.folder(pass)->visible = 0;
       t.folder();
     },
     [] {
       bgra f = into(bgra{0, 0, 0, 0}, half_red, norm);
       return onto(onto(white, base, norm), as_rgba(f), norm);
     }},
    {"clipping group",
     [](compose& t) {
       t.layer(base);
       t.layer(partial);
       t.layer(teal, mul)->clipping = 1;
       t.layer(half_red, scrn, 150)->clipping = 1;
     },
     [] {
       bgra c = onto(onto(bgra{30, 60, 90, 100}, teal, mul), half_red, scrn, 150);
       return onto(onto(white, base, norm), as_rgba(c), norm);
     }},
    {"hidden clipped layer",
     [](compose& t) {
       t.layer(base);
       t.layer(partial);
       t.layer(teal, mul)->clipping = 1;
       t.layer(half_red)->clipping = 1;
       t.pic->GetLayer(2)->visible = 0;
     },
     [] {
       bgra c = onto(bgra{30, 60, 90, 100}, half_red, norm);
       return onto(onto(white, base, norm), as_rgba(c), norm);
     }},
    {"clipped layer at the bottom of a folder is composited normally",
     [](compose& t) {
       t.layer(base);
       t.folder_end();
       t.layer(teal, mul)->clipping = 1;
       t.layer(half_red);
       t.folder();
     },
     [] {
       bgra f = into(into(bgra{0, 0, 0, 0}, teal, mul), half_red, norm);
       return onto(onto(white, base, norm), as_rgba(f), norm);
     }},
    {"clipped layer above a folder clips onto the folder's composite",
     [](compose& t) {
       t.layer(base);
       t.folder_end();
       t.layer(partial);
       t.folder();
       t.layer(teal, mul)->clipping = 1;
     },
     [] {
       bgra f = into(bgra{0, 0, 0, 0}, partial, norm);
       bgra c = onto(f, teal, mul);
       return onto(onto(white, base, norm), as_rgba(c), norm);
     }},
    {"layer inside a clipped pass-through folder clips onto the base below it",
     [](compose& t) {
       t.layer(base);
       t.layer(partial);
       t.folder_end();
       t.layer(teal, scrn);
       t.folder(pass)->clipping = 1;
     },
     [] {
       bgra c = onto(bgra{30, 60, 90, 100}, teal, scrn);
       return onto(onto(white, base, norm), as_rgba(c), norm);
     }},
    {"transparent layer", [](compose& t) { t.layer(base); t.layer(clear, mul); },
     [] { return onto(white, base, norm); }},
};

TEST_F(compose, TableOfCases) {
  for (const table_case& c : cases) {
    SCOPED_TRACE(c.what);
    make(70, 64);  // two tiles, the second one mostly off the canvas
    c.build(*this);
    recompose();
    expect_composite(c.expected());
    pic.reset();
  }
}

TEST_F(compose, TableOfCasesOnFourThreadsMatchesOne) {
  for (const table_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> images[2];
    int i = 0;
    for (int processors : {1, 4})
      with_processors(processors, [&] {
        make(200, 130);
        c.build(*this);
        recompose();
        images[i++].assign(pic->composite->bits, pic->composite->bits + pic->composite->image_bytes());
        pic.reset();
      });
    EXPECT_EQ(images[0], images[1]);
  }
}

TEST_F(compose, LayerMasks) {
  make(64, 64);
  layer(base);
  Layer* top = layer(teal);
  top->mask = std::make_unique<paint::LayerMask>(top);
  recompose();
  {
    SCOPED_TRACE("a mask without tiles masks nothing");
    expect_composite(onto(onto(white, base, norm), teal, norm));
  }

  paint::tile1* m = top->mask->grid->get(0, 0);
  pic->sc_tile_mgr->alloc(m);
  paint::fill_sc_tile(m, 255);
  pic->InvalidateLayer(top);
  recompose();
  {
    SCOPED_TRACE("a full mask leaves the layer as it is");
    expect_composite(onto(onto(white, base, norm), teal, norm));
  }

  paint::fill_sc_tile(m, 128);
  pic->InvalidateLayer(top);
  recompose();
  const uint8_t masked = static_cast<uint8_t>((200 * 128 + 127) / 255);
  expect_composite(onto(onto(white, base, norm), rgba{teal.r, teal.g, teal.b, masked}, norm));

  top->mask->flag1 = 1;
  pic->InvalidateLayer(top);
  recompose();
  {
    SCOPED_TRACE("a mask switched off masks nothing");
    expect_composite(onto(onto(white, base, norm), teal, norm));
  }
}

TEST_F(compose, TreeShape) {
  make(64, 64);
  Layer* end = folder_end();
  Layer* a = layer(base);
  Layer* b = layer(teal);
  Layer* f = folder();
  Layer* pend = folder_end();
  Layer* c = layer(partial);
  Layer* p = folder(pass, 128);
  p->clipping = 1;
  pic->RebuildTree();
  paint::LayerNode* root = pic->root;
  ASSERT_EQ(root->children.size(), 2);
  EXPECT_EQ(root->children[0], c->node) << "the pass-through folder dissolves; children top down";
  EXPECT_EQ(root->children[1], f->node);
  EXPECT_EQ(p->node, nullptr);
  EXPECT_EQ(f->node->children.size(), 2);
  EXPECT_EQ(f->node->compose.size(), 2);
  EXPECT_EQ(c->eff_opacity, 128);
  EXPECT_EQ(c->eff_clipping, 1);
  EXPECT_EQ(c->node->link, f->node) << "clipped onto the folder below";
  ASSERT_EQ(f->node->clip.size(), 1);
  EXPECT_EQ(root->compose.size(), 1);
  EXPECT_EQ(f->depth, 0);
  EXPECT_EQ(a->depth, 1);
  EXPECT_EQ(end->depth, 1);
  EXPECT_EQ(b->parent_folder, f);
  EXPECT_EQ(c->parent_folder, p);
  EXPECT_EQ(pend->depth, 1);
  EXPECT_EQ(pic->max_depth, 1);
  EXPECT_EQ(pic->composite_targets[3], nullptr);
  EXPECT_EQ(pic->composite_targets[1], f);
  EXPECT_EQ(pic->composite_targets[5], f);
}

TEST_F(compose, InvalidateLayerRefusesWhatIsNoLayer) {
  struct other : paint::CLayer {
    void DetachObject(paint::c_vec_object*) override {}
    paint::c_vec_object* NewVecObject() override { return nullptr; }
    paint::Pic* GetPic() override { return nullptr; }
    void GetPixel(int, int, unsigned char*) override {}
    paint::tile4* GetImageTile(int, int) override { return nullptr; }
    paint::tile4* GetTile(int, int) override { return nullptr; }
  } not_a_layer;
  make(64, 64);
  try {
    pic->InvalidateLayer(&not_a_layer);
    FAIL();
  } catch (const char* e) {
    EXPECT_STREQ(e, "nop");
  }
}

struct update_counter : paint::PicListener {
  update_counter() : PicListener("updates") {}
  int updates = 0;
  void OnPicUpdate() override { ++updates; }
};

TEST_F(compose, UpdateRecomposesOnlyPaintedTiles) {
  make(128, 64);
  Layer* l = layer(base);
  recompose();
  pictest::fill_grid_tile(*l->image->image, 0, 0, 10, 20, 30, 255);
  pictest::fill_grid_tile(*l->image->image, 1, 0, 10, 20, 30, 255);
  pic->InvalidateTile(l, 0, 0);
  pic->InvalidateTile(l, 1, 0);
  pic->GetTileInfo(0, 0)->dirty = 3;  // as the work surface's flush leaves a painted tile
  update_counter listener;
  pic->AddListener(&listener);
  const int stamp = pic->GetTileStamp(0, 0);
  pic->Update();
  pic->RemoveListener(&listener);
  EXPECT_EQ(listener.updates, 1);
  EXPECT_EQ(composite_at(5, 5), (bgra{30, 20, 10, 255}));
  EXPECT_EQ(composite_at(70, 5), (bgra{50, 100, 200, 255})) << "a stale tile waits for a view";
  EXPECT_EQ(pic->GetTileInfo(0, 0)->dirty, 0);
  EXPECT_EQ(pic->GetTileStamp(0, 0), stamp + 1);
  EXPECT_EQ(pic->GetTileInfo(1, 0)->dirty, 1);
  pic->RecomposeTile(1, 0, 1);
  EXPECT_EQ(composite_at(70, 5), (bgra{30, 20, 10, 255}));
}

TEST_F(compose, FolderCacheFollowsChangeCounters) {
  make(64, 64);
  folder_end();
  Layer* child = layer(teal);
  Layer* f = folder();
  recompose();
  const bgra first = composite_at(3, 3);
  // New pixels without a change notice: the folder keeps its composite.
  pictest::fill_grid_tile(*child->image->image, 0, 0, 1, 2, 3, 255);
  pic->GetTileInfo(0, 0)->dirty = 1;
  pic->RecomposeTile(0, 0, 1);
  EXPECT_EQ(composite_at(3, 3), first);
  // Flagging the child's tile carries the change up to the folder.
  pic->InvalidateTile(child, 0, 0);
  EXPECT_LT(f->tile_info->get(0, 0).composed_count, f->tile_info->get(0, 0).change_count);
  pic->RecomposeTile(0, 0, 1);
  EXPECT_EQ(composite_at(3, 3), (bgra{3, 2, 1, 255}));
  EXPECT_EQ(f->tile_info->get(0, 0).composed_count, f->tile_info->get(0, 0).change_count);
}

TEST_F(compose, EmptyAndInvisibleFoldersKeepNoBlocks) {
  make(64, 64);
  folder_end();
  add_layer("nothing drawn");
  Layer* empty = folder();
  folder_end();
  layer(teal);
  Layer* hidden = folder();
  hidden->visible = 0;
  recompose();
  EXPECT_FALSE(paint::tile_has_data(empty->GetImageTile(0, 0)));
  EXPECT_FALSE(paint::tile_has_data(hidden->GetImageTile(0, 0))) << "an invisible folder is not refreshed";
  hidden->visible = 1;
  recompose();
  EXPECT_TRUE(paint::tile_has_data(hidden->GetImageTile(0, 0)));
}

TEST_F(compose, ClipCacheLivesWhileTheBaseHasClippedLayers) {
  make(64, 64);
  Layer* b = layer(partial);
  Layer* c = layer(teal);
  c->clipping = 1;
  recompose();
  ASSERT_TRUE(b->clip_cache);
  c->clipping = 0;
  pic->RebuildTree();
  EXPECT_FALSE(b->clip_cache);
}

TEST_F(compose, MovingALayerIntoAFolderInvalidatesBoth) {
  make(64, 64);
  folder_end();
  Layer* inner = layer(partial);
  Layer* f = folder();
  Layer* moved = layer(teal);
  recompose();
  const int folder_changes = f->tile_info->get(0, 0).change_count;
  const int moved_changes = moved->tile_info->get(0, 0).change_count;
  pic->layers->layers.erase(3);
  pic->layers->layers.insert(1, moved);
  pic->RebuildTree();
  EXPECT_GT(f->tile_info->get(0, 0).change_count, folder_changes);
  EXPECT_GT(moved->tile_info->get(0, 0).change_count, moved_changes);
  EXPECT_EQ(pic->GetTileInfo(0, 0)->dirty, 1);
  pic->RecomposeTile(0, 0, 1);
  bgra fl = into(into(bgra{0, 0, 0, 0}, teal, norm), partial, norm);
  expect_composite(onto(white, as_rgba(fl), norm));
  (void)inner;
}

TEST_F(compose, PlugInBlendsAtTheTopAndWithoutMergeAsNormalInFolders) {
  paint::c_blend_plugins plugins;
  plugins.register_blend_dll(QV_SAMPLE_BLEND_PLUGIN);
  plugins.register_blend_dll(QV_TEST_PLUGIN_NO_MERGE);
  const paint::c_blend_func_data* diff = plugins.find_blend_func_by_key("diff");
  const paint::c_blend_func_data* no_merge = plugins.find_blend_func("two letters");
  ASSERT_TRUE(diff && no_merge && !no_merge->merge);

  make(64, 64);
  layer(base);
  Layer* top = layer(teal, make_blend_key("qass"));
  top->blend_plugin = const_cast<paint::c_blend_func_data*>(diff);
  recompose();
  bgra want = onto(white, base, norm);
  for (int c = 0; c < 3; ++c) {
    const unsigned d = want[static_cast<size_t>(c)];
    const unsigned s = c == 0 ? teal.b : c == 1 ? teal.g : teal.r;
    want[static_cast<size_t>(c)] =
        static_cast<uint8_t>(((d > s ? d - s : s - d) * 200 + d * 55 + 127) / 255);
  }
  expect_composite(want);
  pic.reset();

  make(64, 64);
  folder_end();
  layer(partial);
  Layer* child = layer(teal, make_blend_key("qass"));
  child->blend_plugin = const_cast<paint::c_blend_func_data*>(no_merge);
  folder();
  recompose();
  bgra f = into(into(bgra{0, 0, 0, 0}, partial, norm), teal, norm);
  expect_composite(onto(white, as_rgba(f), norm));
}

TEST_F(compose, RecomposeAllTimedWritesTheCompositeAndReportsTheTime) {
  uint32_t now = 1000;
  hook_scope<hook<uint32_t()>> clock(clock_hook, [&] { return now += 7; });
  make(64, 64);
  layer(base);
  EXPECT_EQ(pic->RecomposeAllTimed(), 7);
  expect_composite(onto(white, base, norm));
  EXPECT_EQ(pic->GetTileInfo(0, 0)->dirty, 1) << "dirty flags stay";
}

// The open of a picture leaves its whole compose for after the first frame: every tile is flagged
// stale for display and nothing is composed yet (the composite still holds its fresh white). A
// read of a composite colour cannot wait: it composes every stale tile first, so it reads the
// layer over white (the base colour at full alpha stays itself), and nothing is due or stale after.
TEST_F(compose, AWholeComposeLeftForLaterIsMadeBeforeACompositeColourIsRead) {
  make(200, 130);  // 4 x 3 tiles
  layer(base);
  pic->RebuildTree();
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) pic->GetTileInfo(c, r)->dirty = 0;
  pic->defer_whole_compose();
  ASSERT_TRUE(pic->whole_compose_due());
  int stale = 0;
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) stale += pic->GetTileInfo(c, r)->dirty & 1;
  EXPECT_EQ(stale, 12);
  const unsigned char* unread = pic->composite->pixel_address(150 + 1, 100 + 1);
  EXPECT_EQ((std::array<int, 3>{unread[0], unread[1], unread[2]}), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(composite_at(150, 100), (bgra{50, 100, 200, 255}));
  EXPECT_FALSE(pic->whole_compose_due());
  for (int r = 0; r < pic->tiles_y; ++r)
    for (int c = 0; c < pic->tiles_x; ++c) EXPECT_EQ(pic->GetTileInfo(c, r)->dirty, 0) << c << "," << r;
  expect_composite(bgra{50, 100, 200, 255});
}

TEST_F(compose, ShowActiveLayerOnlyBlendsTheCurrentLayerAlone) {
  make(64, 64);
  layer(base);
  Layer* top = layer(half_red, mul, 20);
  pic->RebuildTree();
  pic->SetCurrentLayer(top);
  pic->SetShowActiveLayerOnly(1);
  pic->RecomposeAll(1);
  expect_composite(onto(white, half_red, norm));
}

TEST_F(compose, BlendTasksStayWithTheCompositor) {
  std::vector<uint8_t> dst(4096 * 4, 0), src(4096 * 4, 255);
  make(64, 64);
  Layer* l = layer(base);
  with_processors(4, [&] {
    paint::c_task_mgr* pool = get_task_mgr("blend");
    ASSERT_TRUE(pool);
    paint::queue_blend_tasks(pool, dst.data(), src.data(), src.data() + 3, 4, 4096, l, 4096 / 4 + 1);
  });
  for (size_t i = 0; i < dst.size(); i += 4) ASSERT_EQ(dst[i], 255) << "pixel " << i / 4;
}

}  // namespace

namespace {

TEST_F(compose, RecomposingKeepsEachCacheTheHalfOfTheFinerImage) {
  make(130, 70);
  Layer* l = add_layer("gradient");
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 130; ++x)
      pictest::put_pixel(*l->image->image, x, y, static_cast<unsigned char>(x * 2),
                         static_cast<unsigned char>(y * 3), static_cast<unsigned char>(x ^ y), 255);
  recompose();
  const c_dib24* finer = pic->composite.get();
  for (const auto& cache : pic->caches) {
    const int f = cache->factor;
    SCOPED_TRACE(f);
    for (int v = 0; v < (70 + f - 1) / f; ++v)
      for (int u = 0; u < (130 + f - 1) / f; ++u) {
        const unsigned char* a = finer->pixel_address(2 * u + 1, 2 * v + 1);
        const unsigned char* b = finer->pixel_address(2 * u + 1, 2 * v + 2);
        const unsigned char* q = cache->dib.pixel_address(u + 1, v + 1);
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(q[c], (a[c] + a[c + 3] + b[c] + b[c + 3]) >> 2) << u << "," << v;
      }
    EXPECT_EQ(cache->counters.get(1, 1), pic->GetTileStamp(1, 1));
    finer = &cache->dib;
  }
}

}  // namespace

namespace {

TEST_F(compose, FloatingObjectIsDrawnOverItsLayer) {
  for (int processors : {1, 4})
    with_processors(processors, [&] {
      SCOPED_TRACE(processors);
      make(128, 64);
      Layer* below = layer(base);
      layer(half_red);
      pic->float_object = std::make_unique<paint::FloatObject>(pic.get());
      pic->float_object->layer = below;
      pictest::fill_grid_tile(*pic->float_object->grid, 1, 0, 0, 0, 255, 255);
      recompose();
      EXPECT_EQ(composite_at(3, 3), onto(onto(white, base, norm), half_red, norm));
      EXPECT_EQ(composite_at(70, 3), onto(bgra{255, 0, 0, 255}, half_red, norm))
          << "the object covers the layer's second tile";
      pic.reset();
    });
}

// Every vector form on random pixels for every run length a tile row can have (1 to 64) and
// beyond: the first three bytes of each pixel in order, nothing written beyond the run.
TEST(ComposedPixelsToDib, EveryKernelLevelCopiesTheColourBytesAndStaysInsideTheRun) {
  blendtest::at_each_level([] {
    std::mt19937 random(5);
    for (size_t n = 1; n <= 80; ++n) {
      std::vector<uint8_t> px(4 * n), out(3 * n + 48, 0x5A);
      for (auto& v : px) v = static_cast<uint8_t>(random());
      paint::composed_pixels_to_dib(px.data(), out.data() + 16, n);
      for (size_t i = 0; i < 16; ++i) {
        ASSERT_EQ(out[i], 0x5A) << n;
        ASSERT_EQ(out[16 + 3 * n + i], 0x5A) << n;
      }
      for (size_t k = 0; k < n; ++k)
        for (size_t c = 0; c < 3; ++c) ASSERT_EQ(out[16 + 3 * k + c], px[4 * k + c]) << n << " " << k;
    }
    const uint8_t two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t shown[7] = {0, 0, 0, 0, 0, 0, 9};
    paint::composed_pixels_to_dib(two, shown, 2);
    const uint8_t expected[7] = {1, 2, 3, 5, 6, 7, 9};
    for (int i = 0; i < 7; ++i) ASSERT_EQ(shown[i], expected[i]);
  });
}

}  // namespace
