#pragma once
// What the APD reader and writer share: the signature, the fixed sizes of its headers and the
// table of blend keys a layer's blend index points into.

#include <array>

#include "platform/ansi_string.h"

namespace paint {

inline constexpr char apd_signature[] = "AZPDATA";  // 7 bytes, no terminator in the file
inline constexpr int apd_header_size = 10;          // the header block the writer gives
inline constexpr int apd_layer_header_size = 35;    // name, blend index, opacity, flags
inline constexpr int apd_name_size = 32;

inline constexpr std::array<const char*, 15> apd_blend_keys = {
    "norm", "mul ", "lddg", "sub ", "scrn", "over", "sLit", "hLit",
    "idiv", "div ", "lbrn", "vLit", "lLit", "pLit", "diff"};

// The position of a four-letter key in the table; -1 when it has none.
int apd_blend_index(const AnsiString& key);

}  // namespace paint
