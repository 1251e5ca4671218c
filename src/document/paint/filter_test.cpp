#include "document/paint/filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "document/compose/blend_simd.h"
#include "document/layer.h"
#include "document/paint/paper.h"
#include "document/pic_test_fixture.h"
#include "document/tiles/tile_pack.h"
#include "document/undo/record_test_fixtures.h"
#include "document/undo/undo_paint.h"
#include "foundation/bitmap.h"
#include "foundation/color_helpers.h"
#include "foundation/task_mem.h"
#include "foundation/task_mgr.h"
#include "platform/clock.h"

using namespace paint;

namespace {

using bytes = std::vector<unsigned char>;

bytes random_bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(rng());
  return out;
}

// A selection block of 64 rows, 80 bytes apart as in the picture's wider mask.
constexpr size_t mask_stride = 80;

bytes uniform_mask(unsigned char m) { return bytes(mask_stride * 64, m); }

void random_tables(c_filter_tables& t, unsigned seed) {
  std::mt19937 rng(seed);
  for (unsigned char* table : {t.master, t.red, t.green, t.blue, t.alpha, t.saturation, t.value})
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(rng());
  for (int i = 0; i < 360; ++i) t.hue[i] = static_cast<int32_t>(rng() % 360);
}

}  // namespace

TEST(FilterPixels, IdentityTablesChangeNothing) {
  const c_filter_tables identity;
  const bytes src = random_bytes(16384, 1);
  for (int m : {-1, 0, 1, 128, 255}) {
    SCOPED_TRACE(m);
    const bytes mask = uniform_mask(static_cast<unsigned char>(m < 0 ? 0 : m));
    bytes dst(16384, 0);
    filter_table_pixels(identity, src.data(), dst.data(), m < 0 ? nullptr : mask.data(), mask_stride);
    EXPECT_EQ(dst, src);
  }
}

TEST(FilterPixels, TableFilterMapsChannelsThenMasterAndBlendsBySelection) {
  c_filter_tables t;
  random_tables(t, 5);
  const bytes src = random_bytes(16384, 2);
  const bytes mask = random_bytes(mask_stride * 64, 3);
  bytes plain(16384), masked(16384);
  filter_table_pixels(t, src.data(), plain.data(), nullptr, 0);
  filter_table_pixels(t, src.data(), masked.data(), mask.data(), mask_stride);
  for (size_t i = 0; i < 4096; ++i) {
    const unsigned char* s = &src[i * 4];
    const int f[4] = {t.master[t.blue[s[0]]], t.master[t.green[s[1]]], t.master[t.red[s[2]]], t.alpha[s[3]]};
    const int m = mask[(i / 64) * mask_stride + i % 64];
    const int e = (255 - m) * 257;
    for (int c = 0; c < 4; ++c) {
      ASSERT_EQ(plain[i * 4 + c], f[c]) << i;
      ASSERT_EQ(masked[i * 4 + c], f[c] + (((s[c] - f[c]) * e + 256) >> 16)) << i;
    }
  }
}

TEST(FilterPixels, SelectionEndsTakeTheResultOrKeepTheSource) {
  c_filter_tables t;
  random_tables(t, 9);
  const bytes src = random_bytes(16384, 4);
  bytes full(16384), none(16384), half(16384), plain(16384);
  filter_table_pixels(t, src.data(), plain.data(), nullptr, 0);
  filter_table_pixels(t, src.data(), full.data(), uniform_mask(255).data(), mask_stride);
  filter_table_pixels(t, src.data(), none.data(), uniform_mask(0).data(), mask_stride);
  filter_table_pixels(t, src.data(), half.data(), uniform_mask(128).data(), mask_stride);
  EXPECT_EQ(full, plain);
  EXPECT_EQ(none, src);
  for (size_t i = 0; i < 16384; ++i) {
    const int x = src[i], f = plain[i];
    ASSERT_EQ(half[i], f + (((x - f) * 32639 + 256) >> 16));
  }
}

TEST(FilterPixels, HsvFilterMapsThroughTheTablesAndNeverTouchesAlpha) {
  c_filter_tables t;
  random_tables(t, 11);
  const bytes src = random_bytes(16384, 6);
  const bytes mask = random_bytes(mask_stride * 64, 7);
  const bytes before = random_bytes(16384, 8);  // what the target held
  bytes plain = before, masked = before;
  filter_hsv_pixels(t, src.data(), plain.data(), nullptr, 0);
  filter_hsv_pixels(t, src.data(), masked.data(), mask.data(), mask_stride);
  for (size_t i = 0; i < 4096; ++i) {
    const unsigned char* s = &src[i * 4];
    const Hsv hsv = rgb_to_hsv(static_cast<uint32_t>(s[2] | s[1] << 8 | s[0] << 16));
    unsigned char rgb[3];
    hsv_to_rgb(rgb, t.hue[hsv.h], t.saturation[hsv.s], t.value[hsv.v]);
    const int f[3] = {rgb[2], rgb[1], rgb[0]};
    const int m = mask[(i / 64) * mask_stride + i % 64];
    const int e = (255 - m) * 257;
    for (int c = 0; c < 3; ++c) {
      ASSERT_EQ(plain[i * 4 + c], f[c]) << i;
      const int expected = m ? f[c] + (((s[c] - f[c]) * e + 256) >> 16) : before[i * 4 + c];
      ASSERT_EQ(masked[i * 4 + c], expected) << i;
    }
    ASSERT_EQ(plain[i * 4 + 3], before[i * 4 + 3]);
    ASSERT_EQ(masked[i * 4 + 3], before[i * 4 + 3]);
  }
}

// --- the filter on a picture's layer ---

namespace {

// A 4 x 3 tile picture whose layer has noise in six tiles and nothing in the others.
struct FilterOnLayer : pictest::fixture {
  void SetUp() override {
    make(200, 130);
    layer = add_layer("art");
    int seed = 1;
    for (auto [c, r] : {std::pair{0, 0}, {1, 0}, {3, 0}, {0, 1}, {2, 1}, {1, 2}}) {
      tile4* t = layer->GetImageTile(c, r);
      p.mgr.alloc(t);
      const bytes px = random_bytes(16384, static_cast<unsigned>(seed++));
      std::memcpy(t->data, px.data(), px.size());
    }
  }
  // Every tile's pixels as a read view shows them (empty for a tile without data).
  std::vector<bytes> pixels() const { return tiletest::layer_tile_pixels(layer, pic->tiles_x, pic->tiles_y); }
  // One preview pass on a clock that makes every row overrun the budget: the top row only.
  static void preview_top_row(Filter& f) {
    uint32_t now = 0;
    hook_scope<decltype(clock_hook)> ticking(clock_hook, [&] { return now += 10; });
    int budget = 5;
    bool done = true;
    f.PreviewStep(budget, done);
    EXPECT_FALSE(done);
    EXPECT_EQ(budget, 0);
  }
  // What the tables make of the given pixels, tile by tile.
  static std::vector<bytes> expected(const c_filter_tables& t, const std::vector<bytes>& from) {
    std::vector<bytes> out = from;
    for (size_t i = 0; i < from.size(); ++i)
      if (!from[i].empty()) filter_table_pixels(t, from[i].data(), out[i].data(), nullptr, 0);
    return out;
  }
  static void invert(Filter& f) {
    for (int i = 0; i < 256; ++i) f.red[i] = f.green[i] = f.blue[i] = static_cast<unsigned char>(255 - i);
  }

  Layer* layer = nullptr;
};

}  // namespace

TEST_F(FilterOnLayer, PreviewWorksWholeRowsInsideTheBudget) {
  const auto original = pixels();
  Filter f(layer);
  invert(f);
  preview_top_row(f);
  const auto after_one = pixels();
  const auto inverted = expected(f, original);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(after_one[i], i < 4 ? inverted[i] : original[i]) << i;
    EXPECT_EQ(f.tile_info->get(i % 4, i / 4).done, i < 4 ? 1 : 0);
  }
  int budget = 1000;
  bool done = true;
  f.PreviewStep(budget, done);
  EXPECT_TRUE(done);
  EXPECT_EQ(pixels(), inverted);
}

TEST_F(FilterOnLayer, TheShownTilesGoFirstAndTheRestEndsTheSame) {
  const auto original = pixels();
  Filter f(layer);
  invert(f);
  const auto inverted = expected(f, original);
  // Columns 1 and 2 of rows 1 and 2 (the rectangle reaches past the picture's last row): tiles
  // (2, 1) and (1, 2) hold pixels; the pass is told to go on with other tiles waiting.
  int budget = 1000;
  bool done = true;
  EXPECT_TRUE(f.PreviewFirst(1, 1, 2, 5, budget, done));
  EXPECT_FALSE(done);
  EXPECT_EQ(budget, 1000);
  const auto first = pixels();
  for (int i = 0; i < 12; ++i) {
    const int c = i % 4, r = i / 4;
    const bool shown = c >= 1 && c <= 2 && r >= 1;
    EXPECT_EQ(f.tile_info->get(c, r).done, shown ? 1 : 0) << i;
    EXPECT_EQ(first[i], shown ? inverted[i] : original[i]) << i;
  }
  // Nothing left there: the caller goes on with PreviewStep, which does the rest.
  done = true;
  EXPECT_FALSE(f.PreviewFirst(1, 1, 2, 2, budget, done));
  EXPECT_TRUE(done);
  EXPECT_TRUE(f.HasWork());
  f.PreviewStep(budget, done);
  EXPECT_TRUE(done);
  EXPECT_FALSE(f.HasWork());
  EXPECT_EQ(pixels(), inverted);
  // A rectangle over the whole picture leaves nothing waiting, so the pass may end.
  random_tables(f, 3);
  f.ResetTiles();
  EXPECT_TRUE(f.PreviewFirst(-1, -1, 9, 9, budget, done));
  EXPECT_TRUE(done);
  EXPECT_EQ(pixels(), expected(f, original));
}

TEST_F(FilterOnLayer, TheShownTilesKeepTheBudgetRule) {
  Filter f(layer);
  invert(f);
  // Every clock reading 10 ms on, budget 5: the first row of the rectangle, then the budget is
  // spent; the last row never stops early.
  uint32_t now = 0;
  hook_scope<decltype(clock_hook)> ticking(clock_hook, [&] { return now += 10; });
  int budget = 5;
  bool done = true;
  EXPECT_TRUE(f.PreviewFirst(0, 0, 3, 2, budget, done));
  EXPECT_FALSE(done);
  EXPECT_EQ(budget, 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(f.tile_info->get(i % 4, i / 4).done, i < 4 ? 1 : 0) << i;
  budget = 5;
  done = true;
  EXPECT_TRUE(f.PreviewFirst(0, 2, 3, 2, budget, done));
  EXPECT_EQ(budget, 5);
  EXPECT_FALSE(done);  // row 1 still waits
}

// The shown tiles filtered on the worker pool (eight processors) against PreviewStep on one
// processor, on a 1000 x 700 layer of random tiles with a row of packed ones (filtered on the
// calling thread): the same pixels, every tile done and every tile's picture counter raised once.
TEST(FilterOnPool, TheShownTilesOnThePoolEndAsPreviewStepAlone) {
  struct outcome {
    std::vector<bytes> pixels;
    std::vector<int> counters;
    int packed = 0;
  };
  auto run = [](int processors, bool shown_first) {
    hook_scope<hook<int()>> count(processor_count_hook, [processors] { return processors; });
    destroy_task_mgr();
    pictest::pools p;
    Pic pic(&p.mgr, 1000, 700);  // 16 x 11 tiles
    Layer* layer = pic.layers->new_layer(0);
    outcome out;
    for (int r = 0; r < pic.tiles_y; ++r)
      for (int c = 0; c < pic.tiles_x; ++c) {
        tile4* t = layer->GetImageTile(c, r);
        p.mgr.alloc(t);
        if (r == 4) {
          std::memset(t->data, 77, 16384);
          pack_tile(t);
          out.packed += t->mode == tile_mode_packed;
          continue;
        }
        const bytes px = random_bytes(16384, static_cast<unsigned>(100 + r * 16 + c));
        std::memcpy(t->data, px.data(), px.size());
      }
    std::vector<int> before;
    for (int r = 0; r < pic.tiles_y; ++r)
      for (int c = 0; c < pic.tiles_x; ++c) before.push_back(pic.GetTileStamp(c, r));
    {
      Filter f(layer);
      random_tables(f, 11);
      int budget = 100000;
      bool done = true;
      if (shown_first)
        EXPECT_TRUE(f.PreviewFirst(0, 0, 99, 99, budget, done));
      else
        f.PreviewStep(budget, done);
      EXPECT_TRUE(done);
      EXPECT_FALSE(f.HasWork());
      out.pixels = tiletest::layer_tile_pixels(layer, pic.tiles_x, pic.tiles_y);
      for (int r = 0; r < pic.tiles_y; ++r)
        for (int c = 0; c < pic.tiles_x; ++c)
          out.counters.push_back(pic.GetTileStamp(c, r) - before[static_cast<size_t>(r * pic.tiles_x + c)]);
    }
    destroy_task_mgr();
    return out;
  };
  const outcome alone = run(1, false), pooled = run(8, true);
  EXPECT_EQ(alone.packed, 16);
  EXPECT_TRUE(alone.pixels == pooled.pixels);
  EXPECT_EQ(pooled.counters, std::vector<int>(16 * 11, 1));
  EXPECT_EQ(alone.counters, pooled.counters);
}

TEST_F(FilterOnLayer, NewTablesAreAppliedToTheUntouchedCopy) {
  const auto original = pixels();
  Filter f(layer);
  invert(f);
  int budget = 1000;
  bool done = true;
  f.PreviewStep(budget, done);
  random_tables(f, 21);
  f.ResetTiles();
  EXPECT_EQ(f.tile_info->get(0, 0).changed, 1);
  f.PreviewStep(budget, done);
  EXPECT_EQ(pixels(), expected(f, original));
}

TEST_F(FilterOnLayer, RevertPutsBackExactlyTheChangedTiles) {
  const auto original = pixels();
  Filter f(layer);
  invert(f);
  preview_top_row(f);
  // A tile the filter never touched keeps what was painted there meanwhile.
  std::memset(layer->GetImageTile(0, 1)->data, 7, 100);
  auto painted = original;
  std::memset(painted[4].data(), 7, 100);
  f.Revert();
  EXPECT_EQ(pixels(), painted);
}

TEST_F(FilterOnLayer, CommitIsOneRecordThatUndoAndRedoApply) {
  for (bool hsv : {false, true}) {
    SCOPED_TRACE(hsv);
    const auto original = pixels();
    std::unique_ptr<Filter> f = hsv ? std::make_unique<c_filter_hsv>(layer) : std::make_unique<Filter>(layer);
    random_tables(*f, 5);
    int budget = 1000;
    bool done = true;
    f->PreviewStep(budget, done);
    f->Commit();
    const auto filtered = pixels();
    EXPECT_NE(filtered, original);
    if (hsv) {
      for (size_t i = 0; i < filtered.size(); ++i)
        for (size_t k = 3; k < filtered[i].size(); k += 4) ASSERT_EQ(filtered[i][k], original[i][k]);
    }
    auto* record = dynamic_cast<UndoPaintData*>(pic->undo_stack.back());
    ASSERT_NE(record, nullptr);
    int saved = 0;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) saved += record->HasImageTile(c, r) ? 1 : 0;
    EXPECT_EQ(saved, 6);
    f.reset();
    EXPECT_EQ(pic->Undo(), 5);
    EXPECT_EQ(pixels(), original);
    EXPECT_EQ(pic->Redo(), 5);
    EXPECT_EQ(pixels(), filtered);
    EXPECT_EQ(pic->Undo(), 5);
  }
}

TEST_F(FilterOnLayer, UnpreviewedTilesAreFilteredByCommit) {
  const auto original = pixels();
  Filter f(layer);
  invert(f);
  f.Commit();
  EXPECT_EQ(pixels(), expected(f, original));
}

TEST_F(FilterOnLayer, ASelectionLimitsTheFilterToItsTiles) {
  const auto original = pixels();
  pic->has_selection = 1;
  c_bitmap_shift<unsigned char>& mask = *pic->work->selection;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) mask.row(y)[x] = static_cast<unsigned char>(x < 32 ? 255 : 128);
  Filter f(layer);
  invert(f);
  int budget = 1000;
  bool done = true;
  f.PreviewStep(budget, done);
  const auto out = pixels();
  for (int i = 1; i < 12; ++i) EXPECT_EQ(out[i], original[i]) << i;  // empty blocks of the selection
  for (size_t k = 0; k < 16384; ++k) {
    const int x = original[0][k], px = static_cast<int>(k / 4) % 64;
    const int fx = k % 4 == 3 ? x : 255 - x;
    ASSERT_EQ(out[0][k], px < 32 ? fx : fx + (((x - fx) * 32639 + 256) >> 16)) << k;
  }
}

TEST_F(FilterOnLayer, AnEmptyLayerCommitsAnEmptyRecord) {
  Layer* empty = add_layer("empty");
  const int before = pic->undo_stack.size();
  Filter f(empty);
  invert(f);
  f.Commit();
  EXPECT_EQ(pic->undo_stack.size(), before + 1);
  EXPECT_EQ(pic->undo_stack.back()->kind, 5);
}

TEST(FilterPixels, FastHsvMatchesTheColourHelpersForEveryColour) {
  for (uint32_t c = 0; c < (1u << 24); ++c) {
    const Hsv a = rgb_to_hsv(c), b = filter_rgb_to_hsv(c & 0xff, (c >> 8) & 0xff, c >> 16);
    if (a.h != b.h || a.s != b.s || a.v != b.v) FAIL() << std::hex << c;
  }
}

TEST_F(FilterOnLayer, ACommitThatRunsOutOfMemoryKeepsTheOriginals) {
  // A packed tile must be unpacked before the filter can write it: that allocation fails.
  tile4* packed = layer->GetImageTile(2, 2);
  tiletest::set_raw(*packed, p.mgr, tiletest::line_art_pixels());
  pack_tile(packed);
  ASSERT_EQ(packed->mode, tile_mode_packed);
  const auto original = pixels();
  const int records = pic->undo_stack.size();
  Filter f(layer);
  invert(f);
  {
    hook_scope<decltype(alloc_fault)> no_memory(alloc_fault, [](size_t n) { return n == 16384; });
    EXPECT_THROW(f.Commit(), qv_bad_alloc);
  }
  EXPECT_EQ(pic->undo_stack.size(), records);
  f.Revert();
  EXPECT_EQ(pixels(), original);
}

namespace {

// Runs body at the plain level first, then at every vector level the processor has: AVX2 and,
// where there is more, the widest (AVX-512's permutes for the HSV tables).
template <typename F>
void at_every_level(F&& body) {
  const int saved = g_blend_kernel_level, widest = blend_simd::best_kernel_level();
  for (int level : {0, 2, widest}) {
    if (level > widest) continue;
    g_blend_kernel_level = level;
    body(level);
    if (level == widest) break;
  }
  g_blend_kernel_level = saved;
}

// Tables that reach every branch of the conversion back: hues outside 0..359 (black), zero
// saturations (grey), and the ends of each range.
c_filter_tables edge_tables(unsigned seed) {
  c_filter_tables t;
  random_tables(t, seed);
  std::mt19937 rng(seed);
  for (int i = 0; i < 360; ++i) {
    switch (rng() % 6) {
      case 0: t.hue[i] = -1 - static_cast<int32_t>(rng() % 1000); break;
      case 1: t.hue[i] = 360 + static_cast<int32_t>(rng() % 1000); break;
      case 2: t.hue[i] = static_cast<int32_t>(rng() % 2 ? 0 : 359); break;
      default: break;
    }
  }
  for (int i = 0; i < 256; i += 7) t.saturation[i] = 0;
  for (int i = 3; i < 256; i += 11) t.saturation[i] = 255;
  for (int i = 5; i < 256; i += 13) t.value[i] = static_cast<unsigned char>(i % 2 ? 255 : 0);
  return t;
}

}  // namespace

// The vector form of the HSV filter against its plain statements on all 2^24 colours, each block
// of 4096 colours under one of three settings in turn: tables that keep hue, saturation and
// value, a hue shift with values inverted, and tables that reach every branch.
TEST(FilterPixels, VectorHsvMatchesThePlainFormForEveryColour) {
  c_filter_tables shift;
  for (int i = 0; i < 360; ++i) shift.hue[i] = (i + 47) % 360;
  for (int i = 0; i < 256; ++i) shift.value[i] = static_cast<unsigned char>(255 - i);
  const c_filter_tables settings[] = {c_filter_tables(), shift, edge_tables(21)};
  bytes src(16384), plain(16384), wide(16384);
  for (uint32_t first = 0; first < (1u << 24); first += 4096) {
    const c_filter_tables& t = settings[first / 4096 % 3];
    for (uint32_t i = 0; i < 4096; ++i) {
      const uint32_t c = first + i;
      src[i * 4] = static_cast<unsigned char>(c), src[i * 4 + 1] = static_cast<unsigned char>(c >> 8);
      src[i * 4 + 2] = static_cast<unsigned char>(c >> 16), src[i * 4 + 3] = static_cast<unsigned char>(i * 7);
    }
    at_every_level([&](int level) {
      bytes& out = level ? wide : plain;
      std::memset(out.data(), 0x5A, out.size());
      filter_hsv_pixels(t, src.data(), out.data(), nullptr, 0);
      if (level && plain != wide) ADD_FAILURE() << "level " << level << ", colours from " << std::hex << first;
    });
    if (HasFailure()) return;
  }
}

// With a selection: random colours, masks and tables; unselected pixels and every alpha stay as
// the target held them.
TEST(FilterPixels, VectorHsvMatchesThePlainFormUnderASelection) {
  for (unsigned seed = 0; seed < 64; ++seed) {
    const c_filter_tables t = edge_tables(seed);
    const bytes src = random_bytes(16384, seed + 100);
    bytes mask = random_bytes(mask_stride * 64, seed + 200);
    for (size_t i = 0; i < mask.size(); ++i)
      if (mask[i] % 3 == 0) mask[i] = seed % 2 ? 0 : 255;  // runs of unselected or full pixels
    const bytes before = random_bytes(16384, seed + 300);
    bytes plain = before;
    at_every_level([&](int level) {
      bytes wide = before;
      filter_hsv_pixels(t, src.data(), level ? wide.data() : plain.data(), mask.data(), mask_stride);
      if (level) {
        EXPECT_EQ(plain, wide) << "level " << level << ", seed " << seed;
      }
    });
  }
}
