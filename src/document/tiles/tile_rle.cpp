#include "document/tiles/tile_rle.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace paint {

namespace {

// Calls repeat(value, r) for each repeat run and literal(first, k) for each literal run (k values
// starting at index first), the runs found one value at a time.
template <typename Repeat, typename Literal>
void walk_runs_plain(const unsigned char* src, int count, int stride, Repeat repeat, Literal literal) {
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

inline int lowest_bit(unsigned mask) { return __builtin_ctz(mask); }

// The end of the run of p[i] that starts at i: the first index after i holding another value, or
// n. Sixteen values per step; the last few one by one, so nothing past n is read.
int run_end(const unsigned char* p, int i, int n) {
  const unsigned char v = p[i];
  const __m128i vv = _mm_set1_epi8(static_cast<char>(v));
  int j = i + 1;
  for (; j + 16 <= n; j += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, vv))) & 0xFFFFu;
    if (other) return j + lowest_bit(other);
  }
  while (j < n && p[j] == v) ++j;
  return j;
}

// The first index j from `from` on (from >= 1) with p[j] equal to p[j - 1], or n.
int equal_pair(const unsigned char* p, int from, int n) {
  int j = from;
  for (; j + 16 <= n; j += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j - 1));
    const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, before)));
    if (equal) return j + lowest_bit(equal);
  }
  while (j < n && p[j] != p[j - 1]) ++j;
  return j;
}

// walk_runs_plain for values side by side, with the runs and pairs found word-wide.
template <typename Repeat, typename Literal>
void walk_runs(const unsigned char* p, int count, Repeat repeat, Literal literal) {
  int i = 0;
  while (i < count) {
    const int end = run_end(p, i, count);
    repeat(p[i], end - i);
    i = end;
    if (i >= count) break;
    // The literal run stops before the second value of the first equal pair; without one it
    // leaves the last value for a repeat run.
    const int pair = equal_pair(p, i + 1, count);
    const int k = pair < count ? pair - i : count - i - 1;
    if (k > 0) literal(i, k);
    i += k;
  }
}

size_t repeat_bytes(int r) { return 2 * static_cast<size_t>((r + 126) / 127); }
size_t literal_bytes(int k) { return static_cast<size_t>(k) + static_cast<size_t>((k + 126) / 127); }

unsigned char* write_repeat(unsigned char* o, unsigned char v, int r) {
  for (; r > 0; r -= 127) {
    *o++ = static_cast<unsigned char>(std::min(127, r));
    *o++ = v;
  }
  return o;
}

// Runs the coder on values side by side: in place when they are, else on a gathered copy.
template <typename F>
auto with_values(const unsigned char* src, int count, int stride, F&& f) {
  if (stride == 1 || count <= 1) return f(src);
  std::vector<unsigned char> values(static_cast<size_t>(count));
  for (size_t i = 0; i < values.size(); ++i) values[i] = src[i * static_cast<size_t>(stride)];
  return f(values.data());
}

}  // namespace

size_t rle_pack_run(const unsigned char* values, int count, unsigned char* out) {
  unsigned char* o = out;
  walk_runs(
      values, count, [&](unsigned char v, int r) { o = write_repeat(o, v, r); },
      [&](int first, int k) {
        const unsigned char* p = values + first;
        while (k > 0) {
          const int m = std::min(127, k);
          *o++ = static_cast<unsigned char>(-m);
          std::memcpy(o, p, static_cast<size_t>(m));
          o += m;
          p += m;
          k -= m;
        }
      });
  return static_cast<size_t>(o - out);
}

size_t rle_packed_size(const unsigned char* src, int count, int stride) {
  return with_values(src, count, stride, [&](const unsigned char* values) {
    size_t n = 0;
    walk_runs(
        values, count, [&](unsigned char, int r) { n += repeat_bytes(r); },
        [&](int, int k) { n += literal_bytes(k); });
    return n;
  });
}

size_t rle_pack_plane(const unsigned char* src, int count, int stride, unsigned char* out) {
  return with_values(src, count, stride,
                     [&](const unsigned char* values) { return rle_pack_run(values, count, out); });
}

size_t rle_packed_size_plain(const unsigned char* src, int count, int stride) {
  size_t n = 0;
  walk_runs_plain(
      src, count, stride, [&](unsigned char, int r) { n += repeat_bytes(r); },
      [&](int, int k) { n += literal_bytes(k); });
  return n;
}

size_t rle_pack_plane_plain(const unsigned char* src, int count, int stride, unsigned char* out) {
  unsigned char* o = out;
  walk_runs_plain(
      src, count, stride, [&](unsigned char v, int r) { o = write_repeat(o, v, r); },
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
