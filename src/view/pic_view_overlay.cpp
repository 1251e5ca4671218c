#include <algorithm>

#include "document/path.h"
#include "document/pic.h"
#include "view/overlay_draw.h"
#include "view/pic_view.h"

namespace paint {

namespace {

void add_to(std::unique_ptr<Path>& path, SubPath* sub) {
  if (!sub) return;
  if (!path) path.reset(new_path());
  path->AddSubPath(sub);
}

}  // namespace

void c_pic_view::ClearKomaGuidePath() { koma_guide_path.reset(); }
void c_pic_view::AddKomaGuidePath(SubPath* sub) { add_to(koma_guide_path, sub); }
void c_pic_view::ClearToolGuidePath() { tool_guide_path.reset(); }
void c_pic_view::AddToolGuidePath(SubPath* sub) { add_to(tool_guide_path, sub); }
void c_pic_view::ClearOutlinePath() { outline_path.reset(); }
void c_pic_view::AddOutlinePath(SubPath* sub) { add_to(outline_path, sub); }
void c_pic_view::ClearCursorPath() { cursor_path.reset(); }
void c_pic_view::AddCursorPath(SubPath* sub) { add_to(cursor_path, sub); }

void c_pic_view::RefreshOverlay() {
  if (cells.empty()) return;
  for (ViewCell& c : cells) c.overlay_dirty = 1;
  Paint();
}

void c_pic_view::InvalidateOverlayRect(int x, int y, int w, int h) {
  const int64_t c0 = std::max<int64_t>(0, x / 64), r0 = std::max<int64_t>(0, y / 64);
  const int64_t c1 = std::min<int64_t>(cell_cols - 1, (int64_t{x} + w) / 64);
  const int64_t r1 = std::min<int64_t>(cell_rows - 1, (int64_t{y} + h) / 64);
  for (int64_t r = r0; r <= r1; ++r)
    for (int64_t c = c0; c <= c1; ++c) cells[static_cast<size_t>(r * cell_cols + c)].overlay_dirty = 1;
  Paint();
}

void c_pic_view::OnPicMessage(AnsiString text) {
  if (text != "ruler_off") return;
  ClearKomaGuidePath();
  ClearToolGuidePath();
  ClearOutlinePath();
  RefreshOverlay();
}

void c_pic_view::DrawSubPath(c_dib24* dib, const SubPath* sub, uint32_t colour) const {
  if (!dib || !sub) return;
  const int n = static_cast<int>(sub->items.size());
  for (int i = 0; i + 1 < n; ++i) {
    const c_path_item& a = *sub->items[i];
    const c_path_item& b = *sub->items[i + 1];
    const Pos2d p[4] = {PicToScreen(a.anchor.x, a.anchor.y), PicToScreen(a.out_handle.x, a.out_handle.y),
                        PicToScreen(b.in_handle.x, b.in_handle.y), PicToScreen(b.anchor.x, b.anchor.y)};
    draw_dib_bezier(dib, p, colour);
  }
}

void c_pic_view::DrawPath(c_dib24* dib, const Path* path, uint32_t colour) const {
  if (!path) return;
  for (const SubPath* sub : path->sub_paths) DrawSubPath(dib, sub, colour);
}

}  // namespace paint
