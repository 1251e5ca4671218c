#include "foundation/packed_dib.h"

#include "foundation/byte_order.h"
#include "foundation/cx_image.h"
#include "foundation/image_codecs.h"
#include "foundation/language.h"
#include "platform/bitmap_info.h"

namespace {

bool fail(AnsiString& error, const char* why) {
  error = AnsiString(tr("The picture is damaged", "画像データが壊れています")) + " (" + why + ")";
  return false;
}

}  // namespace

bool check_packed_dib(const unsigned char* block, size_t size, packed_dib_layout& out, AnsiString& error) {
  out = packed_dib_layout();
  if (!block || size < sizeof(BITMAPINFOHEADER)) return fail(error, "no header");
  const uint32_t header_size = le32(block);
  if (header_size < sizeof(BITMAPINFOHEADER) || header_size > size) return fail(error, "header size");
  const int32_t width = static_cast<int32_t>(le32(block + 4));
  const int32_t height = static_cast<int32_t>(le32(block + 8));
  const uint32_t bits = le16(block + 14), compression = le32(block + 16), colors_used = le32(block + 32);
  if (width <= 0) return fail(error, "width");
  if (height == 0 || height == INT32_MIN) return fail(error, "height");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return fail(error, "bits per pixel");
  if (compression != BI_RGB && compression != BI_BITFIELDS) return fail(error, "compressed pictures cannot be read");
  if (compression == BI_BITFIELDS && bits < 16) return fail(error, "bit fields");
  const long long rows = height < 0 ? -static_cast<long long>(height) : height;
  if (!paint::image_size_allowed(width, rows, false, error)) return false;

  size_t colors = colors_used;
  if (bits <= 8) {
    const uint32_t full = 1u << bits;
    if (colors_used > full) return fail(error, "colour table size");
    if (colors_used == 0) colors = full;
  } else if (colors_used > 256) {
    // A table beside direct colours only suggests a palette; more than 256 entries is no table.
    return fail(error, "colour table size");
  }
  // A 40-byte header with bit fields is followed by its three masks; later headers hold them.
  const size_t masks = compression == BI_BITFIELDS && header_size == sizeof(BITMAPINFOHEADER) ? 12 : 0;
  const size_t colors_offset = header_size + masks;
  const size_t pixels_offset = colors_offset + colors * 4;
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t bytes = pixels_offset + stride * static_cast<size_t>(rows);
  if (pixels_offset > size || bytes > size) return fail(error, "the rows end early");

  out.header_size = header_size;
  out.width = width;
  out.height = static_cast<int>(rows);
  out.top_down = height < 0;
  out.bits = static_cast<int>(bits);
  out.compression = compression;
  out.colors_offset = colors_offset;
  out.color_count = colors;
  out.pixels_offset = pixels_offset;
  out.stride = stride;
  out.bytes = bytes;
  return true;
}
