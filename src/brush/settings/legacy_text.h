#pragma once
// Brush files and brush texts of the Windows version hold their Japanese names in Shift-JIS
// (code page 932); this program holds UTF-8. Outside text is read as UTF-8 when it is valid
// UTF-8 and converted from CP932 otherwise.

#include <string_view>
#include <vector>

#include "foundation/config_file.h"
#include "platform/ansi_string.h"

namespace paint {

bool is_valid_utf8(std::string_view text);
// CP932 bytes as UTF-8; a byte sequence that is not CP932 either becomes "?" per byte.
AnsiString cp932_to_utf8(std::string_view text);
// The lines of an outside text: split at CR, CR LF, LF and, when extra_separator is not 0, at that
// byte too; in CP932 text a lead byte and its trail byte are never split. Each line comes back as
// UTF-8.
std::vector<AnsiString> split_outside_text(std::string_view text, char extra_separator);
// Adds the key=value lines of a settings file read in either encoding; false (nothing added)
// when the file does not exist. A file that exists but cannot be read throws the platform's
// EFOpenError.
bool load_outside_config(c_config_file& file, const AnsiString& path);

}  // namespace paint
