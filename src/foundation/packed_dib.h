#pragma once
// A DIB handed over as one block of bytes (the clipboard's CF_DIB, an image from another
// program): a BITMAPINFOHEADER (or a later, larger header), the three colour masks after a
// 40-byte header with bit-field compression, the colour table, then the rows. The check reads
// only the header and proves that the block holds everything the header announces (header,
// masks, colour table and every row at its stride) before anything else reads the pixels or
// allocates for them.

#include <cstddef>
#include <cstdint>

#include "platform/ansi_string.h"

struct packed_dib_layout {
  uint32_t header_size = 0;
  int width = 0;
  int height = 0;         // always positive
  bool top_down = false;  // the header's height was negative
  int bits = 0;           // 1, 4, 8, 16, 24 or 32
  uint32_t compression = 0;
  size_t colors_offset = 0;  // the colour table, 4 bytes an entry
  size_t color_count = 0;
  size_t pixels_offset = 0;
  size_t stride = 0;  // bytes a row: (width x bits + 31) / 32 x 4
  size_t bytes = 0;   // pixels_offset + stride x height: what the block must hold

  // Row y counted from the top, inside the block the layout was checked against.
  const unsigned char* row(const unsigned char* block, int y) const {
    const size_t r = static_cast<size_t>(top_down ? y : height - 1 - y);
    return block + pixels_offset + stride * r;
  }
};

// False with a message for the user when the block is damaged or of a kind that cannot be read
// (compression other than none or bit fields, bit fields with fewer than 16 bits a pixel, a
// size past the program's limits).
bool check_packed_dib(const unsigned char* block, size_t size, packed_dib_layout& out, AnsiString& error);
