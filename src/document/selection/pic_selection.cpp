// The selection: its bounds, replacing it as one undoable stroke, growing and shrinking it,
// selecting everything or a layer's alpha, deselecting and inverting.

#include <algorithm>
#include <cstring>
#include <memory>

#include "document/app_services.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "document/selection/selection_morphology.h"
#include "document/selection/selection_tiles.h"
#include "document/tiles/tile_view.h"
#include "document/undo/undo_channel.h"
#include "document/undo/undo_paint.h"

namespace paint {

namespace {

constexpr int kind_whole_selection = 34;

// The first column holding a non-zero byte over rows [0, rows) and columns [0, columns); -1 for none.
int first_column(const c_bitmap_shift<unsigned char>& mask, int columns, int rows) {
  int best = columns;
  for (int y = 0; y < rows; ++y) {
    const unsigned char* p = mask.row(y);
    for (int x = 0; x < best; ++x)
      if (p[x]) {
        best = x;
        break;
      }
  }
  return best == columns ? -1 : best;
}

int last_column(const c_bitmap_shift<unsigned char>& mask, int columns, int rows) {
  int best = -1;
  for (int y = 0; y < rows; ++y) {
    const unsigned char* p = mask.row(y);
    for (int x = columns - 1; x > best; --x)
      if (p[x]) {
        best = x;
        break;
      }
  }
  return best;
}

bool row_has_content(const c_bitmap_shift<unsigned char>& mask, int y, int columns) {
  const unsigned char* p = mask.row(y);
  return std::any_of(p, p + columns, [](unsigned char v) { return v != 0; });
}

}  // namespace

int Pic::SelectionLeft() { return first_column(*work->selection, width, height); }

int Pic::SelectionRight() {
  const int x = last_column(*work->selection, width, height);
  return x < 0 ? -1 : x + 1;
}

int Pic::SelectionTop() {
  for (int y = 0; y < height; ++y)
    if (row_has_content(*work->selection, y, width)) return y;
  return -1;
}

int Pic::SelectionBottom() {
  for (int y = height - 1; y >= 0; --y)
    if (row_has_content(*work->selection, y, width)) return y + 1;
  return -1;
}

void Pic::BeginSelectionEdit() {
  if (float_object) DropFloat();
  BeginPaint(get_current_pic_view(), kind_whole_selection);
}

void Pic::EndSelectionEdit() {
  has_selection = 1;
  EndPaint();
}

void Pic::SetSelection(const c_bitmap<unsigned char>& bitmap) {
  c_bitmap_shift<unsigned char>& mask = *work->selection;
  if (bitmap.width < static_cast<uint32_t>(mask.width) || bitmap.height < mask.height) throw "error";
  BeginSelectionEdit();
  try {
    for (int r = 0; r < tiles_y; ++r)
      for (int c = 0; c < tiles_x; ++c) {
        if (!mask.block_differs(bitmap, c, r)) continue;
        BeginTileSelect(c, r);
        mask.copy_block_from(bitmap, c, r);
      }
  } catch (...) {
    // Each block was saved before it changed: the record puts them all back.
    AbortPaint();
    throw;
  }
  EndSelectionEdit();
}

void Pic::ExpandSelection(int r) {
  if (!has_selection) return;
  SetSelection(*expand_selection_mask(*work->selection, width, height, r));
}

void Pic::ContractSelection(int r) {
  if (!has_selection) return;
  SetSelection(*contract_selection_mask(*work->selection, width, height, r));
}

void Pic::SelectAll() {
  const c_bitmap_shift<unsigned char>& mask = *work->selection;
  c_bitmap<unsigned char> all(static_cast<unsigned>(mask.width), mask.height);
  all.fill_rect(0, 0, mask.width, mask.height, 255);
  SetSelection(all);
}

void Pic::SelectLayerAlpha(Layer* layer, int add) {
  if (!layer) return;
  c_bitmap_shift<unsigned char>& mask = *work->selection;
  BeginSelectionEdit();
  try {
    for (int r = 0; r < tiles_y; ++r)
      for (int c = 0; c < tiles_x; ++c) {
        c_tile_r view(layer->GetImageTile(c, r));
        if (view.data()) {
          BeginTileSelect(c, r);
          for (int y = 0; y < 64; ++y) {
            const unsigned char* px = view.data() + static_cast<size_t>(y) * 64 * 4 + 3;
            unsigned char* out = mask.row(r * 64 + y) + c * 64;
            for (int x = 0; x < 64; ++x) out[x] = add ? std::max(out[x], px[x * 4]) : px[x * 4];
          }
        } else if (!add && mask.block_has_content(c, r)) {
          BeginTileSelect(c, r);
          for (int y = 0; y < 64; ++y) std::memset(mask.row(r * 64 + y) + c * 64, 0, 64);
        }
      }
  } catch (...) {
    AbortPaint();
    throw;
  }
  EndSelectionEdit();
}

void Pic::Deselect() {
  if (float_object) DropFloat();
  c_bitmap_shift<unsigned char>& mask = *work->selection;
  auto record = std::make_unique<UndoSelectData>(sc_tile_mgr, tiles_x, tiles_y);
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) {
      if (!mask.block_has_content(c, r)) continue;
      record->marks->Set(c, r, 1);
      tile1* slot = record->copies->get(c, r);
      if (!sc_tile_mgr) throw "error";
      sc_tile_mgr->alloc(slot);
      mask_block_to_tile(mask, c, r, slot);
    }
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c)
      if (record->marks->Get(c, r)) tile_info->get(c, r).counter++;
  record->has_selection = has_selection;
  PushUndo(record.release());
  mask.bitmap->fill_rect(0, 0, static_cast<int>(mask.bitmap->width), mask.bitmap->height, 0);
  has_selection = 0;
  FlushPaper();
}

UndoSelectReverse* Pic::DoInvertSelection() {
  c_bitmap_shift<unsigned char>& mask = *work->selection;
  for (int y = 0; y < mask.height; ++y) {
    unsigned char* p = mask.row(y);
    for (int x = 0; x < mask.width; ++x) p[x] = static_cast<unsigned char>(255 - p[x]);
  }
  for (int r = 0; r < tiles_y; ++r)
    for (int c = 0; c < tiles_x; ++c) tile_info->get(c, r).counter++;
  FlushPaper();
  return new UndoSelectReverse;
}

void Pic::InvertSelection() {
  if (float_object) DropFloat();
  PushUndo(DoInvertSelection());
}

}  // namespace paint
