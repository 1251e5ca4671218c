#pragma once
// Pictures to and from single-image files (BMP, JPEG, PNG, chosen by extension through cx_image):
// opening an image as a one-layer picture, saving the flattened picture at full size or resampled,
// saving one layer with its transparency, and copying a layer into a picture of another size.
//
// Each operation that can fail for a reason the user can act on (a damaged or oversized file, a
// file type this program does not write, a full disk, too little memory) says why through
// file_message and leaves the user's files as they were; callers only learn success or failure.

#include <memory>

#include "platform/ansi_string.h"

namespace paint {

class CLayer;
class CPicture;
class Pic;
class cx_image;

// The picture an image file holds: one layer "layer1", current, with the image's pixels and the
// file's alpha (255 where the file has none). Null, without a message, when no file exists at the
// path; null after a message when the file cannot be decoded or its picture is too large, which
// is known before anything of the picture's size is allocated.
std::unique_ptr<Pic> import_image(const AnsiString& path);
// The same through the whole decoded image (cx_image) for every type: the earlier form of the PNG
// import, which the tests compare the row-by-row one with.
std::unique_ptr<Pic> import_image_whole(const AnsiString& path);
// The same picture from a decoded image; null without the application's tile pool. Throws
// qv_bad_alloc when memory runs out.
std::unique_ptr<Pic> picture_from_image(const cx_image& image);

// The flattened picture (layers over the paper) at full size. False without a picture.
bool export_image(const AnsiString& path, CPicture* picture);
// The flattened picture resampled to width x height. False without a picture.
bool save_pic_image_scaled(const AnsiString& path, CPicture* picture, int width, int height);
// One layer as it shows (pen strokes included) with its alpha; only PNG keeps the transparency,
// and pixels without data are written as transparent black. False without a picture or layer.
bool export_layer_image(const AnsiString& path, CPicture* picture, CLayer* layer);

// export_image without the message: "" when the file was written, else why it was not, in the
// current language (for callers that report failures in words of their own).
AnsiString write_flattened_image(const AnsiString& path, Pic* pic);

// The source layer's own pixels scaled to the target picture's size, in place of the target
// layer's pixels. At the same size the tiles are copied exactly; otherwise the layer is resampled
// with its colours weighted by their alpha, so transparent pixels never darken an edge. Nothing
// without both pictures and layers. False, the target unchanged, when the resampled image cannot be
// made (memory); throws qv_bad_alloc, the target unchanged, when tile memory runs out.
bool copy_layer_resampled(CPicture* target, CLayer* target_layer, CPicture* source, CLayer* source_layer);

}  // namespace paint
