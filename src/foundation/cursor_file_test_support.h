#pragma once
// Cursor files made in memory, for the tests of the cursor reader and of the window layer's
// cursors.

#include <cstdint>
#include <string>
#include <vector>

namespace curtest {

inline void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// One image of a cursor file: its directory values and its bytes.
struct image {
  int width = 0;  // as the directory says (256 written as 0)
  int height = 0;
  int hotspot_x = 0;
  int hotspot_y = 0;
  std::string bytes;
};

// The header of a bitmap image: colour rows and mask rows both counted in the height.
inline std::string bitmap_header(int w, int h, int bits, uint32_t colors_used = 0) {
  std::string s;
  put32(s, 40);
  put32(s, static_cast<uint32_t>(w));
  put32(s, static_cast<uint32_t>(2 * h));
  put16(s, 1);
  put16(s, static_cast<uint32_t>(bits));
  put32(s, 0);
  put32(s, 0);
  put32(s, 0);
  put32(s, 0);
  put32(s, colors_used);
  put32(s, 0);
  return s;
}

// A 32-bit image; argb lists the pixels top row first (0xAARRGGBB); no mask bit set.
inline image argb_image(int w, int h, int hx, int hy, const std::vector<uint32_t>& argb) {
  image im{w, h, hx, hy, bitmap_header(w, h, 32)};
  for (int r = h - 1; r >= 0; --r)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = argb[static_cast<size_t>(r) * w + x];
      im.bytes += static_cast<char>(p & 0xFF);
      im.bytes += static_cast<char>((p >> 8) & 0xFF);
      im.bytes += static_cast<char>((p >> 16) & 0xFF);
      im.bytes += static_cast<char>(p >> 24);
    }
  const int mask_stride = (w + 31) / 32 * 4;
  im.bytes.append(static_cast<size_t>(mask_stride) * h, '\0');
  return im;
}

// The file: the directory, then the images one after another.
inline std::string cursor_file(const std::vector<image>& images) {
  std::string s;
  put16(s, 0);
  put16(s, 2);
  put16(s, static_cast<uint32_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const image& im : images) {
    s += static_cast<char>(im.width & 0xFF);
    s += static_cast<char>(im.height & 0xFF);
    s += '\0';
    s += '\0';
    put16(s, static_cast<uint32_t>(im.hotspot_x));
    put16(s, static_cast<uint32_t>(im.hotspot_y));
    put32(s, static_cast<uint32_t>(im.bytes.size()));
    put32(s, offset);
    offset += static_cast<uint32_t>(im.bytes.size());
  }
  for (const image& im : images) s += im.bytes;
  return s;
}

}  // namespace curtest
