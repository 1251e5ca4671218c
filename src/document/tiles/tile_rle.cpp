#include "document/tiles/tile_rle.h"

#include <algorithm>
#include <cstring>

namespace paint {

namespace {

// Walks the plane as the packer does, calling repeat(value, r) for each repeat run and
// literal(first, k) for each literal run (k values starting at index first).
template <typename Repeat, typename Literal>
void walk_runs(const unsigned char* src, int count, int stride, Repeat repeat, Literal literal) {
  auto at = [&](int i) { return src[static_cast<size_t>(i) * static_cast<size_t>(stride)]; };
  int i = 0;
  while (i < count) {
    unsigned char v = at(i);
    int r = 1;
    while (i + r < count && at(i + r) == v) ++r;
    repeat(v, r);
    i += r;
    if (i >= count) break;
    int rest = count - i;
    int k = rest - 1;
    for (int j = 1; j < rest; ++j) {
      if (at(i + j) == at(i + j - 1)) {
        k = j;
        break;
      }
    }
    if (k > 0) literal(i, k);
    i += k;
  }
}

}  // namespace

size_t rle_packed_size(const unsigned char* src, int count, int stride) {
  size_t n = 0;
  walk_runs(
      src, count, stride, [&](unsigned char, int r) { n += 2 * static_cast<size_t>((r + 126) / 127); },
      [&](int, int k) { n += static_cast<size_t>(k) + static_cast<size_t>((k + 126) / 127); });
  return n;
}

size_t rle_pack_plane(const unsigned char* src, int count, int stride, unsigned char* out) {
  unsigned char* o = out;
  walk_runs(
      src, count, stride,
      [&](unsigned char v, int r) {
        for (; r > 0; r -= 127) {
          *o++ = static_cast<unsigned char>(std::min(127, r));
          *o++ = v;
        }
      },
      [&](int first, int k) {
        const unsigned char* p = src + static_cast<size_t>(first) * static_cast<size_t>(stride);
        while (k > 0) {
          int m = std::min(127, k);
          *o++ = static_cast<unsigned char>(-m);
          for (int j = 0; j < m; ++j, p += stride) *o++ = *p;
          k -= m;
        }
      });
  return static_cast<size_t>(o - out);
}

size_t rle_unpack_plane(unsigned char* dst, int count, int stride, const unsigned char* src, size_t src_len) {
  size_t in = 0;
  int done = 0;
  const size_t step = static_cast<size_t>(stride);
  while (done < count) {
    if (in >= src_len) throw "error";
    int h = static_cast<signed char>(src[in++]);
    if (h >= 0) {
      if (in >= src_len || h > count - done) throw "error";
      unsigned char v = src[in++];
      if (stride == 1) {
        std::memset(dst + done, v, static_cast<size_t>(h));
      } else {
        unsigned char* p = dst + static_cast<size_t>(done) * step;
        for (int j = 0; j < h; ++j, p += step) *p = v;
      }
      done += h;
    } else {
      int n = -h;
      if (static_cast<size_t>(n) > src_len - in || n > count - done) throw "error";
      if (stride == 1) {
        std::memcpy(dst + done, src + in, static_cast<size_t>(n));
      } else {
        unsigned char* p = dst + static_cast<size_t>(done) * step;
        for (int j = 0; j < n; ++j, p += step) *p = src[in + static_cast<size_t>(j)];
      }
      in += static_cast<size_t>(n);
      done += n;
    }
  }
  return in;
}

}  // namespace paint
