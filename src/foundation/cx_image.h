#pragma once
// Raster image files (BMP, JPEG, PNG): loading, saving, row access and resampling.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/ansi_string.h"
#include "platform/hook.h"

// Decoded images above these sizes are refused with a message: at most this many pixels a side,
// and at most image_byte_limit() bytes of pixels (1 GiB). Fuzzing lowers the byte limit.
constexpr int max_image_side = 30000;
extern hook<size_t()> image_byte_limit;

namespace paint {

struct image_kit;

// File types, numbered as the image files of the Windows version named them.
enum : int { image_type_none = 0, image_type_bmp = 1, image_type_jpeg = 3, image_type_png = 4 };
// The type of a path's extension, case-insensitively; image_type_none for any other.
int image_type_of(const AnsiString& path);

// The JPEG file that an image of these rows saved by cx_image::save would be, byte for byte, made
// without the image: row(y) gives line y from the top (width B, G, R pixels), encoded as read
// and written as save writes. "" on success, else which file and why (save's messages).
AnsiString save_jpeg_rows(const AnsiString& path, int width, int height,
                          const std::function<const unsigned char*(int y)>& row);

// One image of 24 bits per pixel, optionally with an alpha plane. Lines are counted from the top
// (line y is memory row height - y - 1, as in a DIB). The cached fields are refreshed after every
// load, decode and resample; a failed load leaves an empty image (0 x 0) and says why in
// last_error. Nothing here throws.
class cx_image {
 public:
  cx_image();
  // Only 24 bits per pixel is kept: other depths make a 24-bit image all the same.
  cx_image(int w, int h, int bits_per_pixel);
  virtual ~cx_image();
  cx_image(const cx_image&) = delete;
  cx_image& operator=(const cx_image&) = delete;

  bool load(const AnsiString& path);
  bool decode(const void* data, size_t size, int type);
  // False, writing nothing, for an empty image or an unknown extension. Saved as documents are
  // (c_write_stream_temp): the old file, kept as "<path>.bak", is replaced only once the new one
  // is written completely and flushed to the disk, and the new one keeps its permissions. A
  // failure says in last_error which file and why.
  bool save(const AnsiString& path);
  bool encode(int type, std::string& out);

  unsigned char* pixel_address(int x, int y) const;
  // Null without an alpha plane.
  unsigned char* alpha_address(int x, int y) const;
  bool has_alpha() const;
  // Adds an opaque alpha plane (255 everywhere) when there is none.
  bool create_alpha();
  bool make_24bit();
  bool is_valid() const;

  // The smooth resampler (linear, averaging when shrinking) and the sharper one (cubic,
  // averaging when shrinking), each into dest, which is replaced.
  bool resample_to(int w, int h, cx_image* dest) const;
  bool resample2_to(int w, int h, cx_image* dest) const;

  const AnsiString& last_error() const { return error_; }

  int width = 0;
  int height = 0;
  int row_bytes = 0;  // rows are padded to 4 bytes
  int bytes_per_pixel = 3;
  bool alpha = false;

 private:
  void refresh();

  std::unique_ptr<image_kit> kit_;
  AnsiString error_;
};

}  // namespace paint
