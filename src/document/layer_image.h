#pragma once
// A layer's pixels: its own image grid, the composed grid (its image objects drawn in) and the
// image objects. Owns both grids and every attached object; the current object points into the
// object list or is null.

#include <memory>

#include "document/tiles/tiles.h"
#include "foundation/ptrvector.h"

namespace paint {

class Layer;
class c_vec_object;

class LayerImage {
 public:
  LayerImage(Layer* layer, int columns, int rows);  // both grids empty, no objects
  virtual ~LayerImage();
  LayerImage(const LayerImage&) = delete;
  LayerImage& operator=(const LayerImage&) = delete;

  bool ObjectsCoverTile(int col, int row) const;
  bool HasContentAt(int col, int row) const;
  // Makes the last object with a visible pixel at (x, y) current; keeps the current one otherwise.
  void PickObject(int x, int y);
  // Replaces the composed grid when its tile counts differ; the image grid must match already.
  void Resize(int width, int height);
  // Content extent in tiles over both grids, after refreshing every composed tile.
  int ContentTop();
  int ContentLeft();
  int ContentBottom();
  int ContentRight();

  std::unique_ptr<Tiles> composed;
  std::unique_ptr<Tiles> image;
  Layer* layer;
  ptrvector<c_vec_object> objects;  // owned, drawn in list order
  c_vec_object* current_object = nullptr;

 private:
  void refresh_all();
};

}  // namespace paint
