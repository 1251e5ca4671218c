#pragma once
// The picture's layer operations (move, duplicate, delete, merge, property changes with undo).
// Owned by the picture; refers to it.

namespace paint {

class Pic;
class Layer;

class PicLayerOps {
 public:
  explicit PicLayerOps(Pic* owner) : pic(owner) {}
  virtual ~PicLayerOps() = default;
  PicLayerOps(const PicLayerOps&) = delete;
  PicLayerOps& operator=(const PicLayerOps&) = delete;

  // Moves the layer (or folder) to the index, with undo.
  void MoveLayer(Layer* layer, int index);

  Pic* pic;
};

}  // namespace paint
