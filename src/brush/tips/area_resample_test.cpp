// The line-by-line area resampling (each vector level) against the plain statements (level 0):
// random sources (whole 16-bit words too, so that the 32-bit sums wrap), every kind of reduction
// from 1:1 to thin slivers, offsets from 0 to a whole cell. The tips must be the same element for
// element.

#include "brush/tips/area_resample.h"

#include <gtest/gtest.h>

#include "brush/kernels/dab_simd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using paint::BrushBitmap;
using paint::resample_job;

constexpr int side = 302;

struct buffers {
  explicit buffers(int n) : acc_h(static_cast<unsigned>(n), n), acc_v(static_cast<unsigned>(n), n) {}
  paint::c_bitmap<unsigned int> acc_h, acc_v;
};

// Accumulators for the job: the full side, or for a small job just what the plain statements use
// (the source's side + 1 and len + 1), so that thousands of small jobs run quickly.
int side_for(const resample_job& job) {
  const int n = std::max(job.from->size, job.len) + 1;
  return n <= 16 ? n : side;
}

std::unique_ptr<BrushBitmap> random_tip(std::mt19937& rng, int n, bool whole_words) {
  auto t = std::make_unique<BrushBitmap>(n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      t->at(x, y) = static_cast<uint16_t>(whole_words ? rng() : rng() % 256);
  return t;
}

// Into a tip allocated for at least capacity elements a side (the factory's scratch tip is large,
// a tip made for one size is just that).
std::unique_ptr<BrushBitmap> resampled(const resample_job& job, int level, int capacity = 0) {
  const int n = side_for(job);
  buffers b(n);
  // Leftovers of an earlier tip in the buffers must not show.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) b.acc_h.at(x, y) = b.acc_v.at(x, y) = 0x9E3779B9u * static_cast<unsigned>(x + y);
  auto out = std::make_unique<BrushBitmap>(std::max(job.len, capacity));
  out->size = job.len;
  const int saved = g_dab_kernel_level;
  g_dab_kernel_level = level;
  paint::area_resample(job, b.acc_h, b.acc_v, *out);
  g_dab_kernel_level = saved;
  return out;
}

std::vector<int> vector_levels() {
  std::vector<int> levels;
  for (int level = 1; level <= paint::dab_simd::best_dab_kernel_level(); ++level) levels.push_back(level);
  return levels;
}

// Every vector level gives the plain statements' tip for the job; in a larger tip, the columns
// past the tip's size (its frame first) still read 0.
void expect_levels_agree(const resample_job& job, int capacity = 0) {
  const auto want = resampled(job, 0);
  for (int level : vector_levels()) {
    const auto got = resampled(job, level, capacity);
    for (int y = 0; y < job.len; ++y) {
      for (int x = 0; x < job.len; ++x)
        ASSERT_EQ(got->at(x, y), want->at(x, y)) << "level " << level << " source " << job.from->size << " h "
                                                 << job.h << " start " << job.x_start << ", " << job.y_start
                                                 << " at " << x << ", " << y;
      for (int x = job.len; x < capacity; ++x) ASSERT_EQ(got->at(x, y), 0) << "level " << level << " at " << x;
    }
  }
}

TEST(AreaResample, LinesAgreeWithThePlainStatements) {
  std::mt19937 rng(3);
  for (int round = 0; round < 400; ++round) {
    const int s = 1 + static_cast<int>(rng() % 250);
    const auto from = random_tip(rng, s, round % 3 == 0);
    // The factory's requests: a size up to the source's (h up to 256) and fractions 0 .. 1.
    const double size = round % 7 == 0 ? s : s * (rng() % 10001) / 10000.0;
    const double fx = round % 11 == 0 ? 1.0 : (rng() % 1000) / 1000.0, fy = (rng() % 1001) / 1000.0;
    resample_job job{from.get(), static_cast<uint32_t>(size * 256 / s), static_cast<uint32_t>(fx * 256),
                     static_cast<uint32_t>(fy * 256), static_cast<int>(std::ceil(size + std::max(fx, fy)))};
    ASSERT_NO_FATAL_FAILURE(expect_levels_agree(job));
  }
}

// Sources under 8 elements (the tips of the smallest brushes) take a small form (in 256-bit
// registers where there are): every size, offset and word value of them, into a tip of just the
// size and into a larger one (whose rows are written 8 elements at a time).
TEST(AreaResample, SmallSourcesAgreeWithThePlainStatements) {
  std::mt19937 rng(9);
  for (int round = 0; round < 1000; ++round) {
    const int s = 1 + static_cast<int>(rng() % 9);
    const auto from = random_tip(rng, s, round % 2 == 0);
    const double size = round % 5 == 0 ? s : s * (rng() % 10001) / 10000.0;
    const double fx = round % 7 == 0 ? 1.0 : (rng() % 1001) / 1000.0, fy = round % 13 == 0 ? 1.0 : (rng() % 1001) / 1000.0;
    resample_job job{from.get(), static_cast<uint32_t>(size * 256 / s), static_cast<uint32_t>(fx * 256),
                     static_cast<uint32_t>(fy * 256), static_cast<int>(std::ceil(size + std::max(fx, fy)))};
    ASSERT_NO_FATAL_FAILURE(expect_levels_agree(job));
    ASSERT_NO_FATAL_FAILURE(expect_levels_agree(job, 40));
  }
}

// Sources and tips of up to 16 elements a side (the dabs of about 13 pixels and less) take a
// form in 512-bit registers where there are: every source side, reductions from 1:1 down to thin
// slivers (below a quarter, more source columns start in one output column than it gathers, and
// another form takes the job), offsets up to a whole cell, word values that wrap.
TEST(AreaResample, SourcesUpTo16AgreeWithThePlainStatements) {
  std::mt19937 rng(21);
  for (int round = 0; round < 3000; ++round) {
    const int s = 1 + static_cast<int>(rng() % 16);
    const auto from = random_tip(rng, s, round % 3 == 0);
    const double size = round % 9 == 0 ? s : s * (rng() % 10001) / 10000.0;
    const double fx = round % 7 == 0 ? 1.0 : (rng() % 1001) / 1000.0, fy = round % 11 == 0 ? 1.0 : (rng() % 1001) / 1000.0;
    resample_job job{from.get(), static_cast<uint32_t>(size * 256 / s), static_cast<uint32_t>(fx * 256),
                     static_cast<uint32_t>(fy * 256), static_cast<int>(std::ceil(size + std::max(fx, fy)))};
    ASSERT_NO_FATAL_FAILURE(expect_levels_agree(job));
    ASSERT_NO_FATAL_FAILURE(expect_levels_agree(job, 40));
  }
}

// The small reduction in two halves: the source rows across for one x_start, then down for many
// y_start (and tip sides) from the same rows, each tip the plain statements' one, in a tip with
// more room whose columns past its side stay as they were. Where the halves refuse a job (a width
// under a quarter, an element past the last cell, a side past 16), nothing is written.
TEST(AreaResample, AcrossThenDownAgreesWithThePlainStatements) {
  if (paint::dab_simd::best_dab_kernel_level() < 3) GTEST_SKIP() << "no AVX-512 on this processor";
  std::mt19937 rng(33);
  int made = 0, refused = 0;
  for (int round = 0; round < 1500; ++round) {
    const int s = 1 + static_cast<int>(rng() % 16);
    const auto from = random_tip(rng, s, round % 3 == 0);
    const double size = round % 9 == 0 ? s : s * (rng() % 10001) / 10000.0;
    const double fx = round % 7 == 0 ? 1.0 : (rng() % 1001) / 1000.0;
    const uint32_t h = static_cast<uint32_t>(size * 256 / s), x_start = static_cast<uint32_t>(fx * 256);
    paint::across_rows across;
    const paint::across_rows untouched = across;
    if (!paint::resample_across(resample_job{from.get(), h, x_start, 0, 1}, across)) {
      ++refused;
      ASSERT_EQ(std::memcmp(&across, &untouched, sizeof across), 0) << "source " << s << " h " << h;
      continue;
    }
    for (int tip = 0; tip < 6; ++tip) {
      const double fy = tip == 0 ? 1.0 : (rng() % 1001) / 1000.0;
      // The side the factory gives, or one more or less now and then.
      const int len = static_cast<int>(std::ceil(size + std::max(fx, fy))) + (tip == 5 ? -1 : tip == 4 ? 1 : 0);
      if (len < 1) continue;
      const resample_job job{from.get(), h, x_start, static_cast<uint32_t>(fy * 256), len};
      BrushBitmap got(20);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) got.at(x, y) = 0xABCD;
      if (!paint::resample_down(job, across, got)) {
        ++refused;
        for (int y = 0; y < 20; ++y)
          for (int x = 0; x < 20; ++x) ASSERT_EQ(got.at(x, y), 0xABCD);
        continue;
      }
      ++made;
      const auto want = resampled(job, 0);
      // Each form by itself, and the tip times an opacity (the low 16 bits of the product).
      const uint32_t scale = tip % 2 == 0 ? 1 : rng() % 3 == 0 ? 256 : rng() % 65536;
      BrushBitmap streamed(20), scaled(20);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) streamed.at(x, y) = scaled.at(x, y) = 0xABCD;
      ASSERT_TRUE(paint::resample_down(job, across, streamed, 1, paint::down_form::streamed));
      ASSERT_TRUE(paint::resample_down(job, across, scaled, scale));
      for (int y = 0; y < job.len; ++y) {
        for (int x = 0; x < job.len; ++x) {
          ASSERT_EQ(got.at(x, y), want->at(x, y)) << "source " << s << " h " << h << " start " << job.x_start << ", "
                                                  << job.y_start << " side " << len << " at " << x << ", " << y;
          ASSERT_EQ(streamed.at(x, y), want->at(x, y)) << "streamed, source " << s << " h " << h << " at " << x << ", " << y;
          ASSERT_EQ(scaled.at(x, y), static_cast<uint16_t>(want->at(x, y) * scale))
              << "times " << scale << ", source " << s << " h " << h << " at " << x << ", " << y;
        }
        for (int x = job.len; x < 20; ++x) {
          ASSERT_EQ(got.at(x, y), 0xABCD) << "past the side at " << x;
          ASSERT_EQ(streamed.at(x, y), 0xABCD) << "past the side at " << x;
          ASSERT_EQ(scaled.at(x, y), 0xABCD) << "past the side at " << x;
        }
      }
    }
  }
  // Both kinds of job came up.
  EXPECT_GT(made, 3000);
  EXPECT_GT(refused, 100);
}

// The rows down by output row against the streamed form, everywhere the rows across allow: every
// source side 1 .. 16, every width h from 1 to 256, every y_start 0 .. 256, the least tip side
// the job fits and 16, random opacities, elements up to 255 (rows across kept as words) and word
// values that wrap; by the request (worked out on the spot) and from the weights kept for the
// y_start. Each tip is the same element for element, and nothing past its side is written.
TEST(AreaResample, DownByOutputRowIsTheStreamedDown) {
  if (paint::dab_simd::best_dab_kernel_level() < 3) GTEST_SKIP() << "no AVX-512 on this processor";
  std::mt19937 rng(34);
  int by_rows = 0, refused = 0, narrow = 0, wide = 0;
  constexpr int room = 18;
  auto fill = [](BrushBitmap& b) { std::fill_n(b.buffer, (room + 2) * (room + 2), uint16_t{0xABCD}); };
  BrushBitmap streamed(room), asked(room), kept(room);
  for (int s = 1; s <= 16; ++s) {
    const auto from = random_tip(rng, s, s % 2 == 0);
    for (uint32_t h = 1; h <= 256; ++h) {
      const uint32_t x_start = rng() % 257;
      paint::across_rows across;
      if (!paint::resample_across(resample_job{from.get(), h, x_start, 0, 16}, across)) continue;
      ++(across.narrow ? narrow : wide);
      for (uint32_t y_start = 0; y_start <= 256; ++y_start) {
        const uint32_t reach = std::max(x_start, y_start) + h * static_cast<uint32_t>(s);
        const int least = static_cast<int>((reach + 255) / 256);
        if (least > 16) continue;
        const int len = y_start % 2 == 0 ? std::max(least, 1) : 16;
        const uint32_t scale = y_start % 3 == 0 ? 1 : y_start % 3 == 1 ? 256 : rng() % 65536;
        const resample_job job{from.get(), h, x_start, y_start, len};
        fill(streamed);
        fill(asked);
        fill(kept);
        ASSERT_TRUE(paint::resample_down(job, across, streamed, scale, paint::down_form::streamed));
        ASSERT_TRUE(paint::resample_down(job, across, asked, scale));
        paint::down_rows plan;
        if (paint::resample_down_rows(job, plan)) {
          ++by_rows;
          ASSERT_TRUE(paint::resample_down(job, across, plan, kept, scale));
        } else {
          ++refused;
          ASSERT_TRUE(paint::resample_down(job, across, kept, scale, paint::down_form::streamed));
        }
        // The whole buffers, frame included: the same elements, and nothing else written.
        const size_t bytes = sizeof(uint16_t) * static_cast<size_t>((room + 2) * (room + 2));
        if (std::memcmp(asked.buffer, streamed.buffer, bytes) == 0 && std::memcmp(kept.buffer, streamed.buffer, bytes) == 0)
          continue;
        for (int y = 0; y < room; ++y)
          for (int x = 0; x < room; ++x) {
            ASSERT_EQ(asked.at(x, y), streamed.at(x, y)) << "source " << s << " h " << h << " start " << x_start
                                                         << ", " << y_start << " side " << len << " at " << x << ", " << y;
            ASSERT_EQ(kept.at(x, y), streamed.at(x, y)) << "kept, source " << s << " h " << h << " start " << x_start
                                                        << ", " << y_start << " side " << len << " at " << x << ", " << y;
          }
        FAIL() << "the frames differ";
      }
    }
  }
  EXPECT_GT(by_rows, 100000);
  EXPECT_GT(refused, 1000);  // widths under a third take the streamed form
  // Rows across kept as words (elements up to 255) and as 32-bit sums (whole words).
  EXPECT_GT(narrow, 1000);
  EXPECT_GT(wide, 1000);
}

// Enlargements keep the plain statements at every level.
TEST(AreaResample, EnlargementsTakeThePlainStatements) {
  std::mt19937 rng(5);
  const auto from = random_tip(rng, 20, false);
  const resample_job job{from.get(), 256 * 3 + 17, 40, 200, 63};
  const auto want = resampled(job, 0);
  for (int level : vector_levels()) {
    const auto got = resampled(job, level);
    for (int y = 0; y < job.len; ++y)
      for (int x = 0; x < job.len; ++x) ASSERT_EQ(got->at(x, y), want->at(x, y));
  }
}

}  // namespace
