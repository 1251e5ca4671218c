#include "document/compose/dib_cache.h"

#include <algorithm>

#include "document/compose/blend_simd.h"
#include "document/pic.h"

namespace paint {

c_dib_cache::c_dib_cache(Pic* owner, int width, int height, int f)
    : pic(owner), factor(f), counters((width + 63) >> 6, (height + 63) >> 6, -1) {
  create_framed_dib(dib, width / factor + 3, height / factor + 3);
}

c_dib_cache::~c_dib_cache() = default;

void c_dib_cache::check_size(int width, int height) const {
  if (dib.width != width / factor + 3 || dib.height != height / factor + 3) throw "error";
}

namespace {

// One reduced row piece of n pixels: each byte the truncated mean of the two bytes of its channel
// in the 2 x 2 input pixels under it (rows a and b).
void reduce_pixels_plain(const unsigned char* a, const unsigned char* b, unsigned char* q, size_t n) {
  for (size_t k = 0; k < n * 3; k += 3, a += 6, b += 6)
    for (int c = 0; c < 3; ++c) q[k + c] = static_cast<unsigned char>((a[c] + a[c + 3] + b[c] + b[c + 3]) >> 2);
}

// The same, five pixels at a time: the 30 input bytes of each row are gathered into the first
// and the second byte of every channel pair, and the four are added in 16-bit lanes. Each group
// reads 32 bytes of a row and stores 16, the last one being the next pixel's first byte, which a
// later group or the plain tail writes again; so groups run only while both stay inside the piece.
QV_AVX2 void reduce_pixels_avx2(const unsigned char* a, const unsigned char* b, unsigned char* q, size_t n) {
  alignas(16) static constexpr char first_lo[16] = {0, 1, 2, 6, 7, 8, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1};
  alignas(16) static constexpr char first_hi[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 4, 8, 9, 10, -1};
  alignas(16) static constexpr char second_lo[16] = {3, 4, 5, 9, 10, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  alignas(16) static constexpr char second_hi[16] = {-1, -1, -1, -1, -1, -1, -1, 0, 1, 5, 6, 7, 11, 12, 13, -1};
  const __m128i fl = _mm_load_si128(reinterpret_cast<const __m128i*>(first_lo));
  const __m128i fh = _mm_load_si128(reinterpret_cast<const __m128i*>(first_hi));
  const __m128i sl = _mm_load_si128(reinterpret_cast<const __m128i*>(second_lo));
  const __m128i sh = _mm_load_si128(reinterpret_cast<const __m128i*>(second_hi));
  const __m128i zero = _mm_setzero_si128();
  size_t k = 0;
  // Pixel k's group reads input bytes 6k .. 6k + 31 of 6n and writes 3k .. 3k + 15 of 3n.
  for (; 6 * k + 32 <= 6 * n && 3 * k + 16 <= 3 * n; k += 5) {
    const unsigned char* pa = a + 6 * k;
    const unsigned char* pb = b + 6 * k;
    const __m128i a_lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa));
    const __m128i a_hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + 16));
    const __m128i b_lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb));
    const __m128i b_hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + 16));
    const __m128i a0 = _mm_or_si128(_mm_shuffle_epi8(a_lo, fl), _mm_shuffle_epi8(a_hi, fh));
    const __m128i a1 = _mm_or_si128(_mm_shuffle_epi8(a_lo, sl), _mm_shuffle_epi8(a_hi, sh));
    const __m128i b0 = _mm_or_si128(_mm_shuffle_epi8(b_lo, fl), _mm_shuffle_epi8(b_hi, fh));
    const __m128i b1 = _mm_or_si128(_mm_shuffle_epi8(b_lo, sl), _mm_shuffle_epi8(b_hi, sh));
    const __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(a1, zero)),
                                      _mm_add_epi16(_mm_unpacklo_epi8(b0, zero), _mm_unpacklo_epi8(b1, zero)));
    const __m128i high = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(a1, zero)),
                                       _mm_add_epi16(_mm_unpackhi_epi8(b0, zero), _mm_unpackhi_epi8(b1, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 3 * k),
                     _mm_packus_epi16(_mm_srli_epi16(low, 2), _mm_srli_epi16(high, 2)));
  }
  reduce_pixels_plain(a + 6 * k, b + 6 * k, q + 3 * k, n - k);
}

}  // namespace

void reduce_dib_pixels(const unsigned char* a, const unsigned char* b, unsigned char* q, size_t n) {
  if (g_blend_kernel_level >= 2)
    reduce_pixels_avx2(a, b, q, n);
  else
    reduce_pixels_plain(a, b, q, n);
}

namespace {

// Reduces the block of the input image that lies under reduced pixels [x0, x1) x [y0, y1): each
// reduced pixel the mean of 2 x 2 input pixels, truncated. Coordinates are image coordinates;
// both images carry the one-pixel frame.
void reduce_by_two(const c_dib24& input, c_dib24& output, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    reduce_dib_pixels(input.pixel_address(2 * x0 + 1, 2 * y + 1), input.pixel_address(2 * x0 + 1, 2 * y + 2),
                      output.pixel_address(x0 + 1, y + 1), static_cast<size_t>(x1 - x0));
}

}  // namespace

const c_dib24* c_dib_cache::finer_image() const {
  const int finer = factor / 2;
  const c_dib24* image = nullptr;
  if (finer == 1) {
    image = pic->composite.get();
  } else {
    for (const auto& cache : pic->caches)
      if (cache && cache->factor == finer) image = &cache->dib;
  }
  // The reduction reads up to the finer image's frame, so it must be the one of this picture.
  if (!image || image->is_null() || image->width != pic->width / finer + 3 ||
      image->height != pic->height / finer + 3)
    return nullptr;
  return image;
}

void c_dib_cache::reduce_tile(int col, int row) {
  const c_dib24* input = finer_image();
  if (!input || !has_pixels()) return;
  const int side = 64 / factor;
  const int x0 = side * col, y0 = side * row;
  const int x1 = std::min((pic->width + factor - 1) / factor, x0 + side);
  const int y1 = std::min((pic->height + factor - 1) / factor, y0 + side);
  if (x0 < x1 && y0 < y1) reduce_by_two(*input, dib, x0, y0, x1, y1);
}

void c_dib_cache::reduce_box(int col, int row, const uint8_t box[4]) {
  const c_dib24* input = finer_image();
  if (!input || !has_pixels()) return;
  if (box[2] <= box[0] || box[3] <= box[1]) return;
  // Each reduced pixel is made of the factor x factor composite pixels under it alone.
  const int side = 64 / factor;
  const int x0 = side * col + box[0] / factor, y0 = side * row + box[1] / factor;
  const int x1 = std::min((pic->width + factor - 1) / factor, side * col + (box[2] + factor - 1) / factor);
  const int y1 = std::min((pic->height + factor - 1) / factor, side * row + (box[3] + factor - 1) / factor);
  if (x0 < x1 && y0 < y1) reduce_by_two(*input, dib, x0, y0, x1, y1);
}

bool c_dib_cache::update_tile_box(int col, int row, int before, const uint8_t box[4], bool finer_stood) {
  if (factor != 2 && factor != 4 && factor != 8) throw "error";
  if (col < 0 || row < 0 || col >= counters.cols() || row >= counters.rows()) return false;
  const int stamp = pic->GetTileStamp(col, row);
  int& mine = counters.get(col, row);
  if (mine == stamp) return false;
  const bool stood = finer_stood && mine == before;
  mine = stamp;
  if (stood)
    reduce_box(col, row, box);
  else
    reduce_tile(col, row);
  return stood;
}

void c_dib_cache::reduce_tile_2(int col, int row) { reduce_tile(col, row); }
void c_dib_cache::reduce_tile_4(int col, int row) { reduce_tile(col, row); }
void c_dib_cache::reduce_tile_8(int col, int row) { reduce_tile(col, row); }

void c_dib_cache::update_tile(int col, int row) {
  if (factor != 2 && factor != 4 && factor != 8) throw "error";
  if (col < 0 || row < 0 || col >= counters.cols() || row >= counters.rows()) return;
  const int stamp = pic->GetTileStamp(col, row);
  if (counters.get(col, row) == stamp) return;
  counters.get(col, row) = stamp;
  if (factor == 2)
    reduce_tile_2(col, row);
  else if (factor == 4)
    reduce_tile_4(col, row);
  else
    reduce_tile_8(col, row);
}

void draw_dib_frame(c_dib24& dib) {
  if (dib.is_null()) return;
  dib.fill(255, 255, 255);
  draw_dib_frame_lines(dib);
}

bool create_framed_dib(c_dib24& dib, int w, int h) {
  if (!dib.create_grey(w, h, 255)) return false;
  draw_dib_frame_lines(dib);
  return true;
}

void draw_dib_frame_lines(c_dib24& dib) {
  if (dib.is_null()) return;
  const uint32_t grey = 0x757575;
  fill_dib24_column(dib, 0, grey);
  fill_dib24_column(dib, dib.width - 2, grey);
  fill_dib24_column(dib, dib.width - 1, grey);
  fill_dib24_row(dib, 0, grey);
  fill_dib24_row(dib, dib.height - 2, grey);
  fill_dib24_row(dib, dib.height - 1, grey);
}

}  // namespace paint
