/*
 * Answers a layer move by throwing a C string.
 */
#include "document/pic_layer_ops.h"

namespace paint {

void PicLayerOps::MoveLayer(Layer*, int) { throw "nop"; }

}  // namespace paint
