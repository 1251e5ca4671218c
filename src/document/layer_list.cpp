#include "document/layer_list.h"

#include <memory>

#include "document/layer.h"
#include "document/layer_image.h"
#include "foundation/base_helpers.h"
#include "foundation/language.h"

namespace paint {

c_layer_list::c_layer_list(Pic* owner) : pic(owner) {}

c_layer_list::~c_layer_list() { delete_all(layers); }

Layer* c_layer_list::new_layer(int index) {
  auto layer = std::make_unique<Layer>(pic);
  layers.insert(static_cast<unsigned>(index), layer.get());
  return layer.release();
}

AnsiString c_layer_list::next_layer_name() const {
  AnsiString prefix = tr("layer", "レイヤー");
  for (int n = 1; n <= layers.size() + 1; ++n) {
    AnsiString candidate = prefix + int_to_str(n);
    bool blocked = false;
    for (const Layer* l : layers)
      if (str_contains(l->name, candidate)) {
        blocked = true;
        break;
      }
    if (!blocked) return candidate;
  }
  return AnsiString();
}

AnsiString c_layer_list::next_folder_name() const {
  AnsiString prefix = tr("group", "グループ");
  for (int n = 1; n <= layers.size() + 1; ++n) {
    AnsiString candidate = prefix + int_to_str(n);
    if (!find_by_name(candidate)) return candidate;
  }
  return AnsiString();
}

Layer* c_layer_list::find_by_name(const AnsiString& text) const {
  for (Layer* l : layers)
    if (l->name == text) return l;
  return nullptr;
}

Layer* c_layer_list::find_containing(const AnsiString& text) const {
  for (Layer* l : layers)
    if (str_contains(l->name, text)) return l;
  return nullptr;
}

int c_layer_list::clip_base(int index) const {
  for (int i = index; i >= 0; --i)
    if (!layers[i]->clipping) return i;
  return 0;
}

namespace {

int alpha_at(Layer* layer, int x, int y) {
  unsigned char rgba[4];
  layer->GetPixel(x, y, rgba);
  return rgba[3];
}

bool shows(const Layer* layer) { return layer->visible && layer->eff_opacity != 0; }

}  // namespace

bool c_layer_list::hit(int index, int x, int y, int threshold) const {
  Layer* layer = layers[index];
  if (!shows(layer)) return false;
  int b = clip_base(index);
  if (b == index) return alpha_at(layer, x, y) >= threshold;
  Layer* base = layers[b];
  return shows(base) && alpha_at(base, x, y) >= threshold && alpha_at(layer, x, y) >= threshold;
}

Layer* c_layer_list::pick(int x, int y, int threshold) const {
  for (int i = layers.size() - 1; i >= 0; --i)
    if (hit(i, x, y, threshold)) return layers[i];
  return nullptr;
}

Layer* c_layer_list::pick_raster(int x, int y, int threshold) const {
  for (int i = layers.size() - 1; i >= 0; --i)
    if (!layers[i]->IsFolder() && hit(i, x, y, threshold)) return layers[i];
  return nullptr;
}

void c_layer_list::pick_all(int x, int y, int threshold, ptrvector<Layer>& out) const {
  for (int i = layers.size() - 1; i >= 0; --i)
    if (hit(i, x, y, threshold)) out.push_back(layers[i]);
}

void c_layer_list::check_size(int width, int height) {
  int columns = (width + 63) >> 6, rows = (height + 63) >> 6;
  for (Layer* l : layers) {
    l->image->Resize(width, height);
    if (l->tile_info->cols() != columns || l->tile_info->rows() != rows) throw "error";
  }
}

}  // namespace paint
