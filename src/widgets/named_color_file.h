#pragma once
// The named-colour file ("config/col.txt"): one colour a line, the name first (every byte up to
// the first "#" or "@", kept as it stands, possibly empty), then "#RRGGBB" (the first six
// characters after the "#"; more are ignored, fewer make no colour) or "@R,G,B" (three runs of
// digits, the first right after the "@", anything but digits between them; each number keeps its
// low 8 bits, and one past the 32-bit range makes no colour). A line is UTF-8, or else Shift-JIS
// (CP932), which becomes UTF-8 here. Lines end at CR LF, LF or CR.
//
// No window code: the fuzz target compiles this file alone.

#include <cstdint>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ansi_string.h"

namespace paint {

// The colour of a line and its name; false for a line that gives none. rgb is R + G x 256 +
// B x 65536.
bool parse_named_color(std::string_view line, uint32_t* rgb, AnsiString* name);

// Each line of the bytes, without its end.
void for_each_named_color_line(std::string_view bytes, const std::function<void(std::string_view)>& line);

// A list takes at most the first named_color_row_limit rows of a file, read from no more than its
// first named_color_byte_limit bytes (a line cut there is not read): a list a person keeps is far
// shorter, and a damaged file of megabytes stalls neither the start nor the end.
constexpr size_t named_color_row_limit = 1000;
constexpr size_t named_color_byte_limit = 1 << 20;
// The whole lines of the file's head, as above; empty when the file is missing. A file that is
// there but cannot be read, or a folder in its place, is said once on stderr and gives nothing.
std::string read_named_color_head(const AnsiString& path);

}  // namespace paint
