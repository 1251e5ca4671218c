#pragma once
// One brush-tip image file below brush_bitmap/, found by the brush manager at start-up. Its tip
// raster is read on first use and its picker thumbnail comes from the thumbnail cache.

#include <memory>

#include "brush/tips/brush_bitmap.h"
#include "foundation/dib.h"
#include "platform/ansi_string.h"

namespace paint {

// Owns its tip and thumbnail once made; both stay until the source is deleted (a new load
// replaces the tip). A file that is missing or cannot be decoded leaves the tip as it was.
class BrushBitmapSource {
 public:
  BrushBitmapSource(const AnsiString& name, const AnsiString& path, const AnsiString& folder);
  virtual ~BrushBitmapSource();
  BrushBitmapSource(const BrushBitmapSource&) = delete;
  BrushBitmapSource& operator=(const BrushBitmapSource&) = delete;

  // Reads the image scaled so that its short side is the maximum brush size (enlarged only while
  // both sides stay under 2000 pixels; reduced when its long side passes 1.5 x that size) and
  // makes the tip from its top-left square. True when a tip was made.
  bool load_tip();
  // The 32 x 32 picker image: from memory, else from the cache file when the source is strictly
  // older, else made from the source and written to the cache (reading the tip too when none is
  // loaded; a loaded tip is never replaced here, the engine may be painting with it). Null when
  // the source cannot be read.
  c_dib24* get_thumbnail();

  AnsiString name;    // file name without extension
  AnsiString path;    // full path of the image file
  AnsiString folder;  // "/" for brush_bitmap/ itself, else the sub-folder's name
  BrushBitmap* tip = nullptr;
  c_dib24* thumbnail = nullptr;
};

}  // namespace paint
