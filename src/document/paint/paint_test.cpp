#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>
#include <string>

#include "document/compose/dib_cache.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/paint/paint_test_fixture.h"
#include "document/pic.h"
#include "document/pic_listener.h"
#include "document/paint/stroke_opacity.h"
#include "document/paint/write_back.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_paint.h"
#include "foundation/tool_kinds.h"

using namespace paint;
using pictest::thrown;
using painttest::colour;
using pictest::fill_grid_tile;
using pictest::put_pixel;
using pictest::tile_pixel;

namespace {

struct Painting : painttest::fixture {
  tile4* image_tile(int c, int r) { return layer->GetImageTile(c, r); }
  int state(int c, int r) { return pic->work->states->get(c, r).state; }
};

}  // namespace

TEST_F(Painting, KindsOutsideTheTableAreRefusedWithNoRecordOpen) {
  make_layer(100, 100);
  for (int kind : {0, 1, 4, 9, 32, 35}) {
    EXPECT_EQ(thrown([&] { pic->BeginPaint(nullptr, kind); }), "error") << kind;
    EXPECT_EQ(pic->stroke_record, nullptr);
    EXPECT_EQ(pic->paint_record, nullptr);
    EXPECT_EQ(pic->paint_kind, 0);
  }
  EXPECT_EQ(thrown([&] { pic->EndPaint(); }), "error");
  pic->BeginPaint(nullptr, 2);
  EXPECT_EQ(thrown([&] { pic->BeginPaint(nullptr, 2); }), "error");
  EXPECT_EQ(thrown([&] { pic->BeginOperation(nullptr, 33); }), "error");
  pic->EndPaint();
  EXPECT_EQ(pic->undo_stack.size(), 2);
}

TEST_F(Painting, EveryPaintKindOpensItsRecord) {
  make_layer(64, 64);
  for (int kind : {2, 3, 8, 33, 5, 6, 7, 34}) {
    pic->BeginPaint(nullptr, kind);
    const bool layer_kind = kind < 5 || kind == 8 || kind == 33;
    ASSERT_NE(pic->stroke_record, nullptr);
    EXPECT_EQ(pic->stroke_record->kind, layer_kind ? 5 : 7) << kind;
    EXPECT_EQ(pic->paint_record != nullptr, layer_kind);
    pic->EndPaint();
    EXPECT_EQ(pic->stroke_record, nullptr);
    EXPECT_EQ(pic->paint_kind, 0);
  }
}

TEST_F(Painting, PriorContentIsSavedOnceAndMovedNotCopied) {
  make_layer(200, 100);
  fill_grid_tile(*layer->image->image, 1, 0, 10, 20, 30, 255);
  const unsigned char* prior_block = image_tile(1, 0)->data;
  pic->BeginPaint(nullptr, 2);
  painttest::dab(*pic, 70, 10, 8, 8, {200, 0, 0, 255});
  auto* record = pic->paint_record;
  EXPECT_EQ(record->image_copies->get(1, 0)->data, prior_block);
  EXPECT_EQ(image_tile(1, 0)->data, nullptr);
  EXPECT_EQ(record->image_marks->Get(1, 0), 1);
  EXPECT_EQ(record->image_marks->Get(0, 0), 0);
  painttest::dab(*pic, 72, 12, 8, 8, {0, 200, 0, 255});
  pic->PrepareRect(64, 0, 64, 64);
  EXPECT_EQ(record->image_copies->get(1, 0)->data, prior_block);
  EXPECT_EQ(state(1, 0), 1);
  pic->EndPaint();
  EXPECT_EQ(tile_pixel(image_tile(1, 0), 0, 0), (std::array<int, 4>{10, 20, 30, 255}));
  EXPECT_EQ(tile_pixel(image_tile(1, 0), 6, 10), (std::array<int, 4>{200, 0, 0, 255}));
  EXPECT_EQ(tile_pixel(image_tile(1, 0), 10, 14), (std::array<int, 4>{0, 200, 0, 255}));
}

TEST_F(Painting, StrokeOnAnEmptyTileUndoesToEmptyAndRedoesBitExactly) {
  make_layer(130, 70);
  const auto before = painttest::grid_bytes(layer);
  stroke(60, 50, 20, 30, {1, 2, 3, 200});
  auto* record = static_cast<UndoPaintData*>(pic->undo_stack.back());
  EXPECT_EQ(record->image_copies->get(0, 0)->data, nullptr);
  EXPECT_EQ(record->image_marks->Get(0, 0), 1);
  EXPECT_EQ(record->image_marks->Get(1, 1), 1);
  EXPECT_EQ(record->image_marks->Get(2, 0), 0);
  ASSERT_NE(image_tile(1, 1)->data, nullptr);
  const auto after = painttest::grid_bytes(layer);
  EXPECT_FALSE(pic->IsSaved());

  EXPECT_EQ(pic->Undo(), 5);
  EXPECT_EQ(painttest::grid_bytes(layer), before);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(image_tile(c, r)->data, nullptr);
  EXPECT_TRUE(pic->IsSaved());
  EXPECT_EQ(state(1, 1), 0);
  EXPECT_EQ(pic->Redo(), 5);
  EXPECT_EQ(painttest::grid_bytes(layer), after);
  EXPECT_EQ(pic->Undo(), 5);
  EXPECT_EQ(pic->Redo(), 5);
  EXPECT_EQ(painttest::grid_bytes(layer), after);
}

TEST_F(Painting, EmptyRectangleAtTheCornerPreparesTheFirstTile) {
  make_layer(200, 200);
  pic->BeginPaint(nullptr, 2);
  pic->PrepareRect(0, 0, 0, 0);
  EXPECT_EQ(state(0, 0), 1);
  EXPECT_EQ(state(1, 0), 0);
  pic->PrepareRect(-50, 300, 10, 10);  // clamped to the bottom-left tile
  EXPECT_EQ(state(0, 3), 1);
  pic->EndPaint();
  EXPECT_NE(image_tile(0, 0)->data, nullptr);
  EXPECT_NE(image_tile(0, 3)->data, nullptr);
  EXPECT_EQ(image_tile(1, 0)->data, nullptr);
}

TEST_F(Painting, LoadingFillsWorkPixelsAndClearsTheOuterMargins) {
  make_layer(128, 64);
  put_pixel(*layer->image->image, 0, 0, 10, 20, 30, 40);
  pic->LoadRect(0, 0, 128, 64);
  auto* buffer = static_cast<be_bitmap*>(pic->GetPaperBuffer());
  const paper_pixel& p = buffer->row(0)[0];
  EXPECT_EQ(p.a, 40 << 8);
  EXPECT_EQ(p.r, 10 << 8);
  EXPECT_EQ(p.b, 30 << 8);
  EXPECT_EQ(buffer->row(0)[1].a, 0);
  EXPECT_EQ(buffer->row(0)[1].r, 0xFFFF);  // transparent loads as white
  EXPECT_EQ(buffer->row(5)[100].r, 0xFFFF);  // an empty tile too
  EXPECT_EQ(state(0, 0), 2);
  pic->BeginPaint(nullptr, 2);
  pic->PrepareRect(0, 0, 1, 1);
  EXPECT_EQ(state(0, 0), 1);
  pic->LoadRect(0, 0, 1, 1);
  EXPECT_EQ(state(0, 0), 1);  // a painted tile stays to be written back
  EXPECT_EQ(buffer->row(-1)[-1].a, 0);
  EXPECT_EQ(buffer->row(10)[-1].r, 0);
  pic->EndPaint();
}

// The stroke enters the layer once, at the flush, so overlapping dabs never pass its opacity.
TEST_F(Painting, StrokeOpacityCapsTheStrokeHoweverOftenDabsOverlap) {
  make_layer(128, 64);
  fill_grid_tile(*layer->image->image, 0, 0, 0, 0, 255, 0);  // a tile with data, all transparent
  auto brush = painttest::brush_with(128);
  pic->BeginPaint(nullptr, 2);
  EXPECT_EQ(pic->stroke_opacity_mode, 1);
  for (int i = 0; i < 20; ++i) painttest::dab(*pic, 10 + i, 10, 100, 20, {255, 0, 0, 100});
  pic->EndPaint();
  int highest = 0;
  for (int x = 0; x < 128; ++x)
    for (int y = 0; y < 64; ++y) highest = std::max(highest, pictest::layer_pixel(layer, x, y)[3]);
  EXPECT_EQ(highest, 255 * 128 >> 8);
  for (int x : {40, 100}) {  // a tile with transparent data, and an empty one
    EXPECT_EQ(pictest::layer_pixel(layer, x, 20)[3], 127);
    EXPECT_GE(pictest::layer_pixel(layer, x, 20)[0], 250);
  }
  for (int r = 0; r < 1; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(state(c, r), 0);  // the surface held the stroke alone
}

TEST_F(Painting, StrokeOpacityModeNeedsABrushBelowFullOpacityAndNoTransparentColour) {
  make_layer(64, 64);
  struct {
    bool brush;
    int opacity, kind;
    bool transparent;
    int mode;
  } cases[] = {{false, 0, 2, false, 0}, {true, 255, 2, false, 1}, {true, 256, 2, false, 0},
               {true, 100, 3, false, 0}, {true, 100, 2, true, 0}};
  for (auto c : cases) {
    hook_scope<hook<stroke_brush()>> b(current_stroke_brush,
                                       [&] { return stroke_brush{c.brush, c.opacity, dab_blend::normal}; });
    hook_scope<hook<bool()>> t(transparent_color_on, [&] { return c.transparent; });
    pic->BeginPaint(nullptr, c.kind);
    EXPECT_EQ(pic->stroke_opacity_mode, c.mode) << c.opacity;
    pic->EndPaint();
  }
}

TEST(StrokeOpacity, FormulasWorkedByHand) {
  struct {
    dab_blend blend;
    int opacity;
    unsigned char p[4], o[4], want[4];  // blue, green, red, alpha
  } cases[] = {
      {dab_blend::normal, 128, {0, 0, 255, 255}, {255, 0, 0, 255}, {128, 0, 127, 255}},
      {dab_blend::normal, 256, {0, 0, 255, 255}, {255, 0, 0, 0}, {0, 0, 255, 255}},
      {dab_blend::normal, 0, {9, 9, 9, 255}, {1, 2, 3, 0}, {9, 9, 9, 0}},  // nothing at all: transparent
      {dab_blend::multiply, 256, {128, 128, 128, 255}, {50, 100, 200, 255}, {25, 50, 100, 255}},
      {dab_blend::screen, 256, {128, 128, 128, 255}, {50, 100, 200, 255}, {153, 178, 228, 255}},
  };
  for (auto& c : cases) {
    unsigned char p[4];
    std::memcpy(p, c.p, 4);
    stroke_over_prior(p, c.o, c.opacity, c.blend, 1);
    EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{c.want[0], c.want[1], c.want[2], c.want[3]}))
        << static_cast<int>(c.blend) << " " << c.opacity;
  }
  unsigned char p[4] = {10, 20, 30, 255};
  stroke_over_empty(p, 128, dab_blend::normal, 1);
  EXPECT_EQ(p[3], 127);
  unsigned char q[4] = {10, 20, 30, 255};
  stroke_over_empty(q, 256, dab_blend::multiply, 1);  // over nothing multiply is the stroke itself
  EXPECT_EQ((std::array<int, 4>{q[0], q[1], q[2], q[3]}), (std::array<int, 4>{10, 20, 30, 255}));
}

namespace {

// The compositing formulas as written, one division per channel.
void reference_over(unsigned char* p, const unsigned char* o, int opacity, dab_blend blend) {
  if (blend == dab_blend::normal) {
    const int b = o[3], c = p[3] * opacity >> 8, d = b * c, e = 255 * b + 255 * c - d;
    if (e == 0) {
      p[3] = 0;
      return;
    }
    for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>((255 * c * p[k] + 255 * b * o[k] - d * o[k]) / e);
    p[3] = static_cast<unsigned char>((e * 257 + 255) >> 16);
    return;
  }
  const int h = (opacity * p[3] * 257 + 255) >> 16, b = o[3], c = 255 * (b + h) - b * h;
  if (c == 0) {
    p[3] = 0;
    return;
  }
  for (int k = 0; k < 3; ++k) {
    const int pv = p[k], ov = o[k];
    const int mixed = blend == dab_blend::multiply ? ((b * pv * 257 + 255) >> 16) * ov
                                                   : b * (255 - (((255 - ov) * (255 - pv) * 257 + 255) >> 16));
    p[k] = static_cast<unsigned char>((h * (pv * (255 - b) + mixed - b * ov) + 255 * b * ov) / c);
  }
  p[3] = static_cast<unsigned char>((c * 257 + 255) >> 16);
}

}  // namespace

// The kernels take shortcuts for untouched, empty and opaque pixels; they must stay exact.
TEST(StrokeOpacity, TileKernelsAgreeWithTheFormulasOnRandomPixels) {
  std::mt19937 rng(99);
  std::vector<unsigned char> stroke(4096 * 4), prior(4096 * 4);
  for (dab_blend blend : {dab_blend::normal, dab_blend::multiply, dab_blend::screen})
    for (int round = 0; round < 20; ++round) {
      const int opacity = static_cast<int>(rng() % 257);
      for (size_t i = 0; i < stroke.size(); ++i) {
        stroke[i] = static_cast<unsigned char>(rng());
        prior[i] = static_cast<unsigned char>(rng());
        if (i % 4 == 3 && rng() % 4 == 0) stroke[i] = rng() % 2 ? 0 : 255;
        if (i % 4 == 3 && rng() % 3 == 0) prior[i] = rng() % 2 ? 0 : 255;
      }
      std::vector<unsigned char> want = stroke;
      for (size_t i = 0; i < 4096; ++i) reference_over(&want[i * 4], &prior[i * 4], opacity, blend);
      stroke_over_prior(stroke.data(), prior.data(), opacity, blend, 4096);
      ASSERT_EQ(stroke, want) << static_cast<int>(blend) << " " << opacity;
    }
}

// Transparent pixels stay transparent, with or without stroke opacity, and a tile that was empty
// takes nothing.
TEST_F(Painting, PreserveTransparencyKeepsTheLayersAlpha) {
  for (int opacity : {256, 128}) {
    make_layer(128, 64);
    layer->preserve_transparency = 1;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 32; ++x) put_pixel(*layer->image->image, x, y, 0, 0, 255, 255);
    put_pixel(*layer->image->image, 40, 0, 0, 0, 0, 0);  // the rest of the tile: data, alpha 0
    auto brush = painttest::brush_with(opacity);
    stroke(0, 0, 128, 64, {255, 0, 0, 255});
    EXPECT_EQ(pictest::layer_pixel(layer, 5, 5)[3], 255) << opacity;
    EXPECT_EQ(pictest::layer_pixel(layer, 5, 5)[0], opacity == 256 ? 255 : 127);
    EXPECT_EQ(pictest::layer_pixel(layer, 40, 5)[3], 0);
    for (int x = 64; x < 128; x += 7) EXPECT_EQ(pictest::layer_pixel(layer, x, 9)[3], 0);
  }
}

// An operation has no record to read prior tiles from: the layer tile's own alpha is kept.
TEST_F(Painting, OperationWithoutRecordKeepsThePreservedAlphaOfTheTileItself) {
  make_layer(64, 64);
  layer->preserve_transparency = 1;
  for (int x = 0; x < 16; ++x) put_pixel(*layer->image->image, x, 0, 0, 0, 255, 200);
  auto brush = painttest::brush_with(100);  // must not turn the operation into stroke opacity
  pic->BeginOperation(nullptr, 33);
  EXPECT_EQ(pic->stroke_record, nullptr);
  painttest::dab(*pic, 0, 0, 64, 4, {0, 255, 0, 255});
  pic->Update();
  pic->paint_kind = 0;
  EXPECT_EQ(pictest::layer_pixel(layer, 3, 0), (std::array<int, 4>{0, 255, 0, 200}));
  EXPECT_EQ(pictest::layer_pixel(layer, 30, 0)[3], 0);
  EXPECT_EQ(pictest::layer_pixel(layer, 3, 1)[3], 0);
  EXPECT_EQ(pic->undo_stack.size(), 1);
  EXPECT_EQ(thrown([&] {
              pic->BeginOperation(nullptr, 33);
              pic->EndPaint();
            }),
            "error");
}

TEST_F(Painting, MaskEditPaintsTheLayerMaskAndUndoesIt) {
  make_layer(64, 64);
  g_mask_edit_mode = 1;
  pic->BeginPaint(nullptr, 2);
  pic->PrepareRect(0, 0, 8, 8);
  auto* buffer = static_cast<be_bitmap*>(pic->GetPaperBuffer());
  EXPECT_EQ(buffer->row(0)[0].a, 255 << 8);  // a mask tile without data loads as fully shown
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) buffer->row(y)[x].a = 0;
  pic->EndPaint();
  g_mask_edit_mode = 0;
  ASSERT_TRUE(layer->mask);
  tile1* t = layer->mask->grid->get(0, 0);
  ASSERT_NE(t->data, nullptr);
  EXPECT_EQ(t->data[0], 0);
  EXPECT_EQ(t->data[20 * 64 + 20], 255);
  EXPECT_EQ(pic->Undo(), 5);
  EXPECT_EQ(layer->mask->grid->get(0, 0)->data, nullptr);
  EXPECT_EQ(pic->Redo(), 5);
  EXPECT_EQ(layer->mask->grid->get(0, 0)->data[20 * 64 + 20], 255);
  EXPECT_EQ(layer->mask->grid->get(0, 0)->data[0], 0);
}

TEST_F(Painting, SelectionStrokeSavesBlocksAndUndoRestoresMaskAndFlag) {
  make_layer(128, 128);
  auto* mask = static_cast<c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask());
  const int counter = pic->tile_info->get(1, 1).counter;
  pic->BeginPaint(nullptr, 5);
  painttest::select_dab(*pic, 70, 70, 10, 10, 255);
  pic->has_selection = 1;
  pic->EndPaint();
  EXPECT_GT(pic->tile_info->get(1, 1).counter, counter);
  auto* record = static_cast<UndoSelectData*>(pic->undo_stack.back());
  EXPECT_EQ(record->marks->Get(1, 1), 1);
  EXPECT_EQ(record->marks->Get(0, 0), 0);
  EXPECT_EQ(record->has_selection, 0);
  EXPECT_EQ(pic->Undo(), 7);
  EXPECT_EQ(mask->row(75)[75], 0);
  EXPECT_EQ(pic->has_selection, 0);
  EXPECT_EQ(pic->Redo(), 7);
  EXPECT_EQ(mask->row(75)[75], 255);
  EXPECT_EQ(mask->row(69)[75], 0);
  EXPECT_EQ(pic->has_selection, 1);
}

TEST_F(Painting, SetOfThreeStrokesAppliesInReverseAndBack) {
  make_layer(64, 64);
  const auto empty = painttest::grid_bytes(layer);
  auto set = std::make_unique<UndoSet>();
  for (int i = 0; i < 3; ++i) {
    stroke(i * 10, 0, 10, 10, {50 * i, 0, 0, 255});
    set->children.push_back(pic->PopUndo());
  }
  const auto painted = painttest::grid_bytes(layer);
  UndoData* first = set->children[0];
  std::unique_ptr<UndoData> inverse(pic->ApplyUndoRecord(set.get()));
  EXPECT_EQ(painttest::grid_bytes(layer), empty);
  auto* back = static_cast<UndoSet*>(inverse.get());
  ASSERT_EQ(back->children.size(), 3);
  EXPECT_EQ(back->kind, 2);
  for (UndoData* child : back->children) EXPECT_EQ(child->kind, 5);
  // The first stroke's inverse took the tile as the first stroke left it: it stands last.
  EXPECT_EQ(static_cast<UndoPaintData*>(first)->image_marks->Get(0, 0), 0);
  std::unique_ptr<UndoData> again(pic->ApplyUndoRecord(back));
  EXPECT_EQ(painttest::grid_bytes(layer), painted);
}

TEST_F(Painting, ApplyingRefusesKindsItHasNoOperationFor) {
  make_layer(64, 64);
  struct other : UndoData {
    explicit other(int k) { kind = static_cast<uint8_t>(k); }
  };
  // A pen-stroke kind on a record of another class is refused too.
  for (int kind : {0, 1, 6, 11, 12, 13, 28, 32, 33, 34, 35, 41, 255}) {
    other r(kind);
    EXPECT_EQ(thrown([&] { pic->ApplyUndoRecord(&r); }), "error") << kind;
  }
}

TEST_F(Painting, ExchangeRefusesAnOccupiedTarget) {
  make_layer(64, 64);
  stroke(0, 0, 4, 4, {1, 1, 1, 255});
  auto* from = static_cast<UndoPaintData*>(pic->undo_stack.back());
  UndoPaintData into(&p.mgr, 1, 1);
  into.image_marks->Set(0, 0, 1);
  EXPECT_EQ(thrown([&] { pic->ExchangeStrokeTile(0, 0, from, &into); }), "error");
}

TEST(WorkSurface, SizesMarginsAndSnapshots) {
  pictest::pools p;
  Pic pic(&p.mgr, 100, 130);
  c_paper& w = *pic.work;
  EXPECT_EQ(w.buffer->width, 128);
  EXPECT_EQ(w.buffer->height, 192);
  EXPECT_EQ(w.buffer->row_length, 130);
  EXPECT_EQ(w.buffer->row(-1)[-1].a, 0);
  EXPECT_EQ(w.buffer->row(192)[128].r, 0);
  EXPECT_EQ(w.selection->bitmap->width, 128u + 15);
  EXPECT_EQ(w.selection->bitmap->height, 192 + 15);
  EXPECT_FALSE(w.mask_tile_used(1, 2));
  w.selection->row(150)[70] = 1;
  EXPECT_TRUE(w.mask_tile_used(1, 2));
  EXPECT_FALSE(w.mask_tile_used(0, 2));
  w.get_canvas_tile(1, 2)->block = static_cast<unsigned char*>(task_mem_alloc(49152));  // freed with the surface
  EXPECT_NO_THROW(w.check_size(100, 130));
  EXPECT_THROW(w.check_size(100, 200), const char*);
  w.stamp_tile(1, 1, 7);
  EXPECT_EQ(w.states->get(1, 1).stamp, 7);
}

TEST_F(Painting, ReferenceAlphaIsLoadedIntoTagBytesUntilTheReferenceChanges) {
  make_layer(128, 64);
  Layer* reference = add_layer("reference");
  put_pixel(*reference->image->image, 3, 4, 0, 0, 0, 77);
  pic->SetReferenceLayer(reference);  // prepares the whole picture with no kind open
  auto* buffer = static_cast<be_bitmap*>(pic->GetPaperBuffer());
  EXPECT_EQ(buffer->row(4)[3].tag, 77);
  EXPECT_EQ(buffer->row(4)[100].tag, 0);  // a reference tile without data
  EXPECT_EQ(state(0, 0), 0);
  buffer->row(4)[3].tag = 5;  // a brush stamps its serial
  pic->PrepareRect(0, 0, 10, 10);
  EXPECT_EQ(buffer->row(4)[3].tag, 5);  // the reference tile has not changed: not reloaded
  reference->tile_info->get(0, 0).change_count++;
  pic->PrepareRect(0, 0, 10, 10);
  EXPECT_EQ(buffer->row(4)[3].tag, 77);
}

TEST_F(Painting, FinishPaintClosesAnOpenStrokeAndIsQuietOtherwise) {
  make_layer(64, 64);
  struct updates : PicListener {
    updates() : PicListener("updates") {}
    int n = 0;
    void OnPicUpdate() override { ++n; }
  } heard;
  pic->AddListener(&heard);
  pic->FinishPaint();
  EXPECT_EQ(pic->undo_stack.size(), 1);
  pic->BeginPaint(nullptr, 2);
  painttest::dab(*pic, 0, 0, 5, 5, {9, 9, 9, 255});
  pic->FinishPaint();
  EXPECT_EQ(pic->paint_kind, 0);
  EXPECT_EQ(pic->undo_stack.size(), 2);
  EXPECT_EQ(heard.n, 1);
  pic->RemoveListener(&heard);
}

// The brush kernels read the tag and spare bytes of the pixels they paint; without a reference
// layer nothing else writes them, so they start at 0 in every pixel and loading leaves them so.
TEST(WorkSurface, TagAndSpareBytesStartAtZero) {
  pictest::pools p;
  Pic pic(&p.mgr, 70, 70);
  Layer* layer = pic.layers->new_layer(0);
  pictest::fill_grid_tile(*layer->image->image, 0, 0, 1, 2, 3, 255);
  pic.SetCurrentLayer(layer);
  const be_bitmap& b = *pic.work->buffer;
  auto all_zero = [&b] {
    for (int y = -1; y <= b.height; ++y)
      for (int x = -1; x <= b.width; ++x)
        if (b.row(y)[x].tag || b.row(y)[x].spare) return false;
    return true;
  };
  EXPECT_TRUE(all_zero());
  pic.LoadRect(0, 0, 70, 70);
  EXPECT_TRUE(all_zero());
}

// Three layers over a picture of 5 x 4 tiles for the write-back tests: random blend modes (normal,
// multiply, screen) and opacities, each tile empty, solid (opaque or transparent) or noise.
std::vector<Layer*> random_layers(Painting& t, std::mt19937& rng) {
  const uint32_t keys[] = {make_blend_key("norm"), make_blend_key("mul "), make_blend_key("scrn")};
  std::vector<Layer*> layers;
  for (int k = 0; k < 3; ++k) {
    Layer* l = t.add_layer("random");
    l->blend_key = keys[rng() % 3];
    l->opacity = static_cast<unsigned char>(rng() % 2 ? 255 : 60 + rng() % 190);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 5; ++c) switch (rng() % 4) {
          case 0: break;  // empty
          case 1:
            fill_grid_tile(*l->image->image, c, r, rng() & 255, rng() & 255, rng() & 255, rng() % 2 ? 255 : 0);
            break;
          default:
            for (int y = 0; y < 64; ++y)
              for (int x = 0; x < 64; ++x) {
                const auto v = static_cast<uint32_t>(rng());
                put_pixel(*l->image->image, c * 64 + x, r * 64 + y, v & 255, (v >> 8) & 255, (v >> 16) & 255,
                          v % 3 ? v >> 24 : 0);
              }
        }
    layers.push_back(l);
  }
  return layers;
}

// The write-back gives a layer tile emptied by the stroke's record a fresh block and clears it
// only where the store does not write every byte. Random strokes on random layers (several blend
// modes, kept transparency on and off, stroke opacity on and off, empty, solid and noisy tiles,
// the picture brought up to date mid-stroke, strokes taken back and given again), over blocks the
// pool hands out dirty, must leave the layers, the composite and the undo and redo records byte
// for byte as with every fresh block cleared first.
TEST_F(Painting, WriteBackWithoutClearingFreshBlocksMatchesClearingThem) {
  auto run = [&](bool clear, unsigned seed) {
    g_write_back_clears_fresh_tiles = clear;
    std::mt19937 rng(seed);
    make(300, 200);  // 5 x 4 tiles
    {  // dirty blocks waiting on the free list
      std::vector<tile4> spare(40);
      for (tile4& t : spare) {
        pic->tile_mgr->alloc(&t);
        std::memset(t.data, 0xA5 ^ static_cast<int>(rng() & 0x5A), static_cast<size_t>(t.size));
      }
      for (tile4& t : spare) pic->tile_mgr->release(&t);
    }
    const std::vector<Layer*> layers = random_layers(*this, rng);
    for (int stroke = 0; stroke < 14; ++stroke) {
      layer = layers[rng() % layers.size()];
      pic->SetCurrentLayer(layer);
      layer->preserve_transparency = rng() % 3 == 0;
      const int opacity = rng() % 2 ? 256 : 30 + static_cast<int>(rng() % 226);
      auto brush = painttest::brush_with(opacity, static_cast<dab_blend>(rng() % 3));
      pic->BeginPaint(nullptr, 2);
      const int dabs = 1 + static_cast<int>(rng() % 6);
      for (int d = 0; d < dabs; ++d) {
        painttest::dab(*pic, static_cast<int>(rng() % 340) - 20, static_cast<int>(rng() % 240) - 20,
                       1 + static_cast<int>(rng() % 150), 1 + static_cast<int>(rng() % 150),
                       {static_cast<int>(rng() & 255), static_cast<int>(rng() & 255), static_cast<int>(rng() & 255),
                        1 + static_cast<int>(rng() % 255)});
        if (rng() % 4 == 0) pic->Update();
      }
      pic->EndPaint();
      if (rng() % 4 == 0) pic->Undo();
      if (rng() % 6 == 0) pic->Redo();
    }
    std::vector<unsigned char> out;
    for (Layer* l : layers) {
      const std::vector<unsigned char> g = painttest::grid_bytes(l);
      out.insert(out.end(), g.begin(), g.end());
    }
    out.insert(out.end(), pic->composite->bits, pic->composite->bits + pic->composite->image_bytes());
    for (auto* stack : {&pic->undo_stack, &pic->redo_stack})
      for (UndoData* u : *stack)
        if (auto* record = dynamic_cast<UndoPaintData*>(u)) {
          const std::vector<unsigned char> g = painttest::grid_bytes(*record->image_copies);
          out.insert(out.end(), g.begin(), g.end());
          for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c) out.push_back(record->HasImageTile(c, r) ? 1 : 0);
        }
    g_write_back_clears_fresh_tiles = false;
    pic.reset();
    return out;
  };
  for (unsigned seed = 1; seed <= 8; ++seed) {
    const std::vector<unsigned char> cleared = run(true, seed);
    const std::vector<unsigned char> fresh = run(false, seed);
    ASSERT_EQ(cleared.size(), fresh.size()) << "seed " << seed;
    size_t first = 0;
    while (first < cleared.size() && cleared[first] == fresh[first]) ++first;
    EXPECT_EQ(first, cleared.size()) << "seed " << seed << ": byte " << first << " differs";
  }
}

// The recompose after a write-back composes and reduces only the box a tile's strokes wrote, where
// the rest of its composite stands. Random strokes on random layers (blend modes, opacities, a
// hidden layer, kept transparency and stroke opacity on and off, empty, solid and noisy tiles with
// transparent pixels of any colour), with the picture brought up to date mid-stroke, tiles read
// into the work surface between strokes, whole tiles painted through BeginTilePaint, layers shown
// and hidden, strokes taken back and given again, and some recomposes left for later: the layers,
// the composite and its three reduced copies must come out byte for byte as with every written
// tile recomposed whole.
TEST_F(Painting, RecomposingTheWrittenBoxMatchesRecomposingWholeTiles) {
  auto run = [&](bool whole, unsigned seed) {
    g_recompose_whole_tiles = whole;
    std::mt19937 rng(seed);
    make(300, 200);  // 5 x 4 tiles, the last column and row cut
    pic->CreateCompositeImages();
    const std::vector<Layer*> layers = random_layers(*this, rng);
    layer = layers[0];
    pic->RebuildTree();
    pic->RecomposeAll(3);
    // The composite and its copies after each stroke (a hash of their bytes), so that a tile left
    // stale is seen before a later whole recompose mends it.
    std::vector<unsigned char> out;
    auto snapshot = [&] {
      uint64_t h = 14695981039346656037ull;
      auto add = [&h](const c_dib24& d) {
        for (size_t i = 0; i < d.image_bytes(); ++i) h = (h ^ d.bits[i]) * 1099511628211ull;
      };
      add(*pic->composite);
      for (auto& cache : pic->caches) add(cache->dib);
      for (int k = 0; k < 8; ++k) out.push_back(static_cast<unsigned char>(h >> (8 * k)));
    };
    auto small_dab = [&] {
      const int w = 1 + static_cast<int>(rng() % (rng() % 3 ? 24 : 120));
      const int h = 1 + static_cast<int>(rng() % (rng() % 3 ? 24 : 120));
      painttest::dab(*pic, static_cast<int>(rng() % 340) - 20, static_cast<int>(rng() % 240) - 20, w, h,
                     {static_cast<int>(rng() & 255), static_cast<int>(rng() & 255), static_cast<int>(rng() & 255),
                      1 + static_cast<int>(rng() % 255)});
    };
    for (int stroke = 0; stroke < 24; ++stroke) {
      if (rng() % 5 == 0) layer = layers[rng() % layers.size()];
      pic->SetCurrentLayer(layer);
      layer->preserve_transparency = rng() % 5 == 0;
      const int opacity = rng() % 5 ? 256 : 30 + static_cast<int>(rng() % 226);
      auto brush = painttest::brush_with(opacity, static_cast<dab_blend>(rng() % 3));
      if (rng() % 4 == 0) pic->LoadRect(0, 0, 300, 200);
      pic->BeginPaint(nullptr, 2);
      const int dabs = 1 + static_cast<int>(rng() % 8);
      for (int d = 0; d < dabs; ++d) {
        if (rng() % 10 == 0) {
          // A writer that cannot say where in the tile it writes.
          const int c = static_cast<int>(rng() % 5), r = static_cast<int>(rng() % 4);
          pic->BeginTilePaint(c, r);
          auto* buffer = static_cast<be_bitmap*>(pic->GetPaperBuffer());
          buffer->row(r * 64 + static_cast<int>(rng() % 64))[c * 64 + static_cast<int>(rng() % 64)].g ^= 0x5500;
        } else {
          small_dab();
        }
        if (rng() % 5 == 0) pic->Update();
      }
      pic->EndPaint();
      snapshot();
      if (rng() % 6 == 0) {
        Layer* l = layers[rng() % layers.size()];
        l->visible = !l->visible;
        pic->RebuildTree();
        pic->InvalidateLayer(l);
        if (rng() % 2) pic->RecomposeTiles(0, 0, 4, 3, 3);  // else the next write-back finds them stale
      }
      if (rng() % 5 == 0) pic->Undo();
      if (rng() % 7 == 0) pic->Redo();
      if (rng() % 6 == 0) pic->RecomposeTiles(0, 0, 4, 3, 3);
    }
    pic->RecomposeTiles(0, 0, 4, 3, 3);
    for (Layer* l : layers) {
      const std::vector<unsigned char> g = painttest::grid_bytes(l);
      out.insert(out.end(), g.begin(), g.end());
    }
    out.insert(out.end(), pic->composite->bits, pic->composite->bits + pic->composite->image_bytes());
    for (auto& cache : pic->caches) out.insert(out.end(), cache->dib.bits, cache->dib.bits + cache->dib.image_bytes());
    g_recompose_whole_tiles = false;
    pic.reset();
    return out;
  };
  for (unsigned seed = 1; seed <= 10; ++seed) {
    const std::vector<unsigned char> whole = run(true, seed);
    const std::vector<unsigned char> boxed = run(false, seed);
    ASSERT_EQ(whole.size(), boxed.size()) << "seed " << seed;
    size_t first = 0;
    while (first < whole.size() && whole[first] == boxed[first]) ++first;
    EXPECT_EQ(first, whole.size()) << "seed " << seed << ": byte " << first << " differs";
  }
}
