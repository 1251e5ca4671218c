#pragma once
// A node of the picture's compositing tree. The tree owns its nodes; a layer only points at its
// node while the tree stands.

namespace paint {

class LayerNode {
 public:
  LayerNode() = default;
  virtual ~LayerNode();
  LayerNode(const LayerNode&) = delete;
  LayerNode& operator=(const LayerNode&) = delete;

  // Carries a changed layer tile up the tree to every cache above it.
  void PropagateTileChange(int col, int row, int dirty);
};

}  // namespace paint
