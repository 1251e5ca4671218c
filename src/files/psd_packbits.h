#pragma once
// PackBits rows for the PSD writer: the same packets the foundation's encoder writes (literals of
// 1 to 127 bytes, runs of 3 to 127), found sixteen bytes at a time.

#include <cstddef>

namespace paint {

// The most bytes the encoding of n bytes can take.
inline size_t psd_packbits_max_size(size_t n) { return n + (n + 126) / 127; }

// Encodes n bytes into dest (at least psd_packbits_max_size(n) bytes); returns the bytes stored.
size_t psd_packbits_encode(unsigned char* dest, const unsigned char* data, size_t n);

}  // namespace paint
