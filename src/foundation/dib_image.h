#pragma once
// Moving pixels between image files and 24-bit DIBs, and the loading rule of brush tips and
// textures. Each function that creates a DIB expects a fresh one (create throws on a second use);
// an image that cannot be read leaves the DIB without pixels.

#include <memory>

#include "foundation/dib.h"
#include "platform/ansi_string.h"

namespace paint {
class cx_image;
}

// False for a null DIB; otherwise the result of saving it (type by extension).
bool save_dib24_file(const AnsiString& path, const c_dib24_base* dib);
// Nothing when the file does not exist or cannot be decoded; true when the DIB got the pixels.
bool load_dib24_file(c_dib24& dib, const AnsiString& path);
bool copy_cx_image_to_dib24(c_dib24& dib, const paint::cx_image& image);
// Loads an image whose short side should be n: small images are enlarged (unless that reaches
// 2000 pixels a side), large ones are limited to 1.5 x the maximum brush size on the long side.
bool load_dib24_scaled(c_dib24& dib, const AnsiString& path, int n);
// A resampled copy; null for a null DIB or a size that cannot be made.
std::unique_ptr<c_dib24> resample_dib24(const c_dib24_base* dib, int w, int h);
