// Linear and radial gradient fills. Each picture row is built in the engine's two row buffers (a
// colour and a coverage per column) and combined into the work surface with the gradient kernel:
// the linear fill is gradient_linear.cpp's, the radial one gradient_radial.cpp's, and here are
// the settings they read, the row buffers' plain fill and the blend of a row.
//
// The vector forms work each row in chunks of columns: a chunk's colours are made in the row
// buffers and blended into the work surface straight away, while both are in the nearest cache,
// and the next chunk's work pixels are asked of memory first, so that they arrive while this
// chunk is computed. Every column gets the value the plain statements give it (the row buffers
// of the whole row then the blend, kept as the reference), by the same integer or double
// operations in the same order; the blend kernels work pixel by pixel, so where a row is cut
// changes nothing.

#include "brush/gradient/gradient.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "brush/engine/engine_services.h"
#include "brush/gradient/gradient_rows.h"
#include "brush/kernels/kernel_math.h"
#include "foundation/config_globals.h"

namespace paint {

namespace {

constexpr int kernel_multiply_setting = 2;
constexpr int kernel_screen_setting = 3;
constexpr int fade_out_setting = 2;

uint16_t word_of(uint32_t rgb, int shift) { return static_cast<uint16_t>(((rgb >> shift) & 255) * 256); }

}  // namespace

bool g_gradient_vector = true;

span_kernel gradient_kernel() {
  if (g_setting_10704 == kernel_multiply_setting) return kernel_multiply;
  if (g_setting_10704 == kernel_screen_setting) return kernel_screen;
  return kernel_normal;
}

void gradient_ends(gradient_color& start, gradient_color& end) {
  i_paint_colors* cm = BrushEngine::colors();
  const uint32_t drawing = cm->drawing_color(), background = cm->background_color();
  const uint16_t alpha = static_cast<uint16_t>(std::clamp(g_gradation_opacity, 0, 256) * 255);
  start = {word_of(drawing, 0), word_of(drawing, 8), word_of(drawing, 16), alpha};
  end = {word_of(background, 0), word_of(background, 8), word_of(background, 16), alpha};
  if (g_setting_10703 == fade_out_setting) {
    end = start;
    end.alpha = 0;
  }
}

int BrushEngine::gradient_width() const { return pic_ ? pic_->width : 0; }

void BrushEngine::GradientRowFill(int from, int to, const gradient_color& color) {
  if (!gradient_colors || !gradient_coverage) return;
  from = std::max(0, from);
  to = std::min(to, gradient_width());
  if (from >= to) return;
  // Each entry's four words (blue, green, red, 0) as one 64-bit pattern.
  const uint16_t words[gradient_color_stride] = {color.blue, color.green, color.red, 0};
  uint64_t pattern;
  std::memcpy(&pattern, words, sizeof pattern);
  uint16_t* c = gradient_colors.get() + static_cast<size_t>(from) * gradient_color_stride;
  for (int x = from; x < to; ++x, c += gradient_color_stride) std::memcpy(c, &pattern, sizeof pattern);
  std::fill(gradient_coverage.get() + from, gradient_coverage.get() + to, color.alpha);
}

namespace {

// The normal kernel weighs the fullest coverage (255 x 256) as 255 parts of 256, as every
// coverage from 65025 up, and keeps a trace of the old colour: a word just short of a level comes
// out a level higher over white than over black. Where a gradient covers that fully, its colour
// replaces the old one and the alpha is the kernel's.
constexpr uint16_t full_coverage = 65025;
constexpr int gradient_color_words = BrushEngine::gradient_color_stride;
static_assert(gradient_color_words == 4 && offsetof(paper_pixel, a) == 0 && offsetof(paper_pixel, b) == 2);

// Pixels the gradient covers fully, every one: its colour words and the kernel's alpha. A
// pixel's first eight bytes are its alpha, blue, green and red words; an entry's are blue, green,
// red and 0: moved up one word, with the new alpha below.
void replace_fully_covered(paper_pixel* p, const uint16_t* src, const uint16_t* cov, int n) {
  for (int i = 0; i < n; ++i, src += gradient_color_words) {
    uint64_t colour;
    std::memcpy(&colour, src, sizeof colour);
    const uint64_t head = colour << 16 | dab::union16(p[i].a, cov[i]);
    std::memcpy(&p[i], &head, sizeof head);
  }
}

// The same, four pixels at a time; returns how many it did.
QV_AVX2 int replace_fully_covered_avx2(paper_pixel* p, const uint16_t* src, const uint16_t* cov, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const auto* entries = reinterpret_cast<const __m256i*>(src + static_cast<size_t>(i) * gradient_color_words);
    const __m256i colours = _mm256_slli_epi64(_mm256_loadu_si256(entries), 16);
    const __m128i a = _mm_setr_epi32(p[i].a, p[i + 1].a, p[i + 2].a, p[i + 3].a);
    const __m128i c = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cov + i)));
    // union16 in 32-bit lanes, wrapping as it does.
    const __m128i alpha =
        _mm_srli_epi32(_mm_sub_epi32(_mm_slli_epi32(_mm_add_epi32(a, c), 16), _mm_mullo_epi32(a, c)), 16);
    alignas(32) uint64_t heads[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(heads), _mm256_or_si256(colours, _mm256_cvtepu32_epi64(alpha)));
    for (int k = 0; k < 4; ++k) std::memcpy(&p[i + k], &heads[k], sizeof heads[k]);
  }
  return i;
}

// The normal kernel over the span, with the colours the gradient covers fully put in exactly. A
// span covered fully throughout (a gradient at full opacity without a selection) needs no kernel.
void gradient_normal(c_span& span) {
  const uint16_t* cov = span.coverage;
  const int n = span.count;
  uint16_t least = 65535;
  for (int i = 0; i < n; ++i) least = std::min(least, cov[i]);
  paper_pixel* p = span.dest;
  const uint16_t* src = span.source;
  const int stride = span.source_stride;
  if (least >= full_coverage && stride == gradient_color_words) {
    const int done = g_blend_kernel_level >= 2 ? replace_fully_covered_avx2(p, src, cov, n) : 0;
    replace_fully_covered(p + done, src + static_cast<size_t>(done) * gradient_color_words, cov + done, n - done);
    return;
  }
  kernel_normal(&span);
  for (int i = 0; i < n; ++i, src += stride)
    if (cov[i] >= full_coverage) std::memcpy(&p[i].b, src, 3 * sizeof(uint16_t));
}

}  // namespace

void BrushEngine::CombineGradientRow(int y, int from, int to, span_kernel kernel) {
  Pic* pic = pic_;
  if (!pic || !pic->work || !pic->work->buffer || !kernel || !gradient_colors || !gradient_coverage) return;
  c_paper& paper = *pic->work;
  from = std::max(0, from);
  to = std::min(to, pic->width);
  if (y < 0 || y >= pic->height || from >= to) return;
  uint16_t* coverage = gradient_coverage.get();
  unsigned char* sel = paper.selection ? paper.selection->row(y) : nullptr;
  if (pic->has_selection && sel)
    for (int x = from; x < to; ++x)
      coverage[x] = static_cast<uint16_t>((uint32_t{coverage[x]} * sel[x]) >> 8);
  c_span span;
  InitSpan(span, colors()->drawing_color());
  span.source = gradient_colors.get() + static_cast<size_t>(from) * gradient_color_stride;
  span.source_stride = gradient_color_stride;
  span.coverage = coverage + from;
  span.dest = paper.buffer->row(y) + from;
  span.mask = sel ? sel + from : nullptr;
  span.count = to - from;
  span.x = from;
  span.y = y;
  if (kernel == kernel_normal)
    gradient_normal(span);
  else
    kernel(&span);
}

}  // namespace paint
