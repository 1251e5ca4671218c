#pragma once
// libpng and libjpeg used alone, the plain way their manuals show, for tests and benchmarks to
// compare the program's image code against: what a reference decoder reads from a file, and the
// same encoding work done by the library on its own. Not used by the program.

#include <cstdio>  // jpeglib needs FILE declared first

#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <string>

#include "foundation/image_codecs.h"

namespace qvref {

// Decoded rows from the top, `channels` bytes a pixel, in new memory (not cleared first) taken as
// the program takes its pixel memory, so that a comparison shows the library's work alone.
struct decoded {
  paint::byte_buffer pixels;
  int width = 0, height = 0, channels = 0;
  unsigned char* row(int y) const { return pixels.get() + static_cast<size_t>(width) * channels * y; }
};

// An 8-bit RGB PNG file into blue, green, red rows, with an opaque fourth byte when channels is 4.
inline decoded libpng_decode_bgr(const std::string& path, int channels) {
  FILE* f = std::fopen(path.c_str(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_bgr(png);
  if (channels == 4) png_set_filler(png, 255, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  decoded out;
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.channels = channels;
  out.pixels = paint::allocate_bytes(static_cast<size_t>(out.width) * channels * out.height);
  for (int y = 0; y < out.height; ++y) png_read_row(png, out.row(y), nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return out;
}

// A JPEG file into rows of the given colour space (JCS_RGB, JCS_EXT_BGR, JCS_EXT_BGRA, ...).
inline decoded libjpeg_decode(const std::string& path, J_COLOR_SPACE space) {
  FILE* f = std::fopen(path.c_str(), "rb");
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  d.out_color_space = space;
  jpeg_start_decompress(&d);
  decoded out;
  out.width = static_cast<int>(d.output_width);
  out.height = static_cast<int>(d.output_height);
  out.channels = d.output_components;
  out.pixels = paint::allocate_bytes(static_cast<size_t>(out.width) * out.channels * out.height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW r = out.row(static_cast<int>(d.output_scanline));
    jpeg_read_scanlines(&d, &r, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(f);
  return out;
}

// Rows from the top in the given colour space (JCS_GRAYSCALE one byte a pixel, JCS_CMYK four,
// JCS_RGB or JCS_EXT_BGR three) into a JPEG file.
inline std::string libjpeg_encode(const unsigned char* pixels, int w, int h, J_COLOR_SPACE space, int quality,
                                  bool progressive) {
  const int components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = components;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = const_cast<unsigned char*>(pixels) + static_cast<size_t>(c.next_scanline) * w * components;
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return out;
}

}  // namespace qvref
