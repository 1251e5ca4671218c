#pragma once
// A brush tip raster: a square of 16-bit coverage values (0 none .. 255 full for tips; the dab
// buffers reuse it for 16-bit coverage) inside a one-element frame that reads as zero, so
// bilinear sampling at the edge needs no bounds checks.

#include <cstdint>

class c_dib24_base;

namespace paint {

// The buffer is allocated once at (allocated size + 2) squared; size may later be set smaller by
// the tip factory and the dab buffers, which reuse one buffer for every dab. Element (x, y) is
// data[y * stride + x] for x, y from -1 (the frame) to size. Allocation failure throws
// qv_bad_alloc.
class BrushBitmap {
 public:
  // size x size, everything zero. A negative size counts as 0.
  explicit BrushBitmap(int size);
  // The top-left square of side min(width, height) of a 24-bit image; element = 255 minus the
  // first byte (blue) of the pixel, rows from the top, so black ink gives full coverage. A null
  // image gives an empty tip.
  explicit BrushBitmap(const c_dib24_base& dib);
  virtual ~BrushBitmap();
  BrushBitmap(const BrushBitmap&) = delete;
  BrushBitmap& operator=(const BrushBitmap&) = delete;

  uint16_t* row(int y) const { return data + static_cast<long>(y) * stride; }
  uint16_t& at(int x, int y) const { return row(y)[x]; }
  // The side the buffer was allocated for: size never exceeds it.
  int capacity() const { return stride - 2; }

  // Zeroes the frame around the current size, once (until size changes and the flag is reset).
  void clear_border();

  uint8_t border_cleared = 0;
  int stride = 0;
  int size = 0;
  uint16_t* data = nullptr;
  uint16_t* buffer = nullptr;

 private:
  void allocate(int side);
};

}  // namespace paint
