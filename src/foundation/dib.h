#pragma once
// Device-independent bitmaps: pixels laid out as Windows DIBs, because views, thumbnails, file
// exchange and the clipboard all address pixels through that layout. Rows are bottom-up in memory
// and start on 4-byte boundaries; a pixel is blue, green, red (and a fourth byte in 32 bits).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "foundation/task_mem.h"
#include "platform/bitmap_info.h"

// The layout of pixel memory that may belong to someone else (a DIB on the clipboard, a buffer
// of another object): the view never allocates or frees. Line y counted from the top starts at
// bits + stride x (height - y - 1); that needs bottom-up rows, which flip_vertical establishes for
// a top-down (negative height) source. Offsets are computed in size_t: a canvas can pass 4 GiB.
class c_dib_layout {
 public:
  virtual ~c_dib_layout() = default;

  // Width and height from the header, stride from the width; nothing is owned.
  void attach(BITMAPINFOHEADER* header, unsigned char* bits);
  // Pixel x of line y counted from the top.
  unsigned char* pixel_address(int x, int y) const {
    return bits + static_cast<size_t>(stride) * static_cast<size_t>(height - y - 1) +
           static_cast<size_t>(x) * bytes_per_pixel;
  }
  // Height becomes positive and the rows change places top to bottom.
  void flip_vertical();
  // Bytes of pixel memory: stride x |height|.
  size_t image_bytes() const;
  bool is_null() const { return bits == nullptr; }

  BITMAPINFOHEADER* header = nullptr;
  unsigned char* bits = nullptr;
  int width = 0;
  int height = 0;  // as in the header: positive for bottom-up rows
  int stride = 0;
  uint16_t bytes_per_pixel;

 protected:
  explicit c_dib_layout(uint16_t bpp) : bytes_per_pixel(bpp) {}
};

// Bytes per row of a DIB: (bytes per pixel x width) rounded up to a multiple of 4.
int dib_stride(int bytes_per_pixel, int width);

class c_dib8b_base : public c_dib_layout {
 public:
  c_dib8b_base() : c_dib_layout(1) {}
};

class c_dib32b_base : public c_dib_layout {
 public:
  c_dib32b_base() : c_dib_layout(4) {}
};

class c_dib24_base : public c_dib_layout {
 public:
  c_dib24_base() : c_dib_layout(3) {}

  void fill(uint8_t r, uint8_t g, uint8_t b);
  // Colours are packed with red in the low byte, then green, then blue. Nothing for a null DIB.
  void replace_color(uint32_t from, uint32_t to);
  // Moves the content in place; the area nothing is copied into keeps its old pixels.
  void shift(int dx, int dy);
  // Copies the rectangle, clipped to both images, from the same place of the source.
  void copy_rect_from(const c_dib24_base& source, int x, int y, int w, int h);
};

// The owned half of a DIB: the header block and the pixel memory (the "section", zero-filled at
// creation as the platform's are).
class c_dib_section {
 public:
  // Throws "error" when the section exists; false (bits of the layout null) when it cannot be made.
  // With a grey value 0..255, every pixel byte is that value and the row padding 0, as creating
  // and filling would leave it, written once into memory that need not be cleared first.
  bool create(c_dib_layout& layout, int w, int h, int grey = -1);
  bool exists() const { return memory_ != nullptr; }
  BITMAPINFO* info() { return &info_; }

 private:
  struct free_deleter {
    void operator()(unsigned char* p) const { task_mem_free(p); }
  };
  BITMAPINFO info_{};
  std::unique_ptr<unsigned char, free_deleter> memory_;
};

// A 24-bit DIB that owns its pixels; created once (a second create throws).
class c_dib24 : public c_dib24_base {
 public:
  c_dib24() { header = &section_.info()->bmiHeader; }
  ~c_dib24() override = default;
  c_dib24(const c_dib24&) = delete;
  c_dib24& operator=(const c_dib24&) = delete;

  bool create(int w, int h) { return section_.create(*this, w, h); }
  // Created with every pixel (grey, grey, grey): create and fill in one pass.
  bool create_grey(int w, int h, uint8_t grey) { return section_.create(*this, w, h, grey); }
  bool has_section() const { return section_.exists(); }

 private:
  c_dib_section section_;
};

// The 32-bit form of c_dib24.
class c_dib32b : public c_dib32b_base {
 public:
  c_dib32b() { header = &section_.info()->bmiHeader; }
  ~c_dib32b() override = default;
  c_dib32b(const c_dib32b&) = delete;
  c_dib32b& operator=(const c_dib32b&) = delete;

  bool create(int w, int h) { return section_.create(*this, w, h); }
  bool has_section() const { return section_.exists(); }

 private:
  c_dib_section section_;
};

// One line (counted from the top) or one column of a 24-bit DIB in one colour, red in the low
// byte; the composite image draws its frame with them. Out-of-range lines and columns are ignored.
void fill_dib24_row(c_dib24_base& dib, int y, uint32_t color);
void fill_dib24_column(c_dib24_base& dib, int x, uint32_t color);
