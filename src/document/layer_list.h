#pragma once
// The picture's flat layer list, index 0 at the bottom. Owns every listed layer: the destructor
// deletes them. A folder entry stands above its contents and its end marker below them.

#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

namespace paint {

class Pic;
class Layer;

class c_layer_list {
 public:
  explicit c_layer_list(Pic* pic);
  virtual ~c_layer_list();
  c_layer_list(const c_layer_list&) = delete;
  c_layer_list& operator=(const c_layer_list&) = delete;

  Layer* new_layer(int index);
  AnsiString next_layer_name() const;
  AnsiString next_folder_name() const;
  Layer* find_by_name(const AnsiString& text) const;
  Layer* find_containing(const AnsiString& text) const;
  int clip_base(int index) const;
  Layer* pick(int x, int y, int threshold) const;
  Layer* pick_raster(int x, int y, int threshold) const;
  void pick_all(int x, int y, int threshold, ptrvector<Layer>& out) const;
  void check_size(int width, int height);

  ptrvector<Layer> layers;  // owned
  Pic* pic;

 private:
  bool hit(int index, int x, int y, int threshold) const;
};

}  // namespace paint
