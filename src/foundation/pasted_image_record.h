#pragma once
// The image record another program sends to a document window (the data of WM_COPYDATA):
// bytes 4-7 the width, 8-11 the height (little-endian 32-bit), from byte 272 width x height
// pixels of 4 bytes (blue, green, red, alpha), rows top to bottom. The reader proves that the
// record holds every pixel it announces before anyone reads them.

#include <cstddef>

#include "platform/ansi_string.h"

constexpr size_t pasted_image_pixels_offset = 272;

struct pasted_image_record {
  int width = 0;  // 0 or more; an empty record has no pixels to paste
  int height = 0;
  const unsigned char* pixels = nullptr;  // row y at pixels + 4 x width x y
};

// False with a message when the record is shorter than it says, has a negative side or is past
// the program's size limits.
bool read_pasted_image_record(const void* data, size_t size, pasted_image_record& out, AnsiString& error);
