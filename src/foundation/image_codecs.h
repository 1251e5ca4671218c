#pragma once
// The decoders, encoders and resamplers behind cx_image. Pixels are kept in the layout of a
// 24-bit DIB so that images and DIBs exchange rows without conversion.

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/ansi_string.h"

namespace paint {

struct free_deleter {
  void operator()(unsigned char* p) const { std::free(p); }
};
// Raw pixel memory from malloc: no zero fill for what the decoder overwrites anyway, and a failed
// allocation is a null pointer, not an exception through a C library. Picture-sized buffers are
// asked for in huge pages, so filling one takes a fault per 2 MiB instead of one per 4 KiB.
using byte_buffer = std::unique_ptr<unsigned char, free_deleter>;
byte_buffer allocate_bytes(size_t n);

// Decoded pixels: rows bottom-up, blue-green-red, each row padded to 4 bytes (a 24-bit DIB's
// layout), and an optional alpha plane of width x height bytes with rows bottom-up too. Empty
// (no pixels) until allocate succeeds.
struct image_kit {
  int width = 0;
  int height = 0;
  int row_bytes = 0;
  byte_buffer pixels;
  byte_buffer alpha;

  // False (and empty) when the memory cannot be had.
  bool allocate(int w, int h, bool with_alpha);
  bool empty() const { return !pixels; }
  // Memory row r counted from the bottom.
  unsigned char* row(int r) const { return pixels.get() + static_cast<size_t>(row_bytes) * r; }
  unsigned char* alpha_row(int r) const { return alpha.get() + static_cast<size_t>(width) * r; }
};

// Checks a decoded size against the program's limits before anything is allocated; on refusal
// says why in error.
bool image_size_allowed(long long w, long long h, bool with_alpha, AnsiString& error);

// Each decoder leaves out empty and explains in error when the data is refused.
bool decode_png(const unsigned char* data, size_t size, image_kit& out, AnsiString& error);
bool decode_jpeg(const unsigned char* data, size_t size, image_kit& out, AnsiString& error);
bool decode_bmp(const unsigned char* data, size_t size, image_kit& out, AnsiString& error);

// PNG files are written with the "up" row filter at this zlib level, in bands deflated side by side
// on the worker pool: a 4000 x 3000 photo is saved in a small part of the time libpng's defaults
// (level 6, every filter tried on every row, one thread) take, in a file about a seventh larger.
constexpr int png_save_level = 1;
bool encode_png(const image_kit& image, std::string& out, AnsiString& error);
bool encode_jpeg(const image_kit& image, int quality, std::string& out, AnsiString& error);
// The same JPEG as encode_jpeg makes of an image whose rows, from the top, row(y) gives (width
// three-byte B, G, R pixels each), handed to sink in pieces as the library writes them; nothing is
// held whole. False when the library fails (error says why) or the sink refuses a piece (error is
// left for the sink's owner to set).
using jpeg_row_source = std::function<const unsigned char*(int y)>;
using jpeg_byte_sink = std::function<bool(const unsigned char* bytes, size_t n)>;
bool encode_jpeg_rows(int width, int height, int quality, const jpeg_row_source& row, const jpeg_byte_sink& sink,
                      AnsiString& error);
bool encode_bmp(const image_kit& image, std::string& out, AnsiString& error);

// Smooth resampling into a new w x h image; shrinking averages over each pixel's footprint.
enum class resample_filter { linear, cubic };
bool resample_image(const image_kit& src, image_kit& dst, int w, int h, resample_filter filter);

// "<what> (<detail>)" in the current language, for decoder failures.
AnsiString damaged_file_message(const char* detail);

}  // namespace paint
