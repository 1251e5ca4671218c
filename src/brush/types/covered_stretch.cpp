#include "brush/types/covered_stretch.h"

#include <emmintrin.h>

namespace paint {

namespace {

// Bit 2i (and 2i + 1) of the result set where word i of the eight at p is 0.
inline unsigned zero_words(const uint16_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128())));
}

}  // namespace

void covered_stretch(const uint16_t* cov, int& a, int& b) {
  for (;;) {
    if (a + 8 > b) {
      covered_stretch_plain(cov, a, b);
      return;
    }
    const unsigned covered = ~zero_words(cov + a) & 0xFFFFu;
    if (covered != 0) {
      a += __builtin_ctz(covered) / 2;
      break;
    }
    a += 8;
  }
  // Word a is covered, so the stretch ends after a.
  while (b - 8 > a) {
    const unsigned covered = ~zero_words(cov + b - 8) & 0xFFFFu;
    if (covered != 0) {
      b -= 8 - (31 - __builtin_clz(covered)) / 2 - 1;
      return;
    }
    b -= 8;
  }
  while (cov[b - 1] == 0) --b;
}

void covered_stretch_plain(const uint16_t* cov, int& a, int& b) {
  while (a < b && cov[a] == 0) ++a;
  while (b > a && cov[b - 1] == 0) --b;
}

}  // namespace paint
