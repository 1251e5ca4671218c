// BMP files: uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel (with or without bit-field masks),
// bottom-up or top-down, with the core, info and later headers. Every size and offset is checked
// against the file before anything is allocated. Written files are 24-bit, bottom-up, uncompressed.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/image_codecs.h"
#include "foundation/language.h"
#include "platform/bitmap_info.h"

namespace paint {
namespace {

constexpr size_t file_header_bytes = 14;

uint32_t u16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(unsigned char* p, uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}
void put32(unsigned char* p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

// One colour channel of a bit-field pixel, widened to 8 bits.
struct channel_mask {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  explicit channel_mask(uint32_t m) : mask(m) {
    if (!m) return;
    while (!(m & 1)) m >>= 1, ++shift;
    max = m;  // the field's largest value; gaps in a mask are taken as they come
  }
  unsigned char get(uint32_t px) const {
    if (!max) return 0;
    return static_cast<unsigned char>(((px & mask) >> shift) * 255u / max);
  }
};

struct bmp_info {
  long long width = 0;
  long long height = 0;  // negative: rows top-down
  int bits = 0;
  uint32_t compression = BI_RGB;
  uint32_t masks[3] = {0, 0, 0};
  const unsigned char* palette = nullptr;
  int palette_size = 0;
  int palette_entry = 4;  // bytes per palette entry: 3 in the core header
};

bool fail(AnsiString& error, const char* why) {
  error = damaged_file_message(why);
  return false;
}

bool read_bmp_info(const unsigned char* data, size_t size, bmp_info& info, size_t& pixel_offset, AnsiString& error) {
  if (size < file_header_bytes + 12 || data[0] != 'B' || data[1] != 'M') return fail(error, tr("no BMP header", "BMP のヘッダーがありません"));
  const unsigned char* h = data + file_header_bytes;
  const uint32_t header_size = u32(h);
  if (header_size < 12 || header_size > size - file_header_bytes) return fail(error, tr("BMP header size", "BMP のヘッダーの大きさ"));
  size_t after_header = file_header_bytes + header_size;
  if (header_size == 12) {
    info.width = u16(h + 4);
    info.height = u16(h + 6);
    info.bits = static_cast<int>(u16(h + 10));
    info.palette_entry = 3;
  } else {
    if (header_size < 40) return fail(error, tr("BMP header size", "BMP のヘッダーの大きさ"));
    info.width = static_cast<int32_t>(u32(h + 4));
    info.height = static_cast<int32_t>(u32(h + 8));
    info.bits = static_cast<int>(u16(h + 14));
    info.compression = u32(h + 16);
    info.palette_size = static_cast<int>(std::min<uint32_t>(u32(h + 32), 256));
    if (info.compression == BI_BITFIELDS) {
      // Later headers hold the three masks; after the 40-byte header they follow it.
      const size_t masks_end = file_header_bytes + 40 + 12;
      if (size < masks_end) return fail(error, tr("BMP bit-field masks", "BMP のビットフィールドのマスク"));
      after_header = std::max(after_header, masks_end);
      for (int i = 0; i < 3; ++i) info.masks[i] = u32(h + 40 + 4 * i);
    }
  }
  switch (info.bits) {
    case 1: case 4: case 8: case 24: break;
    case 16: case 32:
      if (info.compression == BI_RGB) {
        if (info.bits == 16) info.masks[0] = 0x7C00, info.masks[1] = 0x03E0, info.masks[2] = 0x001F;
        else info.masks[0] = 0xFF0000, info.masks[1] = 0xFF00, info.masks[2] = 0xFF;
        info.compression = BI_BITFIELDS;
      }
      break;
    default: return fail(error, tr("BMP bits per pixel", "BMP の 1 ピクセルあたりのビット数"));
  }
  if (info.compression != BI_RGB && !(info.compression == BI_BITFIELDS && info.bits >= 16))
    return fail(error, tr("compressed BMP files are not supported", "圧縮された BMP ファイルには対応していません"));
  if (info.bits <= 8) {
    const int full = 1 << info.bits;
    if (info.palette_size == 0 || info.palette_size > full) info.palette_size = full;
    const size_t bytes = static_cast<size_t>(info.palette_size) * info.palette_entry;
    // A palette cut short by the pixel data (or the file's end) is taken as far as it goes.
    const uint32_t offset = u32(data + 10);
    const size_t available = (offset > after_header && offset <= size ? offset : size) - after_header;
    if (bytes > available) info.palette_size = static_cast<int>(available / info.palette_entry);
    info.palette = data + after_header;
    after_header += static_cast<size_t>(info.palette_size) * info.palette_entry;
  }
  const uint32_t offset = u32(data + 10);
  pixel_offset = offset >= after_header && offset < size ? offset : after_header;
  return true;
}

void decode_row(const bmp_info& info, const unsigned char* src, unsigned char* out, int w) {
  const channel_mask r(info.masks[0]), g(info.masks[1]), b(info.masks[2]);
  switch (info.bits) {
    case 24: std::memcpy(out, src, static_cast<size_t>(w) * 3); return;
    case 16:
    case 32:
      for (int x = 0; x < w; ++x) {
        const uint32_t px = info.bits == 16 ? u16(src + 2 * x) : u32(src + 4 * x);
        out[x * 3] = b.get(px);
        out[x * 3 + 1] = g.get(px);
        out[x * 3 + 2] = r.get(px);
      }
      return;
    default: {
      const int per_byte = 8 / info.bits, mask = (1 << info.bits) - 1;
      for (int x = 0; x < w; ++x) {
        const int shift = 8 - info.bits * (x % per_byte + 1);
        const int index = (src[x / per_byte] >> shift) & mask;
        unsigned char* p = out + x * 3;
        if (index < info.palette_size) {
          const unsigned char* c = info.palette + static_cast<size_t>(index) * info.palette_entry;
          p[0] = c[0], p[1] = c[1], p[2] = c[2];
        } else {
          p[0] = p[1] = p[2] = 0;
        }
      }
    }
  }
}

}  // namespace

bool decode_bmp(const unsigned char* data, size_t size, image_kit& out, AnsiString& error) {
  out.allocate(0, 0, false);
  bmp_info info;
  size_t offset = 0;
  if (!read_bmp_info(data, size, info, offset, error)) return false;
  const long long w = info.width;
  const long long h = info.height < 0 ? -info.height : info.height;
  if (!image_size_allowed(w, h, false, error)) return false;
  const size_t stride = (static_cast<size_t>(w) * info.bits + 31) / 32 * 4;
  // The last row may lack its padding: some writers stop at the last pixel.
  const size_t last_row = (static_cast<size_t>(w) * info.bits + 7) / 8;
  if (offset > size || size - offset < stride * static_cast<size_t>(h - 1) + last_row)
    return fail(error, tr("the pixel data ends early", "ピクセルデータが途中で終わっています"));
  if (!out.allocate(static_cast<int>(w), static_cast<int>(h), false)) return false;
  for (long long r = 0; r < h; ++r) {
    // Memory rows of the result are bottom-up, as those of a bottom-up file.
    const long long file_row = info.height < 0 ? h - 1 - r : r;
    decode_row(info, data + offset + stride * static_cast<size_t>(file_row), out.row(static_cast<int>(r)),
               static_cast<int>(w));
  }
  return true;
}

bool encode_bmp(const image_kit& image, std::string& out, AnsiString& error) {
  out.clear();
  if (image.empty()) return false;
  const size_t pixels = static_cast<size_t>(image.row_bytes) * image.height;
  const size_t total = file_header_bytes + 40 + pixels;
  if (total > 0xFFFFFFFFu) {
    error = tr("BMP files hold at most 4 GiB.", "BMP ファイルは 4 GiB までです。");
    return false;
  }
  try {
    out.assign(file_header_bytes + 40, '\0');
    out.reserve(total);
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  p[0] = 'B';
  p[1] = 'M';
  put32(p + 2, static_cast<uint32_t>(total));
  put32(p + 10, file_header_bytes + 40);
  unsigned char* h = p + file_header_bytes;
  put32(h, 40);
  put32(h + 4, static_cast<uint32_t>(image.width));
  put32(h + 8, static_cast<uint32_t>(image.height));
  put16(h + 12, 1);
  put16(h + 14, 24);
  put32(h + 16, BI_RGB);
  put32(h + 20, static_cast<uint32_t>(pixels));
  out.append(reinterpret_cast<const char*>(image.row(0)), pixels);  // reserved: cannot throw
  return true;
}

}  // namespace paint
