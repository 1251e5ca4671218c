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
#include <cstring>

#include "brush/engine/engine_services.h"
#include "brush/gradient/gradient_rows.h"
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
  kernel(&span);
}

}  // namespace paint
