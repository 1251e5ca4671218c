/*
 * Turns a row into packets by alternating two searches: one finds where three equal bytes next
 * begin, the other measures that run. Bytes before the run go out as literals, and the search
 * resumes after it. Both searches compare sixteen bytes per step and finish bytewise, so they read
 * nothing past the row's end.
 */
#include "files/psd_packbits.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace paint {

namespace {

// Literal headers thus stay within 0 to 126 and run headers within 0x82 to 0xFE, so 0x80 is not
// written.
constexpr size_t max_packet = 127;

// The first i >= p where three equal bytes begin (i + 2 < end), else end.
const unsigned char* next_run(const unsigned char* p, const unsigned char* end) {
  // The load at p + 2 reaches p + 17, hence 18 bytes must remain.
  for (; end - p >= 18; p += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
    const int m = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)));
    if (m) return p + __builtin_ctz(static_cast<unsigned>(m));
  }
  for (; end - p >= 3; ++p)
    if (p[0] == p[1] && p[1] == p[2]) return p;
  return end;
}

// How many bytes from p on, before limit, equal *p.
size_t run_length(const unsigned char* p, const unsigned char* limit) {
  const unsigned char* q = p + 1;
  const __m128i v = _mm_set1_epi8(static_cast<char>(*p));
  for (; limit - q >= 16; q += 16) {
    const int m = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), v));
    // The inverted mask's lowest set bit is the first differing byte.
    if (m != 0xFFFF) return static_cast<size_t>(q - p) + static_cast<size_t>(__builtin_ctz(~static_cast<unsigned>(m)));
  }
  while (q < limit && *q == *p) ++q;
  return static_cast<size_t>(q - p);
}

}  // namespace

size_t psd_packbits_encode(unsigned char* dest, const unsigned char* data, size_t n) {
  unsigned char* out = dest;
  const unsigned char* p = data;
  const unsigned char* end = data + n;
  while (p < end) {
    const unsigned char* run = next_run(p, end);
    // Everything before the next run goes out as literals of at most 127 bytes.
    while (p < run) {
      const size_t count = std::min<size_t>(static_cast<size_t>(run - p), max_packet);
      *out++ = static_cast<unsigned char>(count - 1);
      std::memcpy(out, p, count);
      out += count;
      p += count;
    }
    if (run == end) break;
    // The cap splits long runs: 130 equal bytes give runs of 127 and 3, while 128 give a run of
    // 127 and one literal.
    const size_t length = run_length(run, end - run > static_cast<ptrdiff_t>(max_packet) ? run + max_packet : end);
    *out++ = static_cast<unsigned char>(1 - static_cast<int>(length));
    *out++ = *run;
    p = run + length;
  }
  return static_cast<size_t>(out - dest);
}

}  // namespace paint
