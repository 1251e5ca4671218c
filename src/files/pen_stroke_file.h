#pragma once
// The pen-stroke layer file (".qe", magic "qvec"): the recorded strokes of one layer with their
// points, colours, brushes and paths, read back into a layer of any picture scaled to its size.
// Little-endian throughout; a text is a 32-bit byte count and the bytes.
//
// Each stroke's brush is stored as the difference from the brush of the stroke before it (the
// first against nothing, so whole): the fixed fields and texts that changed, every numeric
// parameter, the end byte 255, then the tip and the texture (0 unchanged, 1 name and folder,
// 255 none).
//
// Reading is all or nothing: the whole file is parsed into strokes of our own first, and only a
// file that parsed to its last stroke adds anything to the layer. A malformed file (a side below
// 1, a non-finite number, a point or handle a million pixels away, a count or text longer than
// the rest of the file) throws "error".

#include "platform/ansi_string.h"

class c_stream;

namespace paint {

class Pic;
class Layer;

// The magic and the one version this program writes.
inline constexpr char pen_stroke_file_magic[] = "qvec";
inline constexpr int pen_stroke_file_version = 1;

// Writes the strokes through the safe-save writer; false, the target as it was, when the file
// cannot be created, written or put in place.
bool save_pen_stroke_file(const AnsiString& path, Pic* pic, Layer* layer);
// Appends the file's strokes to the layer and draws them. A file that cannot be opened passes the
// platform's error through; a malformed one throws "error" and changes nothing.
void load_pen_stroke_file(const AnsiString& path, Pic* pic, Layer* layer);

// The header with the picture's size, then every stroke of the layer; a stroke without a brush is
// written against a default brush. Returns true.
bool write_pen_strokes(Pic* pic, Layer* layer, c_stream& out);
// A wrong magic ends the read silently, a newer version with the message that asks for a newer
// program; neither changes anything.
void read_pen_strokes(Pic* pic, Layer* layer, c_stream& in);

// Draws every stroke of the layer anew, each with its colour and brush made current meanwhile,
// without undo; the current brush, drawing colour and current layer are restored after. A
// stroke that has its pixels already (an image object) is left as it is. On a failure the
// strokes not yet drawn go back on the layer undrawn, in their order, and the failure passes on.
void draw_layer_pen_strokes(Layer* layer);

}  // namespace paint
