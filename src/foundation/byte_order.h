#pragma once
// Little-endian numbers inside a block of bytes that the caller has already checked is long
// enough (DIB headers, cursor files, records from other programs).

#include <cstdint>

inline uint32_t le16(const unsigned char* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
inline uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
