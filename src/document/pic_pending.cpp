// Picture operations whose subsystems are not in this library yet: each throws "nop", the answer
// of an operation the picture does not carry out. The few that the picture's own operations
// depend on do what can be done without them, as noted.

#include <algorithm>

#include "document/layer.h"
#include "document/paper.h"
#include "document/pic.h"
#include "foundation/tool_kinds.h"

namespace paint {

void Pic::InvalidateLayer(CLayer*) { throw "nop"; }
Layer* Pic::NewLayer(int) { throw "nop"; }
void Pic::LiftSelection() { throw "nop"; }
void Pic::DropFloat() { throw "nop"; }
void Pic::FlushPaper() { throw "nop"; }
void Pic::LoadRect(int, int, int, int) { throw "nop"; }
void Pic::LoadTile(int, int) { throw "nop"; }
void Pic::BeginTilePaint(int, int) { throw "nop"; }
void Pic::BeginTileSelect(int, int) { throw "nop"; }
void Pic::BeginMaskTilePaint(int, int) { throw "nop"; }
void Pic::SetLayerKind(Layer*, int) { throw "nop"; }
void Pic::RebuildTree() { throw "nop"; }
void Pic::CopySelection() { throw "nop"; }
void Pic::CutSelection() { throw "nop"; }
void Pic::PasteAsLayer() { throw "nop"; }
void Pic::BeginTransform() {}
void Pic::BeginOperation(PicView*, int) { throw "nop"; }
void Pic::BeginPaint(PicView*, int) { throw "nop"; }
void Pic::EndPaint() { throw "nop"; }
void Pic::FinishPaint() { throw "nop"; }
void Pic::ClearLayer() { throw "nop"; }
void Pic::MarkSaved() { throw "nop"; }
void Pic::ResizeCanvas(int, int, int, int) { throw "nop"; }
void Pic::Update() { throw "nop"; }
void Pic::TransformPenStroke() { throw "nop"; }
void Pic::MoveFloat(int, int) { throw "nop"; }
void Pic::PushUndo(UndoData*, int) { throw "nop"; }
void Pic::DeletePenStroke(c_pen_points*) { throw "nop"; }
void Pic::SelectAll() { throw "nop"; }
void Pic::SelectLayerAlpha(Layer*, int) { throw "nop"; }
void Pic::Deselect() { throw "nop"; }
void Pic::SetCurrentChannel(AlphaChannel*) { throw "nop"; }
void Pic::RenameChannel(AlphaChannel*, const AnsiString&) { throw "nop"; }
int Pic::SelectionLeft() { throw "nop"; }
int Pic::SelectionTop() { throw "nop"; }
int Pic::SelectionRight() { throw "nop"; }
int Pic::SelectionBottom() { throw "nop"; }
void* Pic::GetSelectionMask() { throw "nop"; }
void* Pic::GetPaperBuffer() { throw "nop"; }
void Pic::DrawPenStroke(c_pen_points*) { throw "nop"; }
void Pic::EraseSelection() { throw "nop"; }
void Pic::ApplyPreviewObject() { throw "nop"; }

// Nothing is painted before a paint kind can be opened, so no tile of the work surface is in the
// painted state and there is nothing to write back.
void Pic::FlushPaperToLayer() {
  for (size_t i = 0; i < work->states->count(); ++i)
    if ((*work->states)[i].state == 1) throw "nop";
}

// Tiles whose dirty flags miss the mask are left alone; composing one is not available yet.
void Pic::RecomposeTile(int col, int row, int mask) {
  if (col < 0 || row < 0 || col >= tiles_x || row >= tiles_y) return;
  if ((tile_info->get(col, row).dirty & mask) == 0) return;
  throw "nop";
}

// The reference layer's alpha of every tile in the rectangle, then the open kind's preparation.
void Pic::PrepareRect(int x, int y, int w, int h) {
  int x0 = std::max(0, std::min(x, width)), y0 = std::max(0, std::min(y, height));
  int x1 = std::max(0, std::min(x + w, width)), y1 = std::max(0, std::min(y + h, height));
  int c1 = std::min(tiles_x - 1, (x1 - 1) / 64), r1 = std::min(tiles_y - 1, (y1 - 1) / 64);
  Layer* reference = GetReferenceLayer();
  for (int r = y0 / 64; r <= r1; ++r)
    for (int c = x0 / 64; c <= c1; ++c) {
      if (reference) {
        c_pic_tile_info& e = tile_info->get(c, r);
        int stamp = reference->tile_info->get(c, r).change_count;
        if (e.reference_layer != reference || e.reference_stamp != stamp) {
          work->load_reference_alpha(reference, c, r);
          e.reference_layer = reference;
          e.reference_stamp = stamp;
        }
      }
      unsigned short kind = static_cast<unsigned short>(paint_kind);
      if (is_layer_paint(kind))
        BeginTilePaint(c, r);
      else if (is_select_paint(kind))
        BeginTileSelect(c, r);
    }
}

}  // namespace paint
