// Picture-level edits of the layer list and of whole layers: new layers and folders, clearing a
// layer, line art from a layer, folder open and closed, and dropping cached composites.

#include <algorithm>
#include <memory>

#include "document/app_services.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/edits/pic_layer_ops.h"
#include "document/pic_listener.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_layer.h"
#include "document/undo/undo_paint.h"

namespace paint {

namespace {

// Adds layers and folders to the picture's list and swaps whole layers' pixels tile by tile,
// leaving records that can undo the work. The list runs from lowest to highest, with a folder
// above its contents and its end marker beneath them. Additions change the list, rebuild the tree,
// tell the listeners and then push a record. Pixel edits exchange blocks between the layer's tiles
// and the record's slots, so the old pixels move into the record instead of being copied twice.
// Line extraction runs inside a BeginPaint/EndPaint pair, while clearing builds a record of its
// own.
constexpr int paint_kind_whole_layer = 33;

// Black line art from colour: darker pixels keep more of their alpha.
void extract_line_pixels(unsigned char* out, const unsigned char* in) {
  for (int i = 0; i < tile4::pixels; ++i, in += 4, out += 4) {
    // The weights add up to 256, so the shift keeps y within 0..255: white gives exactly 255 and
    // black 0.
    const int y = (77 * in[2] + 150 * in[1] + 29 * in[0]) >> 8;
    out[0] = out[1] = out[2] = 0;
    // Colour is gone by now, so alpha alone carries the line. Alpha 200 on a grey of 155 becomes
    // 200 * 100 / 255 = 78; white becomes fully transparent.
    out[3] = static_cast<unsigned char>(in[3] * (255 - y) / 255);
  }
}

}  // namespace

// Walks down from the folder, counting nested folders up and end markers down, until its own
// marker brings depth to 0. With markers at 0 and 1, an inner folder at 2 and the outer one at 3,
// the outer folder's depth goes 1, 2, 1, 0 and the result is 0. Gives -1 for a folder that is not
// listed or has no marker.
int Pic::FolderEnd(Layer* folder) {
  const int at = IndexOfLayer(folder);
  if (at < 0) return -1;
  int depth = 1;
  for (int i = at - 1; i >= 0; --i) {
    Layer* l = GetLayer(i);
    if (l->IsFolder()) ++depth;
    if (l->IsFolderEnd() && --depth == 0) return i;
  }
  return -1;
}

Layer* Pic::InsertNamedLayer(int index) {
  const AnsiString name = layers->next_layer_name();
  Layer* layer = layers->new_layer(std::clamp(index, 0, GetLayerCount()));
  layer->name = name;
  return layer;
}

Layer* Pic::NewLayer(int index) {
  Layer* layer = InsertNamedLayer(index);
  // A tree without the layer would compose nothing painted on it.
  RebuildTree();
  notify_listeners([&](PicListener* l) { l->OnLayerAdded(layer); });
  PushUndo(new UndoNewLayer(layer, current_layer));
  return layer;
}

Layer* Pic::NewFolder(int index) {
  auto folder = std::make_unique<Layer>(this);
  folder->name = layers->next_folder_name();
  folder->kind = 1;
  auto end = std::make_unique<Layer>(this);
  end->name = "</Layer group>";
  end->kind = 3;
  index = std::clamp(index, 0, GetLayerCount());
  // The insert comes before the release, so a throwing insert still leaves the folder to its
  // unique_ptr.
  layers->layers.insert(static_cast<unsigned>(index), folder.get());
  Layer* f = folder.release();
  // The same index again pushes the folder up by one: inserted at 2, the marker takes 2 and the
  // folder ends at 3, directly above it.
  layers->layers.insert(static_cast<unsigned>(index), end.get());
  Layer* e = end.release();
  RebuildTree();
  notify_listeners([&](PicListener* l) { l->OnLayerAdded(f); });
  auto record = std::make_unique<UndoNewLayer2>(current_layer);
  record->layers.push_back(f);
  record->layers.push_back(e);
  PushUndo(record.release());
  return f;
}

void Pic::SetLayerKind(Layer* layer, int kind) {
  if (!layer) return;
  layer->kind = kind;
  // Opening or closing a folder changes which layers a panel lists.
  for (Layer* l : layers->layers) l->RefreshListed();
  notify_listeners([&](PicListener* l) { l->OnFolderStateChanged(layer); });
}

void Pic::ClearLayer(Layer* layer) {
  if (paint_kind || stroke_record || IndexOfLayer(layer) < 0) return;
  PushUndo(DoClearLayer(layer));
  FlushPaper();
}

UndoData* Pic::DoClearLayer(Layer* layer) {
  auto record = std::make_unique<UndoPaintData>(tile_mgr, tiles_x, tiles_y);
  record->layer = layer;
  InvalidateLayer(layer);
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      tile4* tile = layer->GetImageTile(c, r);
      tile4* slot = record->image_copies->get(c, r);
      slot->set_kind_color(tile->kind_color());
      // The slot must be empty, since the exchange hands its contents to the layer as the cleared
      // tile.
      if (slot->data) throw "error";
      slot->exchange(*tile);
      if (!slot->data) continue;
      InvalidateTile(layer, c, r);
      record->image_marks->Set(c, r, 1);
    }
  return record.release();
}

void Pic::ExtractLine(Layer* layer) {
  if (IndexOfLayer(layer) < 0) return;
  BeginPaint(get_current_pic_view(), paint_kind_whole_layer);
  // The record must name its layer before the first tile is exchanged, as an abort puts the pixels
  // back from it.
  paint_record->layer = layer;
  try {
    extract_line_tiles(layer);
  } catch (...) {
    // The tiles exchanged so far are in the record, which puts them back.
    AbortPaint();
    throw;
  }
  EndPaint();
}

void Pic::extract_line_tiles(Layer* layer) {
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      tile4* tile = layer->GetImageTile(c, r);
      if (!tile->data) continue;
      tile4* slot = paint_record->image_copies->get(c, r);
      slot->set_kind_color(tile->kind_color());
      tile_mgr->alloc(slot);
      {
        // The inner block ends both views before the exchange swaps the blocks they work on.
        c_tile_r in(tile);
        c_tile_w out(slot);
        extract_line_pixels(out.data(), in.data());
      }
      slot->exchange(*tile);
      InvalidateTile(layer, c, r);
      paint_record->image_marks->Set(c, r, 1);
    }
}

void Pic::DropAllTileCaches() {
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      tile_info->get(c, r).cached_layer = nullptr;
      tile_mgr->release(cached_composite->get(c, r));
    }
}

}  // namespace paint
