#pragma once
// A layer blend key: four characters in a 32-bit value, lowest byte first ("norm", "mul ", ...).

#include <cstdint>

#include "platform/ansi_string.h"

namespace paint {

constexpr uint32_t make_blend_key(const char (&k)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(k[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(k[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(k[2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(k[3])) << 24;
}

// The four characters of a key as a text.
AnsiString blend_key_chars(uint32_t key);

}  // namespace paint
