#include "document/layer_node.h"

namespace paint {

LayerNode::~LayerNode() = default;

// The compositing tree is not built in this library yet, so no layer ever has a node.
void LayerNode::PropagateTileChange(int, int, int) { throw "nop"; }

}  // namespace paint
