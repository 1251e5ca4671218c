#pragma once
// The current brush as a single-brush file (".qvb") and as the brush text on the clipboard: both
// are the settings-file form of one stored brush under the prefix "b".

#include "platform/ansi_string.h"

namespace paint {

// The file dialogs' filter of single-brush files.
constexpr const char* brush_file_filter = "qvb|*.qvb";

// The current brush stored into a fresh c_custom_brush and written under "b" through safe
// saving. Failures are the platform's stream exceptions; the old file stays whole. Nothing
// without a current brush.
void save_brush_file(const AnsiString& path);
// Reads a single-brush file in either encoding, applies it to the current brush and gives the
// current brush the stored name. False (nothing changed) when the file does not exist or there is
// no current brush; a file that cannot be read throws the platform's EFOpenError.
bool load_brush_file(const AnsiString& path);

// The settings content of the current brush as one text (c_config_file::to_text); empty without
// a current brush.
AnsiString get_brush_text();
// Applies a brush text: lines split at CR, LF and "|", the double quotes of a line copied with
// Shift held taken off, then read like a single-brush file. False (nothing changed) without a
// current brush or when the text holds no key of a brush.
bool set_brush_text(const AnsiString& text);

}  // namespace paint
