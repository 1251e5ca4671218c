// Separable resampling: a horizontal pass per source row, then a vertical pass per result row.
// The filter is stretched by the reduction factor when shrinking, so each result pixel averages
// its whole footprint; positions past an edge repeat the edge pixel.

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "foundation/image_codecs.h"

namespace paint {
namespace {

double linear_kernel(double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

double cubic_kernel(double x) {  // Catmull-Rom
  x = std::fabs(x);
  if (x < 1.0) return (1.5 * x - 2.5) * x * x + 1.0;
  if (x < 2.0) return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
  return 0.0;
}

// For each output position, taps source indices (edge-clamped) and weights that sum to 1.
struct filter_taps {
  int taps = 0;
  std::vector<int> index;
  std::vector<float> weight;

  filter_taps(int from, int to, resample_filter filter) {
    const double radius = filter == resample_filter::linear ? 1.0 : 2.0;
    const double scale = std::max(1.0, static_cast<double>(from) / to);
    const double support = radius * scale;
    taps = static_cast<int>(std::ceil(support)) * 2 + 1;
    index.resize(static_cast<size_t>(to) * taps);
    weight.resize(static_cast<size_t>(to) * taps);
    for (int i = 0; i < to; ++i) {
      const double center = (i + 0.5) * from / to - 0.5;
      const int first = static_cast<int>(std::floor(center - support)) + 1;
      double sum = 0;
      for (int t = 0; t < taps; ++t) {
        const int s = first + t;
        const double d = (s - center) / scale;
        const double w = filter == resample_filter::linear ? linear_kernel(d) : cubic_kernel(d);
        index[static_cast<size_t>(i) * taps + t] = std::clamp(s, 0, from - 1);
        weight[static_cast<size_t>(i) * taps + t] = static_cast<float>(w);
        sum += w;
      }
      if (sum != 0)
        for (int t = 0; t < taps; ++t) weight[static_cast<size_t>(i) * taps + t] /= static_cast<float>(sum);
    }
  }
};

unsigned char to_byte(float v) { return static_cast<unsigned char>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

// One source row filtered horizontally into dw x CH floats.
template <int CH>
void filter_row(const unsigned char* s, const filter_taps& hx, int dw, float* out) {
  for (int x = 0; x < dw; ++x) {
    const int* idx = &hx.index[static_cast<size_t>(x) * hx.taps];
    const float* wt = &hx.weight[static_cast<size_t>(x) * hx.taps];
    float acc[CH] = {};
    for (int t = 0; t < hx.taps; ++t) {
      const unsigned char* p = s + static_cast<size_t>(idx[t]) * CH;
      for (int c = 0; c < CH; ++c) acc[c] += wt[t] * p[c];
    }
    for (int c = 0; c < CH; ++c) out[x * CH + c] = acc[c];
  }
}

// Resamples rows of CH interleaved channels; rows are taken in memory order, which is symmetric.
// Horizontally filtered rows are kept in a ring as long as an output row still needs them, so the
// intermediate picture is never held whole.
template <int CH>
void resample_plane(const unsigned char* src, size_t src_stride, int sw, int sh, unsigned char* dst,
                    size_t dst_stride, int dw, int dh, resample_filter filter) {
  const filter_taps hx(sw, dw, filter), vy(sh, dh, filter);
  const size_t row_len = static_cast<size_t>(dw) * CH;
  const int ring = vy.taps;
  std::vector<float> rows(row_len * ring);
  std::vector<int> held(ring, -1);
  std::vector<float> acc(row_len);
  for (int y = 0; y < dh; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (int t = 0; t < vy.taps; ++t) {
      const float w = vy.weight[static_cast<size_t>(y) * vy.taps + t];
      if (w == 0) continue;
      const int r = vy.index[static_cast<size_t>(y) * vy.taps + t];
      float* m = rows.data() + row_len * (r % ring);
      if (held[r % ring] != r) {
        filter_row<CH>(src + src_stride * r, hx, dw, m);
        held[r % ring] = r;
      }
      for (size_t i = 0; i < row_len; ++i) acc[i] += w * m[i];
    }
    unsigned char* d = dst + dst_stride * y;
    for (size_t i = 0; i < row_len; ++i) d[i] = to_byte(acc[i]);
  }
}

}  // namespace

bool resample_image(const image_kit& src, image_kit& dst, int w, int h, resample_filter filter) {
  if (src.empty() || w <= 0 || h <= 0) return dst.allocate(0, 0, false);
  const bool alpha = src.alpha != nullptr;
  AnsiString refused;
  if (!image_size_allowed(w, h, alpha, refused) || !dst.allocate(w, h, alpha)) return dst.allocate(0, 0, false);
  try {
    resample_plane<3>(src.pixels.get(), src.row_bytes, src.width, src.height, dst.pixels.get(), dst.row_bytes, w, h,
                      filter);
    if (alpha) resample_plane<1>(src.alpha.get(), src.width, src.width, src.height, dst.alpha.get(), w, w, h, filter);
  } catch (const std::bad_alloc&) {
    return dst.allocate(0, 0, false);
  }
  return true;
}

}  // namespace paint
