/*
 * Checks a record's header against its byte count and hands back a view of the pixels. The result
 * is cleared first and filled only after the last check, so a refusal leaves it empty. Pixels are
 * not copied: the pointer lasts only as long as the caller's data.
 */
#include "foundation/pasted_image_record.h"

#include <cstdint>

#include "foundation/byte_order.h"
#include "foundation/cx_image.h"
#include "foundation/image_codecs.h"
#include "foundation/language.h"

namespace {

int32_t i32(const unsigned char* p) { return static_cast<int32_t>(le32(p)); }

bool fail(AnsiString& error, const char* why) {
  error = AnsiString(tr("The picture sent by another program is damaged",
                        "他のプログラムから送られた画像が壊れています")) +
          " (" + why + ")";
  return false;
}

}  // namespace

bool read_pasted_image_record(const void* data, size_t size, pasted_image_record& out, AnsiString& error) {
  out = pasted_image_record();
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size < pasted_image_pixels_offset) return fail(error, "no header");
  const int32_t w = i32(bytes + 4), h = i32(bytes + 8);
  if (w < 0 || h < 0 || w > max_image_side || h > max_image_side) return fail(error, "size");
  if (w > 0 && h > 0) {
    if (!paint::image_size_allowed(w, h, true, error)) return false;
    // The subtraction cannot wrap, since the size is at least 272 here. A 3 x 2 record needs 24
    // bytes after the header, so 296 in all.
    if (static_cast<size_t>(w) * static_cast<size_t>(h) * 4 > size - pasted_image_pixels_offset)
      return fail(error, "the pixels end early");
  }
  out.width = w;
  out.height = h;
  out.pixels = bytes + pasted_image_pixels_offset;
  return true;
}
