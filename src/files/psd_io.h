#pragma once
// Big-endian reading for the PSD family of files. Each read throws "error" when the data ends.

#include <cstdint>

#include "foundation/stream.h"

namespace paint {

inline uint32_t read_u32_be(c_stream& s) {
  unsigned char b[4];
  s.read(b, 4);
  return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
}

inline int32_t read_s32_be(c_stream& s) { return static_cast<int32_t>(read_u32_be(s)); }

inline uint16_t read_u16_be(c_stream& s) {
  unsigned char b[2];
  s.read(b, 2);
  return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

inline int16_t read_s16_be(c_stream& s) { return static_cast<int16_t>(read_u16_be(s)); }

// Moves the stream to an absolute position.
inline void seek_to(c_stream& s, long long position) { s.skip(position - s.position()); }

}  // namespace paint
