#pragma once
// The run-length code of one plane of a tile (its values taken with a stride). A header byte h
// read as signed: 0..127 repeats the next byte h times, -1..-128 copies -h bytes as they are.
// Note the sign is the opposite of the PackBits code of the byte streams (packbits_*), where
// a negative header means a repeat; the two are not interchangeable.
//
// The packer's rules are exact because packed tiles are what the undo swap files store:
// repeat phases and literal phases alternate, a literal phase stops just before the second
// value of an equal pair, and the last value of a plane always ends in a repeat item.

#include <cstddef>

namespace paint {

// Bytes rle_pack_plane writes for `count` values at src, src + stride, ...
size_t rle_packed_size(const unsigned char* src, int count, int stride);
// Codes `count` values into out (which holds rle_packed_size bytes); returns the bytes written.
size_t rle_pack_plane(const unsigned char* src, int count, int stride, unsigned char* out);
// Decodes exactly `count` values to dst, dst + stride, ... from at most src_len code bytes and
// returns the code bytes consumed. Code that ends early or would produce more than `count`
// values throws "error"; nothing outside the plane or the code is touched.
size_t rle_unpack_plane(unsigned char* dst, int count, int stride, const unsigned char* src, size_t src_len);

// The coder above for values side by side (stride 1), finding runs and equal pairs sixteen
// values at a time. At most 2 x count bytes.
size_t rle_pack_run(const unsigned char* values, int count, unsigned char* out);

// The coder one value at a time, as the code is defined. The word-wide coder must write the very
// same bytes; the tests hold it to this form.
size_t rle_packed_size_plain(const unsigned char* src, int count, int stride);
size_t rle_pack_plane_plain(const unsigned char* src, int count, int stride, unsigned char* out);

}  // namespace paint
