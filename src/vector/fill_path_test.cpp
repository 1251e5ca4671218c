#include "vector/fill_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "brush/engine/engine_test_fixture.h"
#include "brush/tips/texture_bitmap.h"
#include "document/layer_image.h"
#include "document/path.h"
#include "document/pic_view.h"
#include "document/tiles/tile_view.h"
#include "document/tiles/tiles.h"
#include "document/undo/undo_data.h"
#include "foundation/task_mem.h"
#include "vector/path_paint.h"
#include "vector/path_shapes.h"

using namespace paint;

namespace {

using polygon = std::vector<Pos2d>;

// A sub-path whose items have their handles on their anchors: straight edges.
std::unique_ptr<SubPath> polygon_path(const polygon& corners) {
  auto sub = std::make_unique<SubPath>();
  for (const Pos2d& p : corners) sub->AddItem(p, p, p, 1.0, 2.0);
  return sub;
}

// Even-odd test of a point against the polygon's edges (closed back to the first corner).
bool inside(const polygon& poly, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Pos2d& a = poly[i];
    const Pos2d& b = poly[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

double distance_to_outline(const polygon& poly, double x, double y) {
  double best = 1e300;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const double dx = poly[i].x - poly[j].x, dy = poly[i].y - poly[j].y;
    double t = ((x - poly[j].x) * dx + (y - poly[j].y) * dy) / (dx * dx + dy * dy);
    t = std::fmax(0.0, std::fmin(1.0, t));
    best = std::fmin(best, std::hypot(poly[j].x + t * dx - x, poly[j].y + t * dy - y));
  }
  return best;
}

struct FillPath : enginetest::fixture {
  PicView view;
  std::unique_ptr<c_bitmap_shift<unsigned char>> mask;
  std::vector<std::unique_ptr<SubPath>> subs;

  void picture(int w, int h, unsigned char garbage = 77) {
    make(w, h);
    view.pic = pic.get();
    // Garbage everywhere, so that a byte the rasteriser should clear and does not shows.
    auto bitmap = new c_bitmap<unsigned char>(static_cast<unsigned>(w) + 2, h + 2);
    bitmap->fill_rect(0, 0, w + 2, h + 2, garbage);
    mask = std::make_unique<c_bitmap_shift<unsigned char>>(bitmap, 1, 1, w, h, true);
  }
  c_fill_path_data& add(c_fill_path_data& filler, const polygon& corners) {
    subs.push_back(polygon_path(corners));
    filler.add_sub_path(subs.back().get());
    return filler;
  }
  unsigned char at(int x, int y) { return mask->row(y)[x]; }
  unsigned char selected(int x, int y) {
    return static_cast<c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask())->row(y)[x];
  }
  // Each picture pixel against the even-odd rule of all the polygons together, where the pixel
  // centre lies at least a pixel and a half from every edge (the outline is sampled, so a pixel
  // it only clips may stay empty).
  void expect_even_odd(const std::vector<polygon>& polys) {
    int compared = 0;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) {
        const double cx = x + 0.5, cy = y + 0.5;
        bool in = false;
        double near = 1e300;
        for (const polygon& p : polys) {
          in ^= inside(p, cx, cy);
          near = std::fmin(near, distance_to_outline(p, cx, cy));
        }
        ASSERT_TRUE(at(x, y) == 0 || at(x, y) == 255) << x << ", " << y;
        if (near < 1.5) continue;
        EXPECT_EQ(at(x, y), in ? 255 : 0) << x << ", " << y;
        ++compared;
      }
    EXPECT_GT(compared, pic->width * pic->height / 2);
  }
};

TEST_F(FillPath, HardEdgesFollowTheEvenOddRule) {
  const std::vector<std::vector<polygon>> cases = {
      {{{20.3, 15.7}, {80.2, 40.1}, {30.6, 90.4}}},
      {{{10, 10}, {50, 10}, {50, 50}, {10, 50}}, {{30, 30}, {70, 30}, {70, 70}, {30, 70}}},
      // A star: its middle is crossed four times on every line.
      {{{50, 5}, {62, 90}, {5, 35}, {95, 35}, {38, 90}}},
  };
  for (const auto& polys : cases) {
    picture(100, 100);
    c_fill_path_data filler(&view);
    for (const polygon& p : polys) add(filler, p);
    ASSERT_TRUE(filler.rasterise(*mask, 0));
    expect_even_odd(polys);
  }
}

TEST_F(FillPath, OverlapOfTwoSquaresStaysEmpty) {
  picture(100, 100);
  c_fill_path_data filler(&view);
  add(filler, {{10, 10}, {50, 10}, {50, 50}, {10, 50}});
  add(filler, {{30, 30}, {70, 30}, {70, 70}, {30, 70}});
  filler.rasterise(*mask, 0);
  EXPECT_EQ(at(40, 40), 0);
  EXPECT_EQ(at(20, 40), 255);
  EXPECT_EQ(at(60, 40), 255);
  EXPECT_EQ(at(40, 60), 255);
  EXPECT_EQ(at(80, 80), 0);
}

TEST_F(FillPath, AntialiasedEdgesTakeTheShareTheOutlineLeaves) {
  picture(80, 80);
  c_fill_path_data filler(&view);
  add(filler, {{10.25, 10.5}, {50.75, 10.5}, {50.75, 50.5}, {10.25, 50.5}});
  filler.rasterise(*mask, 1);
  // Left edge at a quarter of the pixel: 255 - 255 x 0.25; right edge: 255 x 0.75.
  EXPECT_EQ(at(10, 30), 191);
  EXPECT_EQ(at(50, 30), 191);
  // Top edge half way down the pixel: 255 - 255 x 0.5; bottom edge: 255 x 0.5.
  EXPECT_EQ(at(30, 10), 127);
  EXPECT_EQ(at(30, 50), 127);
  EXPECT_EQ(at(30, 30), 255);
  EXPECT_EQ(at(9, 30), 0);
  EXPECT_EQ(at(51, 30), 0);
  EXPECT_EQ(at(30, 9), 0);
  // Past the box's blocks nothing was touched.
  EXPECT_EQ(at(79, 79), 77);
}

TEST_F(FillPath, TouchingALineAndTurningBackStartsNoSpan) {
  picture(100, 100);
  c_fill_path_data filler(&view);
  // A diamond whose top corner touches line 10 and turns back down.
  add(filler, {{50.5, 10.5}, {80.5, 40.5}, {50.5, 70.5}, {20.5, 40.5}});
  filler.rasterise(*mask, 0);
  EXPECT_EQ(at(50, 10), 255);
  EXPECT_EQ(at(45, 10), 0);
  EXPECT_EQ(at(55, 10), 0);
  EXPECT_EQ(at(50, 9), 0);
  EXPECT_EQ(at(50, 40), 255);
}

TEST_F(FillPath, AnEllipseRepeatingItsFirstAnchorFillsLikeTheImplicitClose) {
  picture(120, 100);
  SubPath ellipse;
  SetEllipse(&ellipse, 10.5, 20.5, 110.5, 80.5);
  c_fill_path_data repeated(&view);
  repeated.add_sub_path(&ellipse);
  repeated.rasterise(*mask, 1);
  std::vector<unsigned char> first;
  for (int y = 0; y < 100; ++y) first.insert(first.end(), mask->row(y), mask->row(y) + 120);
  ASSERT_EQ(ellipse.items.size(), 5);
  delete ellipse.items[4];
  ellipse.items.erase(4);  // the closing segment now joins item 3 to item 0
  c_fill_path_data closed(&view);
  closed.add_sub_path(&ellipse);
  closed.rasterise(*mask, 1);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(at(x, y), first[static_cast<size_t>(y) * 120 + x]) << x << ", " << y;
  EXPECT_EQ(at(60, 50), 255);
  EXPECT_EQ(at(5, 50), 0);
}

TEST_F(FillPath, NothingToFill) {
  picture(64, 64);
  c_fill_path_data outside(&view);
  add(outside, {{100, 100}, {200, 100}, {150, 200}});
  EXPECT_TRUE(outside.clipped_box_empty());
  EXPECT_FALSE(outside.rasterise(*mask, 1));
  EXPECT_EQ(at(0, 0), 77);

  c_fill_path_data filler(&view);
  filler.add_sub_path(nullptr);
  SubPath one;
  one.AddItem({5, 5}, {5, 5}, {5, 5}, 1.0, 2.0);
  filler.add_sub_path(&one);
  EXPECT_EQ(filler.lines[6].size(), 0);
  ASSERT_TRUE(filler.rasterise(*mask, 1));
  EXPECT_EQ(at(5, 5), 0);

  c_fill_path_data no_view(nullptr);
  no_view.add_sub_path(&one);
  no_view.select(256, 1, no_texture_option, 1);
  EXPECT_FALSE(no_view.rasterise(*mask, 1));
}

// A lasso drawn far past the canvas (zoomed out): the rasteriser stays inside the mask, and the
// clipped box goes on to the fill and the selection.
TEST_F(FillPath, ALassoFarPastEveryEdgeFillsAndSelectsTheWholePicture) {
  picture(150, 100);
  const polygon lasso = {{-500, -500}, {650, -510}, {660, 600}, {-510, 590}};
  c_fill_path_data filler(&view);
  add(filler, lasso);
  EXPECT_EQ(filler.left, -510);
  EXPECT_EQ(filler.right, 661);
  ASSERT_TRUE(filler.rasterise(*mask, 1));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 150; ++x) ASSERT_EQ(at(x, y), 255) << x << ", " << y;

  struct call {
    int x0, y0, x1, y1, opacity, mode;
    mask_fill_kind kind;
    int corner;
  };
  std::vector<call> calls;
  hook_scope fill_hook(path_mask_fill, [&](BrushEngine*, const c_bitmap_shift<unsigned char>& m, int x0, int y0,
                                           int x1, int y1, int opacity, mask_fill_kind kind,
                                           const c_bitmap<unsigned char>*) {
    calls.push_back({x0, y0, x1, y1, opacity, pic->paint_kind, kind, m.row(99)[149]});
  });
  filler.fill(256, 1, no_texture_option);
  filler.erase(128, 0, no_texture_option);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].x0, 0);
  EXPECT_EQ(calls[0].y0, 0);
  EXPECT_EQ(calls[0].x1, 150);
  EXPECT_EQ(calls[0].y1, 100);
  EXPECT_EQ(calls[0].opacity, 256);
  EXPECT_EQ(calls[0].mode, 33);
  EXPECT_EQ(calls[0].kind, mask_fill_kind::brush);
  EXPECT_EQ(calls[0].corner, 255);
  EXPECT_EQ(calls[1].opacity, 128);
  EXPECT_EQ(calls[1].mode, 3);
  EXPECT_EQ(calls[1].kind, mask_fill_kind::erase);

  filler.select(256, 1, no_texture_option, 0);
  EXPECT_EQ(selected(0, 0), 255);
  EXPECT_EQ(selected(149, 99), 255);
  EXPECT_EQ(pic->has_selection, 1);
}

// Only one corner of the lasso lies on the canvas: even-odd holds right up to the clipped edges.
TEST_F(FillPath, ALassoCrossingTheEdgesFillsItsPartOfThePicture) {
  picture(150, 100, 0);  // the columns past the box's blocks are not cleared
  const polygon lasso = {{-500, 50.5}, {100.5, -500}, {120.5, 600}};
  c_fill_path_data filler(&view);
  add(filler, lasso);
  filler.rasterise(*mask, 0);
  expect_even_odd({lasso});
}

TEST_F(FillPath, SelectReplacesOrAddsAndDeselectTakesAway) {
  picture(200, 100);
  const polygon square = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
  auto select_square = [&](unsigned char replace) {
    c_fill_path_data filler(&view);
    add(filler, square);
    filler.select(256, 0, no_texture_option, replace);
  };
  static_cast<c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask())->row(70)[150] = 200;
  pic->has_selection = 1;
  select_square(0);
  EXPECT_EQ(selected(20, 20), 255);
  EXPECT_EQ(selected(150, 70), 200);

  select_square(1);
  EXPECT_EQ(selected(20, 20), 255);
  EXPECT_EQ(selected(150, 70), 0);
  pic->Undo();
  EXPECT_EQ(selected(150, 70), 200);

  c_fill_path_data filler(&view);
  add(filler, {{15, 15}, {30, 15}, {30, 30}, {15, 30}});
  filler.deselect(256, 0, no_texture_option);
  EXPECT_EQ(selected(20, 20), 0);
  EXPECT_EQ(selected(12, 12), 255);
}

// Memory running out at any allocation of a selection from a path spanning several tiles leaves
// the selection and the undo steps as they were.
TEST_F(FillPath, ASelectionThatRunsOutOfMemoryChangesNothing) {
  picture(200, 150);
  static_cast<c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask())->row(140)[190] = 90;
  pic->has_selection = 1;
  const polygon lasso = {{-50, 20}, {180, -30}, {170, 120}};
  int failures = 0;
  for (int n = 0; n < 200; ++n) {
    const int steps = pic->undo_stack.size();
    c_fill_path_data filler(&view);
    add(filler, lasso);
    int calls = 0;
    try {
      hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
      filler.select(256, 1, no_texture_option, 1);
    } catch (const qv_bad_alloc&) {
      ++failures;
      EXPECT_EQ(pic->undo_stack.size(), steps) << n;
      EXPECT_EQ(pic->stroke_record, nullptr) << n;
      EXPECT_EQ(selected(100, 40), 0) << n;
      EXPECT_EQ(selected(190, 140), 90) << n;
      continue;
    }
    EXPECT_EQ(selected(100, 40), 255);
    EXPECT_EQ(selected(190, 140), 0);
    EXPECT_EQ(pic->undo_stack.size(), steps + 1);
    break;
  }
  EXPECT_GT(failures, 3);
}

TEST_F(FillPath, TheBrushTextureWeighsTheMaskOrFillsInsideTheEngine) {
  picture(64, 64);
  auto texture = std::make_unique<c_texture_bitmap>("t", "", "/");
  texture->plane = new c_bitmap<unsigned char>(2, 2);
  texture->inverted = new c_bitmap<unsigned char>(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      texture->plane->at(x, y) = x == 0 ? 128 : 255;
      texture->inverted->at(x, y) = x == 0 ? 128 : 255;
    }
  brush->texture = texture.get();
  std::vector<std::pair<mask_fill_kind, int>> calls;  // kind, mask byte at (20, 20) and (21, 20)
  hook_scope fill_hook(path_mask_fill, [&](BrushEngine*, const c_bitmap_shift<unsigned char>& m, int, int, int, int,
                                           int, mask_fill_kind kind, const c_bitmap<unsigned char>* t) {
    calls.emplace_back(kind, m.row(20)[20] * 1000 + m.row(20)[21]);
    EXPECT_EQ(t != nullptr, kind == mask_fill_kind::brush_textured);
  });
  const polygon square = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
  for (const char* option : {brush_texture_option, no_texture_option}) {
    c_fill_path_data filler(&view);
    add(filler, square);
    filler.fill(256, 0, option);
  }
  mgr.set_param(brush, bp_texture_effect, 2);
  c_fill_path_data filler(&view);
  add(filler, square);
  filler.fill(256, 0, brush_texture_option);
  brush->texture = nullptr;
  ASSERT_EQ(calls.size(), 3u);
  // (255 x 128 x 257 + 1024) >> 16 = 128 and (255 x 255 x 257 + 1024) >> 16 = 255.
  EXPECT_EQ(calls[0].first, mask_fill_kind::brush);
  EXPECT_EQ(calls[0].second, 128255);
  EXPECT_EQ(calls[1].second, 255255);
  EXPECT_EQ(calls[2].first, mask_fill_kind::brush_textured);
  EXPECT_EQ(calls[2].second, 255255);
}

TEST_F(FillPath, FillTilesWritesOnlyTheTilesTheAreaReaches) {
  picture(200, 130);
  Tiles grid(&pools.mgr, 4, 3);
  // A tile away from the path keeps what it had.
  pictest::fill_grid_tile(grid, 3, 2, 1, 2, 3, 4);
  c_fill_path_data filler(&view);
  add(filler, {{70, 10}, {100, 10}, {100, 40}, {70, 40}});
  filler.fill_tiles(&grid, 0x102030, 128, 0);
  EXPECT_EQ(grid.get(0, 0)->data, nullptr);
  EXPECT_EQ(grid.get(2, 0)->data, nullptr);
  EXPECT_EQ(grid.get(1, 1)->data, nullptr);
  // Byte 0 = bits 16..23 of the colour, byte 1 = bits 8..15, byte 2 = bits 0..7 (tile_pixel
  // reads bytes 2, 1, 0, 3).
  const std::array<int, 4> painted = {0x30, 0x20, 0x10, 127};
  EXPECT_EQ(pictest::tile_pixel(grid.get(1, 0), 80 - 64, 20), painted);
  EXPECT_EQ(pictest::tile_pixel(grid.get(1, 0), 100 - 64, 40), painted);
  EXPECT_EQ(pictest::tile_pixel(grid.get(1, 0), 110 - 64, 20), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pictest::tile_pixel(grid.get(1, 0), 80 - 64, 50), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pictest::tile_pixel(grid.get(3, 2), 0, 0), (std::array<int, 4>{1, 2, 3, 4}));
}

TEST_F(FillPath, FillTilesThatRunOutOfMemoryLeaveTheGridAsItWas) {
  picture(200, 130);
  Tiles grid(&pools.mgr, 4, 3);
  pictest::fill_grid_tile(grid, 1, 0, 1, 2, 3, 4);
  const polygon across = {{10, 10}, {180, 10}, {180, 40}, {10, 40}};  // tiles 0, 1 and 2 of row 0
  int failures = 0;
  for (int n = 0; n < 20; ++n) {
    c_fill_path_data filler(&view);
    add(filler, across);
    int calls = 0;
    try {
      hook_scope fault(alloc_fault, [&](size_t) { return calls++ == n; });
      filler.fill_tiles(&grid, 0x0000ff, 256, 0);
    } catch (const qv_bad_alloc&) {
      ++failures;
      EXPECT_EQ(grid.get(0, 0)->data, nullptr) << n;
      EXPECT_EQ(grid.get(2, 0)->data, nullptr) << n;
      EXPECT_EQ(pictest::tile_pixel(grid.get(1, 0), 10, 20), (std::array<int, 4>{1, 2, 3, 4})) << n;
      continue;
    }
    break;
  }
  EXPECT_EQ(failures, 3);  // the mask, then the blocks of tiles 0 and 2
  EXPECT_EQ(pictest::tile_pixel(grid.get(0, 0), 20, 20), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pictest::tile_pixel(grid.get(1, 0), 10, 20), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pictest::tile_pixel(grid.get(2, 0), 60, 20), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(FillPath, TheViewStrokesAndFillsTheCurrentPath) {
  picture(100, 100);
  install_path_paint();
  Path path;
  path.AddSubPath(polygon_path({{20, 50}, {80, 50}}).release());
  const size_t before = pic->undo_stack.size();
  view.StrokePath();  // no current path: nothing
  view.FillPath();
  EXPECT_EQ(pic->undo_stack.size(), before);
  pic->current_path = &path;
  brush->set_size(6, false);
  view.StrokePath();
  pic->current_path = nullptr;
  pic_view_stroke_path.reset();
  pic_view_fill_path.reset();
  EXPECT_EQ(pic->undo_stack.size(), before + 1);
  EXPECT_GT(pictest::layer_pixel(layer, 50, 50)[3], 0);
  EXPECT_EQ(pictest::layer_pixel(layer, 50, 70)[3], 0);
  EXPECT_EQ(pictest::layer_pixel(layer, 95, 50)[3], 0);
}

}  // namespace

// Without a stand-in the engine's own mask fills paint the layer: the current colour inside the
// outline at full strength, nothing outside, and erasing takes it away again.
TEST_F(FillPath, FillAndEraseReachTheLayerThroughTheEngine) {
  picture(64, 64);
  colors.set_drawing_color(0x1e140a);  // red 10, green 20, blue 30
  c_fill_path_data filler(&view);
  add(filler, {{10, 10}, {40, 10}, {40, 40}, {10, 40}});
  auto pixel = [&](int x, int y) {
    unsigned char rgba[4];
    layer_pixel_at(layer, x, y, rgba);
    return std::vector<int>{rgba[0], rgba[1], rgba[2], rgba[3]};
  };
  filler.fill(256, 0, no_texture_option);
  EXPECT_EQ(pixel(25, 25), (std::vector<int>{10, 20, 30, 255}));
  EXPECT_EQ(pixel(5, 5)[3], 0);
  EXPECT_EQ(pixel(50, 25)[3], 0);
  filler.erase(256, 0, no_texture_option);
  EXPECT_EQ(pixel(25, 25)[3], 0);
}

// An outline reaching a million pixels past a 100 x 100 canvas: the parts beside the canvas are
// traced by the rows they cross, not pixel by pixel along their length, and the pixels inside are
// those the even-odd rule gives.
TEST_F(FillPath, OutlinesFarBesideTheCanvasAreTracedByTheirRows) {
  const std::vector<polygon> cases = {
      {{10, 10}, {1e6, 50}, {10, 90}},
      {{-1e6, 20.5}, {60.5, 20.5}, {60.5, 80.5}, {-1e6, 80.5}},
      {{50.5, 5.5}, {1e6, 1e6}, {-1e6, 95.5}},
      // Edges doubling back beside the canvas, several crossing one scan line there.
      {{50, 10}, {-3000, 20.3}, {-200, 20.6}, {-5000, 21.2}, {60, 30}, {2e5, 40.7}, {300, 41.1}, {5e4, 60}, {40, 90},
       {-1e6, 95}},
      {{10, 10}, {-1e4, 11.3}, {-100, 11.4}, {-2e4, 11.9}, {90, 12}, {90, 80}, {-7e5, 79.5}, {-50, 79.4}, {-6e5, 79.3}},
  };
  for (const polygon& poly : cases) {
    SCOPED_TRACE(std::to_string(poly[1].x) + ", " + std::to_string(poly[1].y));
    picture(100, 100, 0);  // the columns past the box's blocks are not cleared
    c_fill_path_data filler(&view);
    add(filler, poly);
    // Every line the outline crosses holds a few runs of a few points: nowhere near the million
    // pixels along its edges.
    size_t points = 0;
    for (const c_fill_path_line& line : filler.lines)
      for (const c_fill_path_points* run : line)
        for (const c_fill_path_point* p = run->first_point; p; p = p->next) ++points;
    EXPECT_LT(points, 5000u) << poly[1].x;
    ASSERT_TRUE(filler.rasterise(*mask, 0));
    expect_even_odd({poly});
  }
  // Hand-checked pixels of the first: the edges from (10, 10) and (10, 90) rise by 0.004 across
  // the canvas.
  picture(100, 100);
  c_fill_path_data filler(&view);
  add(filler, cases[0]);
  ASSERT_TRUE(filler.rasterise(*mask, 1));
  EXPECT_EQ(at(11, 11), 255);
  EXPECT_EQ(at(99, 50), 255);
  EXPECT_EQ(at(99, 88), 255);
  EXPECT_EQ(at(5, 50), 0);
  EXPECT_EQ(at(50, 8), 0);
  EXPECT_EQ(at(50, 92), 0);
}
