#pragma once
// A pen stroke's brush in the pen-stroke file, coded as its difference from the brush of the
// stroke before it.

class c_stream;

namespace paint {

class c_brush;

// The fixed fields (size, blend mode, pressure bits, antialiasing, mix mode) and curve texts that
// differ from the reference, every numeric parameter, the end byte 255, then tip and texture
// (0 the reference's, 1 name and folder, 255 none). Without a reference every field is written.
void write_brush_delta(c_stream& out, const c_brush& brush, const c_brush* reference);
// Reads the coded fields into a brush that holds the reference's settings already. Numbers are
// clamped to their parameter's range; a non-finite one, a text longer than the file or an unknown
// tip or texture code throws "error". A tip or texture the brush manager does not have leaves
// the brush without one.
void read_brush_delta(c_stream& in, c_brush& brush);

// A new brush with every setting of the given one, the curve texts included.
c_brush* copy_brush_settings(const c_brush& brush);

}  // namespace paint
