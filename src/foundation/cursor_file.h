#pragma once
// Cursor files (".cur"): a directory of images, each a device-independent bitmap with its
// transparency mask or a PNG, and the hotspot of each. The reader takes the image nearest to 32
// x 32 pixels (the size of the screen's cursors), the deeper one of two of that size, and
// checks every size, count and offset against the file before it reads or allocates anything:
// a file that is short or lies about its sizes is refused with the reason.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ansi_string.h"

// A cursor's largest side; larger images are refused.
constexpr int max_cursor_side = 256;

struct cursor_image {
  int width = 0;
  int height = 0;
  int hotspot_x = 0;  // inside the image (a hotspot outside is moved to the nearest edge pixel)
  int hotspot_y = 0;
  // 0xAARRGGBB, not premultiplied, rows top to bottom. Mask pixels that invert the screen, which
  // a cursor here cannot do, are opaque black.
  std::vector<uint32_t> pixels;
};

bool read_cursor_file(const unsigned char* data, size_t size, cursor_image& out, AnsiString& error);
// Reads the whole file first; a missing file is refused like a damaged one.
bool load_cursor_file(const AnsiString& path, cursor_image& out, AnsiString& error);
