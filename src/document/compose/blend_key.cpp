#include "document/compose/blend_key.h"

namespace paint {

AnsiString blend_key_chars(uint32_t key) {
  char c[4] = {static_cast<char>(key & 255), static_cast<char>((key >> 8) & 255),
               static_cast<char>((key >> 16) & 255), static_cast<char>((key >> 24) & 255)};
  return AnsiString(std::string(c, 4));
}

}  // namespace paint
