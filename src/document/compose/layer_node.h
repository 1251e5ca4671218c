#pragma once
// A node of the picture's compositing tree. The root has no layer; every other node stands for
// one layer (a raster layer or an ordinary folder; pass-through folders dissolve into their
// parent). A node owns its children (listed top down as in the layer list); the compose list
// (nodes blended straight into this one) and the clip list (nodes clipped onto this one) only
// point into the children of this node or of its parent. `link` is the node this one is blended
// into: its parent, or its clipping base. A layer only points at its node while the tree stands.
//
// A folder's composite lives in the folder layer's own image tiles and a clipping group's in the
// base layer's clip cache; both are brought up to date per tile when a layer tile below them has
// changed (its change counter has moved past its composited counter).

#include "document/tiles/tile.h"
#include "foundation/ptrvector.h"

namespace paint {

class Layer;
class Pic;

class LayerNode {
 public:
  explicit LayerNode(Layer* layer = nullptr) : layer(layer) {}
  virtual ~LayerNode();
  LayerNode(const LayerNode&) = delete;
  LayerNode& operator=(const LayerNode&) = delete;

  // Fills the compose and clip lists from the children, children first, and invalidates every
  // child that has a layer.
  void LinkChildren();
  // Whether anything would be drawn into this node at tile (col, row).
  bool HasContent(int col, int row);
  // Carries a changed layer tile up the tree to every cache above it.
  void PropagateTileChange(int col, int row, int dirty);
  // The layer's composed tile when it has data, else its image tile.
  tile4* GetLayerTile(int col, int row);
  // The clip cache's tile when the layer has a clip cache, else GetLayerTile.
  tile4* GetComposeTile(int col, int row);
  // Brings this node's folder composite and clipping-group composite up to date at one tile.
  void UpdateCache(Pic* pic, int col, int row);
  void ComposeClipGroup(Pic* pic, int col, int row);

  LayerNode* link = nullptr;
  Layer* layer;
  ptrvector<LayerNode> clip;      // bottom to top; not owned
  ptrvector<LayerNode> compose;   // bottom to top; not owned
  ptrvector<LayerNode> children;  // top down; owned
};

}  // namespace paint
