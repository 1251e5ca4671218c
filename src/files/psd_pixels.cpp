/*
 * Converts between four separate channel rows and four-byte pixels, in both directions. The SSE2
 * forms handle sixteen pixels per step and hand the remaining 0 to 15 to the plain forms, so a row
 * of any length works. Loads and stores are unaligned, so the rows may start at any address.
 */
#include "files/psd_pixels.h"

#include <emmintrin.h>

namespace paint {

void interleave_bgra_plain(unsigned char* out, const unsigned char* blue, const unsigned char* green,
                           const unsigned char* red, const unsigned char* alpha, size_t n) {
  for (size_t i = 0; i < n; ++i, out += 4) {
    out[0] = blue[i];
    out[1] = green[i];
    out[2] = red[i];
    out[3] = alpha[i];
  }
}

void interleave_bgra(unsigned char* out, const unsigned char* blue, const unsigned char* green,
                     const unsigned char* red, const unsigned char* alpha, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16, out += 64) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + i));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(green + i));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(red + i));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i));
    // Two rounds of unpacking build the pixels: bytes first pair up as b0 g0 b1 g1 and r0 a0 r1
    // a1, then the 16-bit pairs join as b0 g0 r0 a0.
    const __m128i bg_lo = _mm_unpacklo_epi8(b, g), bg_hi = _mm_unpackhi_epi8(b, g);
    const __m128i ra_lo = _mm_unpacklo_epi8(r, a), ra_hi = _mm_unpackhi_epi8(r, a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg_lo, ra_lo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(bg_lo, ra_lo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_unpacklo_epi16(bg_hi, ra_hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), _mm_unpackhi_epi16(bg_hi, ra_hi));
  }
  // Here out has already advanced with the loop, while the planes still need the offset i.
  interleave_bgra_plain(out, blue + i, green + i, red + i, alpha + i, n - i);
}

void extract_channel_plain(unsigned char* out, const unsigned char* pixels, size_t n, int which) {
  if (n == 0) return;  // an empty run may come with no pixels at all
  pixels += which;
  for (size_t i = 0; i < n; ++i) out[i] = pixels[i * 4];
}

void extract_channel(unsigned char* out, const unsigned char* pixels, size_t n, int which) {
  const __m128i low = _mm_set1_epi32(0xFF);
  // A pixel loads as a little-endian word, so byte `which` sits 8 * which bits up: bytes 1 3 5 7
  // load as 0x07050301, and shifting by 16 and masking gives 5.
  const __m128i shift = _mm_cvtsi32_si128(8 * which);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i* p = reinterpret_cast<const __m128i*>(pixels + i * 4);
    const __m128i a = _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(p), shift), low);
    const __m128i b = _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(p + 1), shift), low);
    const __m128i c = _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(p + 2), shift), low);
    const __m128i d = _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(p + 3), shift), low);
    // The masked values are at most 255, so neither saturating pack changes them, and both keep
    // pixel order.
    const __m128i words = _mm_packs_epi32(a, b), more = _mm_packs_epi32(c, d);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, more));
  }
  extract_channel_plain(out + i, pixels + i * 4, n - i, which);
}

}  // namespace paint
