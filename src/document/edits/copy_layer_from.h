#pragma once
// Copying a layer of one picture into a layer of another of the same size (a picture's duplicate).

namespace paint {

class Layer;
class Pic;

// Makes the target layer a copy of the source layer: kind, name, look, pixels, mask and pen
// strokes. No undo record. Throws "error", changing nothing, unless both pictures have one size;
// a failed allocation on the way throws and may leave the target partly filled, so callers copy
// into layers of a picture that is not shown yet.
void copy_layer_from(Pic* target, Layer* target_layer, Pic* source, Layer* source_layer);

}  // namespace paint
