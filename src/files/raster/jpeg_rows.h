#pragma once
// JPEG import row by row: each decoded row goes at once into the tiles of the new picture's
// layer. It builds exactly the picture that decoding the whole image and pasting it into tiles
// builds, and takes only what that path takes (the same limits on size, scans, memory and cut-off
// data); for anything it does not do itself (a CMYK file, a damaged one, one past the limits, no
// tile pool) it returns null, and the caller goes the whole-image way, which says why.

#include <cstddef>
#include <memory>

namespace paint {

class Pic;

std::unique_ptr<Pic> picture_from_jpeg_rows(const unsigned char* data, size_t size);

}  // namespace paint
