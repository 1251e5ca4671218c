#pragma once
// Moving bytes between the planes of a PSD file (one channel per plane) and the pixels of a tile
// (blue, green, red, alpha). Each has an SSE2 form, used for the work, and a plain form that the
// tests hold it against.

#include <cstddef>

namespace paint {

// n pixels of out take blue, green, red and alpha from the four rows.
void interleave_bgra(unsigned char* out, const unsigned char* blue, const unsigned char* green,
                     const unsigned char* red, const unsigned char* alpha, size_t n);
void interleave_bgra_plain(unsigned char* out, const unsigned char* blue, const unsigned char* green,
                           const unsigned char* red, const unsigned char* alpha, size_t n);

// n bytes of out take byte `which` (0 to 3) of n four-byte pixels.
void extract_channel(unsigned char* out, const unsigned char* pixels, size_t n, int which);
void extract_channel_plain(unsigned char* out, const unsigned char* pixels, size_t n, int which);

}  // namespace paint
