#include "foundation/image_codecs.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/cx_image.h"
#include "foundation/language.h"

hook<size_t()> image_byte_limit([] { return size_t{1} << 30; });

namespace paint {

byte_buffer allocate_bytes(size_t n) {
  constexpr size_t huge_page = size_t{2} << 20;
  if (n < 2 * huge_page) return byte_buffer(static_cast<unsigned char*>(std::malloc(n ? n : 1)));
  const size_t rounded = (n + huge_page - 1) / huge_page * huge_page;
  void* p = std::aligned_alloc(huge_page, rounded);
  if (p) ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint only: without huge pages all still works
  return byte_buffer(static_cast<unsigned char*>(p));
}

bool image_kit::allocate(int w, int h, bool with_alpha) {
  pixels.reset();
  alpha.reset();
  width = height = row_bytes = 0;
  if (w <= 0 || h <= 0) return false;
  const int rb = (w * 3 + 3) / 4 * 4;
  byte_buffer p = allocate_bytes(static_cast<size_t>(rb) * h);
  byte_buffer a;
  if (with_alpha) a = allocate_bytes(static_cast<size_t>(w) * h);
  if (!p || (with_alpha && !a)) return false;
  // Row padding is written to files as it is: keep it zero.
  if (rb > w * 3)
    for (int r = 0; r < h; ++r) std::memset(p.get() + static_cast<size_t>(rb) * r + w * 3, 0, rb - w * 3);
  pixels = std::move(p);
  alpha = std::move(a);
  width = w;
  height = h;
  row_bytes = rb;
  return true;
}

bool image_size_allowed(long long w, long long h, bool with_alpha, AnsiString& error) {
  char text[300];
  if (w <= 0 || h <= 0) {
    std::snprintf(text, sizeof text, "%s",
                  tr("The image has no pixels.", "画像にピクセルがありません。"));
    error = text;
    return false;
  }
  // The sides are checked first so that the byte count cannot overflow.
  const bool too_wide = w > max_image_side || h > max_image_side;
  if (too_wide || static_cast<size_t>((w * 3 + 3) / 4 * 4 * h + (with_alpha ? w * h : 0)) > image_byte_limit()) {
    std::snprintf(text, sizeof text,
                  tr("The image is too large: %lld x %lld pixels (at most %d pixels a side and %zu MiB "
                     "of pixels).",
                     "画像が大きすぎます: %lld x %lld ピクセル（一辺 %d ピクセル、ピクセルデータ %zu MiB "
                     "まで）。"),
                  w, h, max_image_side, image_byte_limit() >> 20);
    error = text;
    return false;
  }
  return true;
}

AnsiString damaged_file_message(const char* detail) {
  char text[400];
  std::snprintf(text, sizeof text, "%s (%s)",
                tr("The image file is damaged or not of its type",
                   "画像ファイルが壊れているか、形式が違います"),
                detail);
  return text;
}

}  // namespace paint
