#pragma once
// Image objects: tile grids placed at a pixel offset over a layer and drawn into it when the
// layer is composed, without merging into the layer's pixels. Each object owns its grid (and a
// vector object its outline sub-path). A layer image owns the vector objects attached to it; the
// picture owns its floating object.

#include <memory>

#include "document/tiles/tiles.h"

namespace paint {

class Pic;
class Layer;
class SubPath;

class ImageObject {
 public:
  explicit ImageObject(Pic* pic);  // an empty grid of the picture's tile counts at (0, 0)
  virtual ~ImageObject();
  ImageObject(const ImageObject&) = delete;
  ImageObject& operator=(const ImageObject&) = delete;

  // Replaces the grid by a new empty one of the same pool and size.
  void Clear();
  // Whether the object has a block under one of the four corners of picture tile (col, row).
  bool Covers(int col, int row) const;
  // The object's tile under the picture pixel (px, py), or null.
  tile4* TileAt(int px, int py) const;

  std::unique_ptr<Tiles> grid;
  Pic* pic;
  int x = 0, y = 0;  // picture position of the grid's tile (0, 0)
};

// The floating selection and paste previews; drawn over the layer it belongs to.
class FloatObject : public ImageObject {
 public:
  explicit FloatObject(Pic* pic) : ImageObject(pic) {}
  Layer* layer = nullptr;  // not owned
};

// Copied pixels; whoever holds the object owns it (the application keeps the last one).
class ClipObject : public FloatObject {
 public:
  explicit ClipObject(Pic* pic) : FloatObject(pic) {}
};

// A pen stroke's pixels or a filled vector shape. Owns the outline sub-path of a shape.
class c_vec_object : public ImageObject {
 public:
  explicit c_vec_object(Pic* pic) : ImageObject(pic) {}
  ~c_vec_object() override;
  SubPath* sub_path = nullptr;
};

// Draws the object over a copy of the source tile in dest and returns dest; returns the source
// untouched when the object has nothing over picture tile (col, row).
tile4* compose_object_tile(t_tile_mgr<64, 4>* pool, tile4* dest, tile4* src, int col, int row, const ImageObject* object);

}  // namespace paint
