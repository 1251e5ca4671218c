// The vector forms of the dab kernels against their plain statements: random spans of every
// length around the register widths, random work pixels and paint over the whole 16-bit range
// (words a brush never makes included), coverage from none through the thresholds to the top.
// Every byte of every pixel, inside the span and around it, must come out the same.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "brush/dab/dab_forms.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/dab_simd.h"
#include "brush/kernels/kernels_avx512.h"
#include "brush/kernels/stroke_tags.h"

namespace {

using paint::c_span;
using paint::paper_pixel;

// The vector levels this processor runs, above the plain level 0.
std::vector<int> vector_levels() {
  std::vector<int> levels;
  for (int level = 1; level <= paint::dab_simd::best_dab_kernel_level(); ++level) levels.push_back(level);
  return levels;
}

struct level_scope {
  explicit level_scope(int level) : saved(g_dab_kernel_level) { g_dab_kernel_level = level; }
  ~level_scope() { g_dab_kernel_level = saved; }
  int saved;
};

uint16_t random_coverage(std::mt19937& rng) {
  switch (rng() % 8) {
    case 0: return 0;
    case 1: return static_cast<uint16_t>(rng() % 300);  // around the k8 threshold of 255
    case 2: return 65280;
    case 3: return static_cast<uint16_t>(65280 + rng() % 256);
    default: return static_cast<uint16_t>(rng());
  }
}

uint16_t random_word(std::mt19937& rng) {
  switch (rng() % 6) {
    case 0: return 0;
    case 1: return 65535;
    case 2: return static_cast<uint16_t>((rng() % 256) << 8);  // what brushes paint
    default: return static_cast<uint16_t>(rng());
  }
}

// An alpha as inside and ahead of a stroke: empty, or above 65280 (all but opaque), now and then
// one just outside those (1, 65280), so that some groups mix them.
uint16_t settled_alpha(std::mt19937& rng) {
  switch (rng() % 64) {
    case 0: return 1;
    case 1: return 65280;
    default: return rng() % 3 == 0 ? 0 : static_cast<uint16_t>(65535 - rng() % (rng() % 2 ? 255 : 4));
  }
}

// One random span with a guard of untouched pixels on both sides (their alphas random, or as in a
// stroke), run at one level.
struct span_case {
  static constexpr int guard = 3;
  std::vector<paper_pixel> pixels;
  std::vector<uint16_t> coverage, source;
  int count, stride;

  span_case(std::mt19937& rng, int count_, int stride_, bool settled = false) : count(count_), stride(stride_) {
    pixels.resize(static_cast<size_t>(count + 2 * guard));
    for (paper_pixel& p : pixels)
      p = {settled ? settled_alpha(rng) : random_word(rng), random_word(rng), random_word(rng), random_word(rng),
           static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
           static_cast<uint8_t>(rng())};
    coverage.resize(static_cast<size_t>(count + 1));
    for (uint16_t& c : coverage) c = random_coverage(rng);
    // A run of zero coverage now and then, so whole vector groups are skipped.
    if (count > 16 && rng() % 3 == 0) std::fill(coverage.begin() + 3, coverage.begin() + 14, uint16_t{0});
    source.resize(static_cast<size_t>(4 * (count + 1)));
    for (uint16_t& s : source) s = random_word(rng);
  }

  std::vector<paper_pixel> run(paint::span_kernel kernel, int level) const {
    std::vector<paper_pixel> out = pixels;
    std::vector<uint16_t> src = source;
    c_span span;
    span.coverage = coverage.data();
    span.dest = out.data() + guard;
    span.count = count;
    span.source = src.data();
    span.source_stride = stride;
    span.blue = src[0];
    span.green = src[1];
    span.red = src[2];
    const level_scope scope(level);
    kernel(&span);
    return out;
  }
};

struct kernel_case {
  const char* name;
  paint::span_kernel kernel;
};

const kernel_case paint_over_kernels[] = {
    {"normal", paint::kernel_normal},
};

TEST(DabKernelsSimd, VectorFormsAgreeWithThePlainStatements) {
  std::mt19937 rng(20240519);
  for (const kernel_case& k : paint_over_kernels)
    for (int round = 0; round < 6000; ++round) {
      // Every third span over the alphas of a stroke.
      const int count = round < 80 ? round : static_cast<int>(rng() % 300);
      const int stride = (round & 1) ? 4 : 0;
      const span_case c(rng, count, stride, round % 3 == 2);
      const std::vector<paper_pixel> want = c.run(k.kernel, 0);
      for (int level : vector_levels()) {
        const std::vector<paper_pixel> got = c.run(k.kernel, level);
        for (size_t i = 0; i < want.size(); ++i)
          ASSERT_EQ(std::memcmp(&want[i], &got[i], sizeof(paper_pixel)), 0)
              << k.name << " level " << level << " round " << round << " pixel " << i << " of " << want.size()
              << ": alpha " << want[i].a << "/" << got[i].a << " blue " << want[i].b << "/" << got[i].b;
      }
    }
}

// Every pair of 8-bit coverage and alpha steps over one pixel, through a whole vector group.
TEST(DabKernelsSimd, EveryCoverageAndAlphaStepAgrees) {
  for (const kernel_case& k : paint_over_kernels)
    for (int stride : {0, 4})
      for (uint32_t a = 0; a < 65536; a += 255) {
        std::vector<paper_pixel> pixels(264);
        std::vector<uint16_t> coverage(264), source(4 * 264);
        for (uint32_t i = 0; i < 264; ++i) {
          pixels[i] = {static_cast<uint16_t>(a), static_cast<uint16_t>(i * 251), static_cast<uint16_t>(65535 - i * 97),
                       static_cast<uint16_t>(i << 8), 0, 0, 0, 0};
          coverage[i] = static_cast<uint16_t>(std::min<uint32_t>(65535, i * 255 - (i & 1)));
          for (uint32_t w = 0; w < 4; ++w) source[4 * i + w] = static_cast<uint16_t>((i * 37 + w * 101) << 8);
        }
        std::vector<paper_pixel> want;
        for (int level = 0; level <= vector_levels().back(); ++level) {
          std::vector<paper_pixel> out = pixels;
          c_span span;
          span.coverage = coverage.data();
          span.dest = out.data();
          span.count = 264;
          span.source = source.data();
          span.source_stride = stride;
          const level_scope scope(level);
          k.kernel(&span);
          if (level == 0) {
            want = out;
            continue;
          }
          for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(std::memcmp(&want[i], &out[i], sizeof(paper_pixel)), 0)
                << k.name << " level " << level << " alpha " << a << " coverage " << coverage[i];
        }
      }
}

// Every pair of 8-bit alpha and coverage steps again, with the pixel's colour and the paint at the
// ends of their range, where a quotient's estimate lies nearest a whole number: the quotients of
// small divisors (faint alpha under faint coverage) and of k 256 (whose terms wrap) included.
TEST(DabKernelsSimd, EveryStepAgreesWithColoursAtTheEnds) {
  const int top = vector_levels().empty() ? 0 : vector_levels().back();
  for (uint16_t paint : {0, 1, 65535})
    for (uint16_t colour : {0, 1, 32768, 65534, 65535})
      for (uint32_t a = 0; a < 65536 + 255; a += 255) {
        std::vector<paper_pixel> pixels(264);
        std::vector<uint16_t> coverage(264);
        const uint16_t source[4] = {paint, paint, paint, 0};
        for (uint32_t i = 0; i < 264; ++i) {
          pixels[i] = {static_cast<uint16_t>(std::min<uint32_t>(a, 65535)), colour, colour, colour, 0, 0, 0, 0};
          coverage[i] = static_cast<uint16_t>(std::min<uint32_t>(65535, i * 255 - (i & 1)));
        }
        std::vector<paper_pixel> want;
        for (int level = 0; level <= top; ++level) {
          std::vector<paper_pixel> out = pixels;
          std::vector<uint16_t> src(source, source + 4);
          c_span span;
          span.coverage = coverage.data();
          span.dest = out.data();
          span.count = 264;
          span.source = src.data();
          span.source_stride = 0;
          const level_scope scope(level);
          paint::kernel_normal(&span);
          if (level == 0) {
            want = out;
            continue;
          }
          for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(std::memcmp(&want[i], &out[i], sizeof(paper_pixel)), 0)
                << "level " << level << " alpha " << a << " coverage " << coverage[i] << " colour " << colour
                << " paint " << paint << ": blue " << want[i].b << "/" << out[i].b;
        }
      }
}

// The serial stamp looks at four (or sixteen) coverage words at once: groups with no coverage,
// with all covered, and with a gap anywhere (including words whose low or high byte alone is set).
TEST(DabKernelsSimd, SerialStampByGroups) {
  const paint::stroke_tag_state kept = paint::g_stroke_tags;
  paint::g_stroke_tags.serial = 77;
  const uint16_t coverage[] = {0, 0, 0, 0, 1, 0x8000, 0x0100, 65535, 0, 7, 0, 0x8001, 0x0100, 0, 0, 1, 256};
  const uint8_t want[] = {5, 5, 5, 5, 77, 77, 77, 77, 5, 77, 5, 77, 77, 5, 5, 77, 77, 5};
  for (int level = 0; level <= vector_levels().back(); ++level) {
    std::vector<paper_pixel> row(18, paper_pixel{1, 2, 3, 4, 6, 6, 5, 6});  // one pixel past the span
    c_span span;
    span.coverage = coverage;
    span.dest = row.data();
    span.count = 17;
    const level_scope scope(level);
    paint::kernel_serial_stamp(&span);
    for (size_t i = 0; i < row.size(); ++i) {
      EXPECT_EQ(row[i].tag, want[i]) << "level " << level << " pixel " << i;
      EXPECT_EQ(row[i].a + row[i].acc0 + row[i].spare, 1 + 6 + 6) << "level " << level << " pixel " << i;
    }
  }
  paint::g_stroke_tags = kept;
}

// The normal kernel with the stamp in the same pass against the two plain kernels one after the
// other: random spans, both paint strides, coverage below the normal kernel's threshold included
// (stamped but not painted).
TEST(DabKernelsSimd, NormalWithStampAgreesWithNormalThenStamp) {
  const paint::stroke_tag_state kept = paint::g_stroke_tags;
  paint::g_stroke_tags.serial = 93;
  std::mt19937 rng(12);
  auto normal_then_stamp = [](c_span* span) {
    paint::kernel_normal(span);
    paint::kernel_serial_stamp(span);
  };
  for (int round = 0; round < 3000; ++round) {
    const span_case c(rng, round < 80 ? round : static_cast<int>(rng() % 300), (round & 1) ? 4 : 0);
    const std::vector<paper_pixel> want = c.run(normal_then_stamp, 0);
    for (int level = 0; level <= paint::dab_simd::best_dab_kernel_level(); ++level) {
      const std::vector<paper_pixel> got = c.run(paint::kernel_normal_stamped, level);
      for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(std::memcmp(&want[i], &got[i], sizeof(paper_pixel)), 0)
            << "level " << level << " round " << round << " pixel " << i << " of " << want.size() << ": tag "
            << int{want[i].tag} << "/" << int{got[i].tag} << " alpha " << want[i].a << "/" << got[i].a;
    }
  }
  paint::g_stroke_tags = kept;
}

// The stamp inside the colour stores against the stamp by stores of its own after them, on random
// spans in one colour and in carried paint, and on random dabs of rows in one colour.
TEST(DabKernelsSimd, StampInTheColourStoresAgreesWithItsOwnStores) {
  if (paint::dab_simd::best_dab_kernel_level() < 3) GTEST_SKIP() << "no AVX-512 on this processor";
  const paint::stroke_tag_state kept = paint::g_stroke_tags;
  const paint::dab_forms forms = paint::g_dab_forms;
  paint::g_stroke_tags.serial = 171;
  std::mt19937 rng(29);
  auto in_form = [&](bool merged, auto&& run) {
    paint::g_dab_forms.stamp_in_stores = merged;
    auto out = run();
    paint::g_dab_forms = forms;
    return out;
  };
  for (int round = 0; round < 2000; ++round) {
    const span_case c(rng, round < 60 ? round : static_cast<int>(rng() % 200), (round & 1) ? 4 : 0);
    auto run = [&] { return c.run(paint::kernel_normal_stamped, 3); };
    const std::vector<paper_pixel> want = in_form(false, run), got = in_form(true, run);
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(std::memcmp(&want[i], &got[i], sizeof(paper_pixel)), 0)
          << "round " << round << " pixel " << i << " of " << want.size() << ": tag " << int{want[i].tag} << "/"
          << int{got[i].tag};
  }
  for (int round = 0; round < 300; ++round) {
    // A dab of n x n over rows of width + 2 pixels: a pixel on either side of every row stays.
    const int n = 1 + static_cast<int>(rng() % 40), width = n + 2;
    std::vector<paper_pixel> pixels(static_cast<size_t>(width * n));
    for (paper_pixel& p : pixels)
      p = {random_word(rng), random_word(rng), random_word(rng), random_word(rng), static_cast<uint8_t>(rng()),
           static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
    std::vector<uint16_t> coverage(static_cast<size_t>(n * n));
    for (uint16_t& v : coverage) v = random_coverage(rng);
    const uint16_t colour[3] = {random_word(rng), random_word(rng), random_word(rng)};
    auto run = [&] {
      std::vector<paper_pixel> out = pixels;
      std::vector<paper_pixel*> rows;
      for (int y = 0; y < n; ++y) rows.push_back(out.data() + y * width);
      paint::normal_dab_rows_avx512(coverage.data(), static_cast<size_t>(n), rows.data(), 1, n, n, colour, true, 171);
      return out;
    };
    const std::vector<paper_pixel> want = in_form(false, run), got = in_form(true, run);
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(std::memcmp(&want[i], &got[i], sizeof(paper_pixel)), 0) << "dab " << round << " pixel " << i;
  }
  paint::g_stroke_tags = kept;
}

// The rows of a dab in one call against the plain kernels row by row, in the current forms and the
// ones before them: random dabs of 1 to 70 pixels a side, their rows cut short on either side at
// random (rows with nothing covered, with a covered pixel alone, with gaps inside), with and
// without the stamp, over random pixels (every other dab with the alphas of a stroke) with a pixel
// on either side of every row that must stay.
TEST(DabKernelsSimd, DabRowsAgreeWithThePlainKernels) {
  if (paint::dab_simd::best_dab_kernel_level() < 3) GTEST_SKIP() << "no AVX-512 on this processor";
  const paint::stroke_tag_state kept = paint::g_stroke_tags;
  const paint::dab_forms forms = paint::g_dab_forms;
  paint::g_stroke_tags.serial = 57;
  std::mt19937 rng(41);
  for (int round = 0; round < 6000; ++round) {
    const int n = 1 + static_cast<int>(round < 200 ? round % 70 : rng() % 70), width = n + 2;
    const int stride = n + static_cast<int>(rng() % 3);
    std::vector<paper_pixel> pixels(static_cast<size_t>(width * n));
    // Every other dab over the alphas of a stroke, where groups take the shorter steps.
    const bool settled = round % 2 == 1;
    for (paper_pixel& p : pixels)
      p = {settled ? settled_alpha(rng) : random_word(rng), random_word(rng), random_word(rng), random_word(rng),
           static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
           static_cast<uint8_t>(rng())};
    std::vector<uint16_t> coverage(static_cast<size_t>(stride * n));
    for (int y = 0; y < n; ++y) {
      uint16_t* row = coverage.data() + static_cast<size_t>(y) * stride;
      for (int x = 0; x < stride; ++x) row[x] = random_coverage(rng);
      // A round tip's rows: mostly nothing before from or from to on (to may come before from).
      const int from = static_cast<int>(rng() % (n + 1)), to = static_cast<int>(rng() % (n + 1));
      for (int x = 0; x < n; ++x)
        if (x < from || x >= to) row[x] = rng() % 4 == 0 ? row[x] : 0;
    }
    uint16_t colour[3] = {random_word(rng), random_word(rng), random_word(rng)};
    const bool stamp = round % 3 != 0;
    auto plain = [&] {
      std::vector<paper_pixel> out = pixels;
      const level_scope scope(0);
      for (int y = 0; y < n; ++y) {
        c_span span;
        span.coverage = coverage.data() + static_cast<size_t>(y) * stride;
        span.dest = out.data() + y * width + 1;
        span.count = n;
        span.source = colour;
        span.source_stride = 0;
        (stamp ? paint::kernel_normal_stamped : paint::kernel_normal)(&span);
      }
      return out;
    };
    auto dab = [&](const paint::dab_forms& form) {
      std::vector<paper_pixel> out = pixels;
      std::vector<paper_pixel*> rows;
      for (int y = 0; y < n; ++y) rows.push_back(out.data() + y * width);
      paint::g_dab_forms = form;
      paint::normal_dab_rows_avx512(coverage.data(), static_cast<size_t>(stride), rows.data(), 1, n, n, colour, stamp,
                                    57);
      paint::g_dab_forms = forms;
      return out;
    };
    const std::vector<paper_pixel> want = plain();
    for (const paint::dab_forms& form : {paint::dab_forms{}, paint::dab_forms::previous()}) {
      const std::vector<paper_pixel> got = dab(form);
      for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(std::memcmp(&want[i], &got[i], sizeof(paper_pixel)), 0)
            << (form.stamp_in_stores ? "current" : "previous") << " forms, dab " << round << " of " << n
            << " pixel " << i << ": alpha " << want[i].a << "/" << got[i].a << " tag " << int{want[i].tag} << "/" << int{got[i].tag};
    }
  }
  paint::g_stroke_tags = kept;
}

// Random spans of every length around the group widths: every byte the same at every level.
TEST(DabKernelsSimd, SerialStampAgreesAtEveryLevel) {
  const paint::stroke_tag_state kept = paint::g_stroke_tags;
  paint::g_stroke_tags.serial = 201;
  std::mt19937 rng(7);
  for (int round = 0; round < 600; ++round) {
    const span_case c(rng, round < 100 ? round : static_cast<int>(rng() % 300), 0);
    const std::vector<paper_pixel> want = c.run(paint::kernel_serial_stamp, 0);
    for (int level : vector_levels()) {
      const std::vector<paper_pixel> got = c.run(paint::kernel_serial_stamp, level);
      ASSERT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(paper_pixel)), 0)
          << "level " << level << " round " << round << " count " << c.count;
    }
  }
  paint::g_stroke_tags = kept;
}

// The quotient step: floor(n / q) for any unsigned 32-bit n, checked on exact multiples and their
// neighbours, where a rounded reciprocal would show.
TEST(DabKernelsSimd, QuotientsAreExact) {
  std::mt19937 rng(7);
  for (int round = 0; round < 50000; ++round) {
    alignas(16) uint32_t n[4], q[4], got[4];
    for (int i = 0; i < 4; ++i) {
      q[i] = 2 + rng() % (round % 2 ? 131071u : 0x7FFFFFFDu);
      const uint32_t any = static_cast<uint32_t>(rng());
      const uint32_t multiple = any / q[i] * q[i];
      n[i] = i == 0 ? any : i == 1 ? multiple : i == 2 ? multiple - (multiple > 0) : 0xFFFFFFFFu - i;
    }
    const __m128i nv = _mm_load_si128(reinterpret_cast<const __m128i*>(n));
    const __m128i qv = _mm_load_si128(reinterpret_cast<const __m128i*>(q));
    _mm_store_si128(reinterpret_cast<__m128i*>(got), paint::dab_simd::quotient(nv, paint::dab_simd::reciprocals(qv)));
    for (int i = 0; i < 4; ++i) ASSERT_EQ(got[i], n[i] / q[i]) << n[i] << " / " << q[i];
  }
}

// The 512-bit quotient steps: single precision with a remainder check from 4096 up, double below.
// For every divisor the normal kernel can make, the quotients at the top of the 32-bit range (where
// an error of the estimate shows most) and at random multiples and their neighbours.
TEST(DabKernelsSimd, WideQuotientsAreExactForEveryDivisor) {
  if (paint::dab_simd::best_dab_kernel_level() < 3) GTEST_SKIP() << "no AVX-512 on this processor";
  std::mt19937 rng(31);
  for (uint32_t divisor = 1; divisor <= 131072; ++divisor) {
    alignas(64) uint32_t n[16], q[16], got[16];
    const uint32_t top = 0xFFFFFFFFu / divisor * divisor;
    const uint32_t some = static_cast<uint32_t>(rng()) / divisor * divisor;
    const uint32_t fixed[6] = {top, top - 1, 0xFFFFFFFFu, some, some - (some > 0), some + divisor - 1};
    for (int i = 0; i < 16; ++i) {
      q[i] = divisor;
      n[i] = i < 6 ? fixed[i] : static_cast<uint32_t>(rng());
    }
    paint::quotients_avx512(n, q, got);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(got[i], n[i] / q[i]) << n[i] << " / " << q[i];
  }
}

}  // namespace
