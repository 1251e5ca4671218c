#pragma once
// What the linear and the radial gradient share: how the rows are worked, a row in chunks of
// columns (gradient.cpp tells why), the picture a gradient paints and the engine's row buffers
// for the length of one gradient.

// g++ 12's 512-bit shift intrinsics start from an undefined register, which its flow analysis
// reports as used uninitialized wherever they are inlined (in
// every source of the gradient fills).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <algorithm>
#include <cmath>
#include <memory>

#include "brush/gradient/gradient.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/kernels/dab_simd.h"
#include "document/compose/blend_simd.h"
#include "document/paint/paper.h"
#include "document/pic.h"

namespace paint {

// How the rows are worked: 0 the plain statements over whole rows; else in chunks, 1 with plain
// statements, 2 with the AVX2 lanes, 3 with the AVX-512 ones.
inline int lane_level() {
  if (!g_gradient_vector) return 0;
  if (g_blend_kernel_level < 2) return 1;
  return g_dab_kernel_level >= 3 ? 3 : 2;
}

// Columns per chunk: the chunk's row-buffer entries and work pixels (10 and 12 bytes a column)
// stay in the nearest cache between being made and being blended.
constexpr int chunk_columns = 128;

// The work pixels of columns [from, to) of a row, asked for ahead of their use.
inline void fetch_ahead(const paper_pixel* row, int from, int to) {
  const char* p = reinterpret_cast<const char*>(row + from);
  const char* end = reinterpret_cast<const char*>(row + to);
  for (; p < end; p += 64) _mm_prefetch(p, _MM_HINT_T0);
}

// How many chunks ahead of the one being worked its work pixels are asked for: enough to keep
// memory busy while a chunk's colours are computed.
constexpr int chunks_ahead = 1;

// Works work-surface row y chunk by chunk: fill (from, to) makes the row buffers' entries of the
// chunk's columns, which are blended at once. Chunks go from the one holding column `centre` to
// the right end, then from there to the left end (a radial row is worked outwards from its
// centre); the work pixels of the chunk chunks_ahead on in that order are asked for before, into
// the same order of row next_row (the row the caller works next, -1 for none) past the end.
template <class Fill>
void chunked_row(BrushEngine& e, const be_bitmap& buffer, int y, int next_row, int w, int centre, span_kernel kernel,
                 Fill&& fill) {
  const int chunks = (w + chunk_columns - 1) / chunk_columns;
  const int first = std::clamp(centre / chunk_columns, 0, chunks - 1);
  auto chunk = [&](int k) { return k < chunks - first ? first + k : first - 1 - (k - (chunks - first)); };
  auto from_of = [](int c) { return c * chunk_columns; };
  auto to_of = [&](int c) { return std::min(w, c * chunk_columns + chunk_columns); };
  for (int k = 0; k < chunks; ++k) {
    const int ahead = k + chunks_ahead;
    if (ahead < chunks) {
      fetch_ahead(buffer.row(y), from_of(chunk(ahead)), to_of(chunk(ahead)));
    } else if (next_row >= 0 && next_row < buffer.height && ahead - chunks < chunks) {
      fetch_ahead(buffer.row(next_row), from_of(chunk(ahead - chunks)), to_of(chunk(ahead - chunks)));
    }
    const int c = chunk(k);
    fill(from_of(c), to_of(c));
    e.CombineGradientRow(y, from_of(c), to_of(c), kernel);
  }
}

// The picture a gradient between the two points paints; null without a work surface, or for
// equal or non-finite points.
inline Pic* gradient_picture(Pic* pic, double x0, double y0, double x1, double y1) {
  const bool finite = std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
  if (!pic || !pic->work || !pic->work->buffer || !finite || (x0 == x1 && y0 == y1)) return nullptr;
  return pic;
}

// The engine's row buffers for the length of one gradient.
struct gradient_rows {
  gradient_rows(BrushEngine& e, int width) : engine(e) {
    const size_t n = static_cast<size_t>(std::max(width, 1));
    engine.gradient_colors = std::make_unique<uint16_t[]>(n * BrushEngine::gradient_color_stride);
    engine.gradient_coverage = std::make_unique<uint16_t[]>(n);
  }
  ~gradient_rows() {
    engine.gradient_colors.reset();
    engine.gradient_coverage.reset();
  }
  gradient_rows(const gradient_rows&) = delete;
  gradient_rows& operator=(const gradient_rows&) = delete;
  BrushEngine& engine;
};

}  // namespace paint
