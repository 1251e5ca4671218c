#include <gtest/gtest.h>

#include <climits>

#include "document/image_object.h"
#include "document/path.h"
#include "document/pic_test_fixture.h"

using namespace paint;
using pictest::fill_grid_tile;
using pictest::put_pixel;
using pictest::tile_pixel;
using px = std::array<int, 4>;

struct LayerObjects : pictest::fixture {
  Layer* layer = nullptr;
  void SetUp() override {
    make(256, 128);
    layer = add_layer("strokes");
  }
  // A new object at (x, y) whose grid tile (0, 0) is one opaque colour, attached to the layer.
  c_vec_object* attach(int x, int y, unsigned char red) {
    auto* o = new c_vec_object(pic.get());
    o->x = x;
    o->y = y;
    fill_grid_tile(*o->grid, 0, 0, red, 0, 0, 255);
    layer->AttachObject(o);
    return o;
  }
  int stamp(int col, int row) { return pic->GetTileStamp(col, row); }
};

TEST_F(LayerObjects, ObjectOnTheTileLatticeComposesExactlyOntoItsTile) {
  c_vec_object* o = attach(64, 0, 200);
  EXPECT_EQ(layer->image->current_object, o);
  EXPECT_FALSE(o->Covers(0, 0));
  EXPECT_TRUE(o->Covers(1, 0));
  EXPECT_FALSE(o->Covers(2, 0));
  EXPECT_EQ(stamp(0, 0), 0);
  EXPECT_EQ(stamp(1, 0), 1);
  EXPECT_EQ(layer->tile_info->get(1, 0).changed, 1);
  EXPECT_TRUE(layer->image->HasContentAt(1, 0));
  EXPECT_FALSE(layer->image->HasContentAt(0, 0));
  tile4* t = layer->RefreshComposedTile(1, 0);
  EXPECT_EQ(t, layer->GetTile(1, 0));
  EXPECT_EQ(tile_pixel(t, 0, 0), (px{200, 0, 0, 255}));
  EXPECT_EQ(tile_pixel(t, 63, 63), (px{200, 0, 0, 255}));
  EXPECT_EQ(layer->RefreshComposedTile(0, 0), layer->GetImageTile(0, 0));
  EXPECT_EQ(pictest::layer_pixel(layer, 64, 0), (px{200, 0, 0, 255}));
}

TEST_F(LayerObjects, ObjectStraddlingTilesComposesIntoBoth) {
  attach(32, 0, 200);
  EXPECT_EQ(stamp(0, 0), 1);
  EXPECT_EQ(stamp(1, 0), 1);
  EXPECT_EQ(stamp(2, 0), 0);
  tile4* left = layer->RefreshComposedTile(0, 0);
  tile4* right = layer->RefreshComposedTile(1, 0);
  EXPECT_EQ(tile_pixel(left, 31, 10), (px{0, 0, 0, 0}));
  EXPECT_EQ(tile_pixel(left, 32, 10), (px{200, 0, 0, 255}));
  EXPECT_EQ(tile_pixel(left, 63, 63), (px{200, 0, 0, 255}));
  EXPECT_EQ(tile_pixel(right, 31, 10), (px{200, 0, 0, 255}));
  EXPECT_EQ(tile_pixel(right, 32, 10), (px{0, 0, 0, 0}));
}

TEST_F(LayerObjects, ObjectLeftOfThePictureShowsItsRightColumns) {
  auto* o = new c_vec_object(pic.get());
  o->x = -10;
  for (int x = 0; x < 64; ++x) put_pixel(*o->grid, x, 0, static_cast<unsigned char>(x), 0, 0, 255);
  layer->AttachObject(o);
  tile4* t = layer->RefreshComposedTile(0, 0);
  EXPECT_EQ(tile_pixel(t, 0, 0), (px{10, 0, 0, 255}));
  EXPECT_EQ(tile_pixel(t, 53, 0), (px{63, 0, 0, 255}));
  EXPECT_EQ(tile_pixel(t, 54, 0), (px{0, 0, 0, 0}));
  EXPECT_EQ(stamp(1, 0), 0);
}

TEST_F(LayerObjects, ObjectsFarAwayCoverNothing) {
  for (int x : {INT_MAX, INT_MIN, 1 << 30}) {
    auto* o = new c_vec_object(pic.get());
    o->x = x;
    o->y = x;
    fill_grid_tile(*o->grid, 0, 0, 1, 1, 1, 255);
    layer->AttachObject(o);
    EXPECT_FALSE(layer->image->ObjectsCoverTile(0, 0));
  }
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(stamp(c, r), 0);
  layer->image->PickObject(0, 0);
}

TEST_F(LayerObjects, LayerPixelsLieOverItsObjects) {
  attach(0, 0, 200);
  put_pixel(*layer->image->image, 5, 5, 0, 0, 100, 255);
  put_pixel(*layer->image->image, 6, 5, 0, 0, 100, 0);
  layer->FlagTile(0, 0, 1);
  tile4* t = layer->RefreshComposedTile(0, 0);
  EXPECT_EQ(tile_pixel(t, 5, 5), (px{0, 0, 100, 255}));
  EXPECT_EQ(tile_pixel(t, 6, 5), (px{200, 0, 0, 255}));
}

TEST_F(LayerObjects, PickMakesTheLastObjectUnderThePointCurrent) {
  c_vec_object* a = attach(0, 0, 10);
  c_vec_object* b = attach(32, 0, 20);
  layer->image->current_object = nullptr;
  layer->image->PickObject(40, 3);
  EXPECT_EQ(layer->image->current_object, b);
  layer->image->PickObject(10, 3);
  EXPECT_EQ(layer->image->current_object, a);
  layer->image->PickObject(10, 100);  // nothing there: the current object stays
  EXPECT_EQ(layer->image->current_object, a);
  layer->image->PickObject(-5, 3);
  EXPECT_EQ(layer->image->current_object, a);
}

TEST_F(LayerObjects, DetachFlagsTheTilesAndForgetsTheCurrentObject) {
  c_vec_object* a = attach(0, 0, 10);
  std::unique_ptr<c_vec_object> b(attach(64, 64, 20));
  ASSERT_EQ(layer->image->current_object, b.get());
  layer->DetachObject(b.get());
  EXPECT_EQ(layer->image->objects.size(), 1);
  EXPECT_EQ(layer->image->current_object, nullptr);
  EXPECT_EQ(stamp(1, 1), 2);
  EXPECT_FALSE(layer->image->HasContentAt(1, 1));
  EXPECT_EQ(layer->RefreshComposedTile(1, 1), layer->GetImageTile(1, 1));
  EXPECT_EQ(layer->GetTile(1, 1)->data, nullptr);  // its composed block went back to the pool
  // Detaching an object that is not attached still flags what it covers.
  layer->DetachObject(b.get());
  EXPECT_EQ(stamp(1, 1), 3);
  EXPECT_EQ(layer->image->current_object, nullptr);
  layer->image->current_object = a;
  layer->DetachObject(b.get());
  EXPECT_EQ(layer->image->current_object, a);
}

TEST_F(LayerObjects, NewVecObjectTakesTheLayersPixels) {
  put_pixel(*layer->image->image, 70, 3, 9, 9, 9, 255);
  c_vec_object* o = layer->NewVecObject();
  EXPECT_EQ(layer->GetImageTile(1, 0)->data, nullptr);
  EXPECT_EQ(tile_pixel(o->grid->get(1, 0), 6, 3), (px{9, 9, 9, 255}));
  EXPECT_EQ(layer->image->current_object, o);
  EXPECT_EQ(layer->image->objects.size(), 1);
  EXPECT_EQ(stamp(1, 0), 1);
  EXPECT_EQ(pictest::layer_pixel(layer, 70, 3), (px{255, 255, 255, 0}));  // until the tile is refreshed
  layer->RefreshComposedTile(1, 0);
  EXPECT_EQ(pictest::layer_pixel(layer, 70, 3), (px{9, 9, 9, 255}));
}

TEST_F(LayerObjects, SwapExchangesPlaceGridAndOutline) {
  c_vec_object* attached = attach(0, 0, 10);
  c_vec_object fresh(pic.get());
  fresh.x = 128;
  fresh.sub_path = new SubPath;
  fill_grid_tile(*fresh.grid, 0, 0, 30, 0, 0, 255);
  layer->SwapObjects(attached, &fresh);
  EXPECT_EQ(attached->x, 128);
  EXPECT_NE(attached->sub_path, nullptr);
  EXPECT_EQ(fresh.sub_path, nullptr);
  EXPECT_EQ(fresh.x, 0);
  EXPECT_EQ(stamp(0, 0), 2);
  EXPECT_EQ(stamp(2, 0), 1);
  EXPECT_EQ(tile_pixel(layer->RefreshComposedTile(2, 0), 0, 0), (px{30, 0, 0, 255}));
  EXPECT_EQ(layer->RefreshComposedTile(0, 0), layer->GetImageTile(0, 0));
}

TEST_F(LayerObjects, ComposeLeavesTheSourceAloneWhereTheObjectHasNothing) {
  c_vec_object o(pic.get());
  o.x = 64;
  fill_grid_tile(*o.grid, 0, 0, 50, 0, 0, 128);
  Tiles dest(&p.mgr, 4, 2), src(&p.mgr, 4, 2);
  put_pixel(src, 0, 0, 0, 0, 200, 255);
  put_pixel(src, 64, 0, 0, 0, 200, 255);
  EXPECT_EQ(compose_object_tile(&p.mgr, dest.get(0, 0), src.get(0, 0), 0, 0, &o), src.get(0, 0));
  EXPECT_EQ(dest.get(0, 0)->data, nullptr);
  tile4* out = compose_object_tile(&p.mgr, dest.get(1, 0), src.get(1, 0), 1, 0, &o);
  EXPECT_EQ(out, dest.get(1, 0));
  px over = tile_pixel(out, 0, 0);
  EXPECT_EQ(over[3], 255);
  EXPECT_GT(over[0], 0);
  EXPECT_LT(over[2], 200);
  EXPECT_EQ(tile_pixel(src.get(1, 0), 0, 0), (px{0, 0, 200, 255}));
  EXPECT_EQ(tile_pixel(out, 1, 0), (px{50, 0, 0, 128}));  // an empty source pixel clears first
  o.Clear();
  EXPECT_EQ(o.grid->get(0, 0)->data, nullptr);
  EXPECT_EQ(o.grid->cols(), 4);
}

TEST_F(LayerObjects, ContentExtentSpansBothGridsInTiles) {
  EXPECT_EQ(layer->image->ContentTop(), -1);
  EXPECT_EQ(layer->image->ContentRight(), -1);
  put_pixel(*layer->image->image, 70, 70, 1, 1, 1, 255);
  attach(128, 0, 10);
  EXPECT_EQ(layer->image->ContentTop(), 0);
  EXPECT_EQ(layer->image->ContentLeft(), 1);
  EXPECT_EQ(layer->image->ContentBottom(), 2);
  EXPECT_EQ(layer->image->ContentRight(), 3);
}
