#pragma once
// One paper texture file below texture/, found by the brush manager at start-up. Its two 8-bit
// planes (the values and their inverse) are read when a brush first takes it.

#include <cstdint>

#include "foundation/bitmap.h"
#include "foundation/dib.h"
#include "platform/ansi_string.h"

namespace paint {

// Owns its planes and thumbnail. The value of an image pixel is its first byte (blue; the grey
// value of a grey image), rows from the top. Dabs read the planes at (x & mask_x, y & mask_y)
// when pow2 is set, else at (x mod width, y mod height); the planes are null until loaded, and
// a texture without planes is not applied to dabs.
class c_texture_bitmap {
 public:
  c_texture_bitmap(const AnsiString& name, const AnsiString& path, const AnsiString& folder);
  virtual ~c_texture_bitmap();
  c_texture_bitmap(const c_texture_bitmap&) = delete;
  c_texture_bitmap& operator=(const c_texture_bitmap&) = delete;

  // Reads the image at full size into new planes (replacing the old ones) and makes the 48 x 48
  // thumbnail when none is kept yet. A missing or undecodable file, or one that does not fit in
  // memory, leaves everything as it was; true when the planes were made.
  bool load();
  // The picker image: from memory, else from the cache file when the texture is strictly older,
  // else through load. Null when the texture cannot be read.
  c_dib24* get_thumbnail();

  int width() const { return plane ? static_cast<int>(plane->width) : 0; }
  int height() const { return plane ? plane->height : 0; }

  AnsiString name;
  AnsiString path;
  AnsiString folder;
  int32_t mask_x = 0;
  int32_t mask_y = 0;
  uint8_t pow2 = 1;
  c_bitmap<unsigned char>* inverted = nullptr;
  c_bitmap<unsigned char>* plane = nullptr;
  c_dib24* thumbnail = nullptr;
};

// The smallest power of two p >= n, less one; 0 for n above 16384 (so 1 gives 0, 48 gives 63,
// 64 gives 63, 16384 gives 16383).
int32_t wrap_mask(int n);

// A 48 x 48 image repeating the source from its top-left corner (not scaled); null for a null or
// empty source.
c_dib24* tile_thumbnail(const c_dib24_base& image);

}  // namespace paint
