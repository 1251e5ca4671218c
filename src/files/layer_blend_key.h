#pragma once
// The blend key a layer record of a file names, given to a layer: a key that a loaded blend
// plug-in provides makes the layer a plug-in layer; any other key is stored as it stands.

#include "platform/ansi_string.h"

namespace paint {

class Layer;

// key: four characters; a missing fourth character is taken as a blank.
void set_layer_blend_key(Layer* layer, const AnsiString& key);
// The four characters a file stores for the layer's mode: the plug-in's key for a plug-in layer,
// "norm" for a plug-in mode whose plug-in is gone, "pass" for a pass-through folder.
AnsiString layer_file_blend_key(const Layer* layer);

}  // namespace paint
