#pragma once
// The text form of a brush in a key=value settings file: each key is a prefix, ".n" and the
// decimal parameter id ("brush[3].n2" for a slot of a set, "b.n2" for a single brush).

#include "foundation/config_file.h"
#include "platform/ansi_string.h"

namespace paint {

class c_brush;
class c_custom_brush;

// Every numeric parameter in table order, the five curve texts, then the name, size, blend-mode
// name, pressure bits, aa and mix mode. Needs a brush manager (which holds the parameter tables):
// without one it writes "save brush error" to the debug output and writes nothing.
void save_brush(c_config_file* file, const AnsiString& prefix, const c_brush* brush);
// The same keys, each defaulting to the brush's current value, so a missing key leaves the field
// as it is. A value that is not a number (or not a curve text) counts as missing; a number outside
// its parameter's range is clamped to it (brush_param_file_range), so no file can give a size,
// spacing, blur or mode that drawing cannot take. The kernel follows the blend-mode name and mix
// mode read; nobody is notified. Without a manager: "load brush error" and nothing read.
void load_brush(const c_config_file* file, const AnsiString& prefix, c_brush* brush);

// The same plus ".bitmap_file", ".bitmap_folder", ".texture_file" and ".texture_folder".
void save_custom_brush(c_config_file* file, const AnsiString& prefix, const c_custom_brush* brush);
void load_custom_brush(const c_config_file* file, const AnsiString& prefix, c_custom_brush* brush);

// The key suffixes of a stored brush's tip and texture (after the prefix).
inline constexpr const char* key_bitmap_file = ".bitmap_file";
inline constexpr const char* key_bitmap_folder = ".bitmap_folder";
inline constexpr const char* key_texture_file = ".texture_file";
inline constexpr const char* key_texture_folder = ".texture_folder";

// Whether a text is a pressure curve the brush can take (the form its curve parameters hold).
bool is_curve_text(const AnsiString& text);

// The key of parameter id under a prefix: prefix + ".n" + id.
AnsiString brush_key(const AnsiString& prefix, int id);

}  // namespace paint
