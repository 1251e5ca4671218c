/*
 * Turns the bytes of a cursor file into one 32-bit picture with its hotspot. load_cursor_file
 * brings the file into memory and hands it to read_cursor_file, which checks the directory, picks
 * one entry and decodes that entry alone, through read_png or read_bitmap. Entries point into the
 * caller's buffer, which must stay in place until the call returns. The decoders may leave a
 * half-filled result behind, so read_cursor_file empties it again when one of them fails.
 */
#include "foundation/cursor_file.h"

#include <cstdlib>
#include <cstring>

#include "foundation/byte_order.h"
#include "foundation/image_codecs.h"
#include "foundation/language.h"
#include "platform/file_stream.h"

namespace {

constexpr size_t directory_bytes = 6;
constexpr size_t entry_bytes = 16;
constexpr size_t info_header_bytes = 40;

// Returns false so that a check can set the message and leave in one statement. The sentence
// follows the interface language; the reason in brackets stays as given.
bool fail(AnsiString& error, const char* why) {
  error = AnsiString(tr("The cursor file is damaged", "カーソルファイルが壊れています")) + " (" + why + ")";
  return false;
}

struct entry {
  const unsigned char* data = nullptr;
  size_t size = 0;
  int hotspot_x = 0;
  int hotspot_y = 0;
};

bool is_png(const entry& e) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return e.size >= 8 && std::memcmp(e.data, signature, 8) == 0;
}

// Copies the decoded kit into the cursor's layout: B, G, R bytes and a separate alpha plane become
// one number a pixel, so bytes 33 22 11 with alpha FF give 0xFF112233.
bool read_png(const entry& e, cursor_image& out, AnsiString& error) {
  paint::image_kit kit;
  AnsiString why;
  if (!paint::decode_png(e.data, e.size, kit, why)) return fail(error, "PNG image");
  if (kit.width > max_cursor_side || kit.height > max_cursor_side) return fail(error, "image too large");
  out.width = kit.width;
  out.height = kit.height;
  out.pixels.resize(static_cast<size_t>(kit.width) * kit.height);
  for (int y = 0; y < kit.height; ++y) {
    const int r = kit.height - 1 - y;  // the kit's rows are bottom-up
    const unsigned char* px = kit.row(r);
    const unsigned char* a = kit.alpha ? kit.alpha_row(r) : nullptr;
    for (int x = 0; x < kit.width; ++x) {
      // Unsigned on purpose: 255 shifted left by 24 does not fit a signed int. A picture without
      // an alpha plane is opaque throughout.
      const uint32_t alpha = a ? a[x] : 255;
      out.pixels[static_cast<size_t>(y) * kit.width + x] =
          alpha << 24 | static_cast<uint32_t>(px[3 * x + 2]) << 16 | px[3 * x + 1] << 8 | px[3 * x];
    }
  }
  return true;
}

// A bitmap image: the header, the colour table, the colour rows, then the mask rows (one bit a
// pixel, 1 = the screen shows through), all rows bottom-up and padded to 4 bytes.
bool read_bitmap(const entry& e, cursor_image& out, AnsiString& error) {
  if (e.size < info_header_bytes) return fail(error, "image header");
  const unsigned char* h = e.data;
  const uint32_t header_size = le32(h);
  // A header longer than 40 bytes is accepted; the colour table is then looked for after its
  // stated length, not after byte 40.
  if (header_size < info_header_bytes || header_size > e.size) return fail(error, "image header size");
  const int32_t width = static_cast<int32_t>(le32(h + 4));
  const int32_t both_heights = static_cast<int32_t>(le32(h + 8));  // colour rows and mask rows
  const uint32_t bits = le16(h + 14), compression = le32(h + 16), colours_used = le32(h + 32);
  if (width <= 0 || width > max_cursor_side) return fail(error, "image width");
  // The field counts colour rows and mask rows together: an image 3 high says 6, and 7 is refused.
  // Read as signed, 0xFFFFFFFA is -6 and is refused too.
  if (both_heights <= 0 || both_heights % 2 || both_heights / 2 > max_cursor_side) return fail(error, "image height");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return fail(error, "bits per pixel");
  if (compression != 0) return fail(error, "compressed image");
  const int height = both_heights / 2;
  size_t table = 0;
  // A count of 0 means a full table, 256 colours for 8 bits. A count above what the bits can name
  // is refused.
  if (bits <= 8) {
    const uint32_t full = 1u << bits;
    if (colours_used > full) return fail(error, "colour table size");
    table = colours_used ? colours_used : full;
  }
  // Bits a row, rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which take 4
  // words or 16 bytes.
  const size_t colour_stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t mask_stride = (static_cast<size_t>(width) + 31) / 32 * 4;
  const size_t table_at = header_size, colours_at = table_at + table * 4;
  const size_t mask_at = colours_at + colour_stride * static_cast<size_t>(height);
  // The one bound that the pixel loops below rely on, made before the pixels are allocated. For 4
  // x 3 pixels of 32 bits it asks for 40 + 3 * 16 + 3 * 4 = 100 bytes.
  if (mask_at + mask_stride * static_cast<size_t>(height) > e.size) return fail(error, "the image ends early");

  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<size_t>(width) * height, 0);
  // A 32-bit image whose alpha bytes are all 0 counts as having no alpha: its mask decides, as for
  // fewer bits. One non-zero alpha byte makes the mask irrelevant.
  bool any_alpha = false;
  if (bits == 32) {
    for (int r = 0; r < height && !any_alpha; ++r)
      for (int x = 0; x < width; ++x)
        if (e.data[colours_at + colour_stride * r + 4 * x + 3]) any_alpha = true;
  }
  for (int y = 0; y < height; ++y) {
    const size_t r = static_cast<size_t>(height - 1 - y);
    const unsigned char* row = e.data + colours_at + colour_stride * r;
    const unsigned char* mask = e.data + mask_at + mask_stride * r;
    for (int x = 0; x < width; ++x) {
      uint32_t b = 0, g = 0, red = 0, alpha = 255;
      if (bits >= 24) {
        const unsigned char* p = row + static_cast<size_t>(x) * (bits / 8);
        b = p[0], g = p[1], red = p[2];
        if (any_alpha) alpha = p[3];
      } else {
        const int per_byte = 8 / static_cast<int>(bits);
        // The leftmost pixel sits in the highest bits. With 4 bits, x = 0 gives a shift of 4 and x
        // = 1 a shift of 0.
        const int shift = 8 - static_cast<int>(bits) * (x % per_byte + 1);
        const uint32_t index = (row[x / per_byte] >> shift) & ((1u << bits) - 1);
        // An index past a shortened table leaves the pixel black instead of reading the colour
        // rows as a colour.
        if (index < table) {
          const unsigned char* c = e.data + table_at + index * 4;
          b = c[0], g = c[1], red = c[2];
        }
      }
      const bool screen = (mask[x / 8] >> (7 - x % 8)) & 1;
      if (!any_alpha && screen) {
        // Transparent where the colour is black; elsewhere the screen would be inverted, which
        // is shown as black so that the pixel stays visible.
        alpha = (b | g | red) ? 255 : 0;
        b = g = red = 0;
      }
      out.pixels[static_cast<size_t>(y) * width + x] = alpha << 24 | red << 16 | g << 8 | b;
    }
  }
  return true;
}

// Sizes 16 and 48 are both 16 away, so between them the depth decides.
int distance_from_32(int side) { return side > 32 ? side - 32 : 32 - side; }

}  // namespace

// Every entry is checked, also those that are not picked, so one bad entry refuses the whole file.
bool read_cursor_file(const unsigned char* data, size_t size, cursor_image& out, AnsiString& error) {
  out = cursor_image();
  if (size < directory_bytes) return fail(error, "no cursor header");
  if (le16(data) != 0 || le16(data + 2) != 2) return fail(error, "not a cursor file");
  const size_t count = le16(data + 4);
  if (count == 0) return fail(error, "no image");
  if (directory_bytes + count * entry_bytes > size) return fail(error, "the image list ends early");

  // The entry nearest to 32 pixels, the deeper of equals, the first of identical ones.
  entry best;
  // A depth of -1 marks that nothing is chosen yet, so the first entry is taken whatever its
  // distance.
  int best_distance = 0, best_bits = -1;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* d = data + directory_bytes + i * entry_bytes;
    const uint32_t bytes = le32(d + 8), offset = le32(d + 12);
    // The offset is compared first, so that size - offset cannot wrap; adding the two 32-bit
    // values instead could.
    if (offset > size || bytes > size - offset || bytes == 0) return fail(error, "image offset or size");
    entry e{data + offset, bytes, static_cast<int>(le16(d + 4)), static_cast<int>(le16(d + 6))};
    // One byte cannot hold 256, which the directory writes as 0. This width serves the choice
    // only; the result's size comes from the image itself.
    const int side = d[0] ? d[0] : 256;
    // A PNG competes as 32 bits deep without being decoded. For a bitmap the depth is at byte 14
    // of its header, hence the length check before reading it.
    int bits = 32;
    if (!is_png(e)) {
      if (bytes < info_header_bytes) return fail(error, "image header");
      bits = static_cast<int>(le16(e.data + 14));
    }
    const int distance = distance_from_32(side);
    if (best_bits < 0 || distance < best_distance || (distance == best_distance && bits > best_bits)) {
      best = e;
      best_distance = distance;
      best_bits = bits;
    }
  }
  if (!(is_png(best) ? read_png(best, out, error) : read_bitmap(best, out, error))) {
    out = cursor_image();
    return false;
  }
  // The hotspot is an unsigned 16-bit value, so it can only lie too far right or down: 9 in an
  // image 4 wide becomes 3.
  out.hotspot_x = best.hotspot_x < out.width ? best.hotspot_x : out.width - 1;
  out.hotspot_y = best.hotspot_y < out.height ? best.hotspot_y : out.height - 1;
  return true;
}

bool load_cursor_file(const AnsiString& path, cursor_image& out, AnsiString& error) {
  // Emptied here as well, because a file that cannot be opened or is too large never reaches
  // read_cursor_file.
  out = cursor_image();
  // The largest image a cursor can hold, as 32-bit pixels with its mask, with room for a few.
  constexpr long long largest_file = 4 << 20;
  std::string bytes;
  try {
    TFileStream f(path, fmOpenRead);
    const long long size = f.Size();
    // Tested before the resize, so a file above 4 MiB is refused without memory being taken for
    // it.
    if (size > largest_file) return fail(error, "file too large");
    bytes.resize(static_cast<size_t>(size));
    f.ReadBuffer(bytes.data(), size);
  } catch (const EStreamError&) {
    error = AnsiString(tr("The cursor file cannot be read: ", "カーソルファイルを読めません: ")) + path;
    return false;
  }
  return read_cursor_file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out, error);
}
