#pragma once
// Brush files and brush texts come from this program (UTF-8) or from the Windows version
// (Shift-JIS): both read as lines of UTF-8 text.

#include <string_view>
#include <vector>

#include "foundation/config_file.h"
#include "platform/ansi_string.h"

namespace paint {

// The lines of an outside text in UTF-8 (decoded from CP932 when the bytes are not UTF-8): split
// at CR, CR LF, LF and, when extra_separator is not 0, at that byte too. Decoding comes first, so
// a Shift-JIS trail byte that looks like a separator never splits its character.
std::vector<AnsiString> split_outside_text(std::string_view text, char extra_separator);
// Adds the key=value lines of a settings file read in either encoding; false (nothing added)
// when the file does not exist. A file that exists but cannot be read throws the platform's
// EFOpenError; one that is mostly not settings text throws Exception, adding nothing.
bool load_outside_config(c_config_file& file, const AnsiString& path);

}  // namespace paint
