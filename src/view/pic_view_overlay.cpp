/*
 * Keeps a view's guide, outline and cursor paths and draws them over the picture in the screen
 * buffer, together with the animated selection edge. Changing a path shows nothing by itself:
 * cells must be flagged overlay_dirty and Paint called, which the refresh methods do together,
 * while FlagOverlayAlong only flags. Paths are held in picture coordinates and mapped through
 * PicToScreen both for flagging and for drawing, so the two agree at any view setting. The
 * selection edge runs separately, as a sweep down the client whose position is edge_row:
 * select_edge_tick advances the phase and restarts a finished sweep, and select_edge_idle draws
 * one slice per call.
 */
#include <algorithm>
#include <cmath>

#include "document/path.h"
#include "document/pic.h"
#include "foundation/config_globals.h"
#include "foundation/tool_kinds.h"
#include "tools/tool_data.h"
#include "view/overlay_draw.h"
#include "view/pic_view.h"

namespace paint {

namespace {

// The overlay colours kept in the main settings, each 0..255.
uint32_t setting_colour(int r, int g, int b) {
  return overlay_rgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

// The path object exists only once a sub-path has been added, so a null pointer means there is
// nothing to draw; a null sub-path must not create one.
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

// The far edge counts as touched: with 64-pixel cells, x = 70 and w = 60 reach column 130 / 64 =
// 2, so cell columns 1 and 2 are flagged.
void c_pic_view::InvalidateOverlayRect(int x, int y, int w, int h) {
  for_cells_touching(x, y, w, h, [](ViewCell& cell) { cell.overlay_dirty = 1; });
  Paint();
}

namespace {

// How far a plotted pixel may lie from the exact segment: truncation and the halving's rounding.
constexpr double overlay_slack = 2;

// Clips the segment a-b to the rectangle [x0, x1] x [y0, y1] (parameters t0..t1 of a + t (b - a));
// false when nothing of it is inside.
bool clip_segment(const Pos2d& a, const Pos2d& b, double x0, double y0, double x1, double y1, double& t0,
                  double& t1) {
  // Each axis narrows the range in turn. From x = -10 to 210 against [-2, 202], t0 becomes 8 / 220
  // and t1 becomes 212 / 220.
  t0 = 0, t1 = 1;
  const double d[2] = {b.x - a.x, b.y - a.y};
  const double lo[2] = {x0 - a.x, y0 - a.y}, hi[2] = {x1 - a.x, y1 - a.y};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      // Parallel to this pair of edges there is nothing to divide by: the segment is either
      // between them along its whole length or entirely outside.
      if (lo[k] > 0 || hi[k] < 0) return false;
      continue;
    }
    double ta = lo[k] / d[k], tb = hi[k] / d[k];
    // A segment running toward smaller coordinates meets the far edge first.
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

// Flags the cells the sub-path's curve passes through and returns whether there were any; the
// caller still has to paint.
bool c_pic_view::FlagOverlayAlong(const SubPath* sub) {
  if (!sub || cells.empty()) return false;
  bool any = false;
  // The client is widened by the slack because a segment just outside it can still plot pixels
  // inside.
  const double x0 = -overlay_slack, y0 = -overlay_slack;
  const double x1 = client_width + overlay_slack, y1 = client_height + overlay_slack;
  auto flag_box = [this, &any](double l, double t, double r, double b) {
    // Floor rather than a plain cast, which would pull -0.5 to 0. The corners become a width and
    // height so that x + w gives the right-hand pixel back.
    const int il = static_cast<int>(std::floor(l)), it = static_cast<int>(std::floor(t));
    const int ir = static_cast<int>(std::floor(r)), ib = static_cast<int>(std::floor(b));
    for_cells_touching(il, it, ir - il, ib - it, [&any](ViewCell& cell) { cell.overlay_dirty = 1, any = true; });
  };
  const int n = static_cast<int>(sub->items.size());
  for (int i = 0; i + 1 < n; ++i) {
    const c_path_item& a = *sub->items[i];
    const c_path_item& b = *sub->items[i + 1];
    const Pos2d p[4] = {PicToScreen(a.anchor.x, a.anchor.y), PicToScreen(a.out_handle.x, a.out_handle.y),
                        PicToScreen(b.in_handle.x, b.in_handle.y), PicToScreen(b.anchor.x, b.anchor.y)};
    bool finite = true;
    for (const Pos2d& q : p) finite = finite && std::isfinite(q.x) && std::isfinite(q.y);
    // This must come before the casts in flag_box, since converting NaN or infinity to int is
    // undefined.
    if (!finite) continue;  // drawn as nothing
    const bool straight = a.out_handle.x == a.anchor.x && a.out_handle.y == a.anchor.y &&
                          b.in_handle.x == b.anchor.x && b.in_handle.y == b.anchor.y;
    // A Bezier curve stays inside the hull of its four points, so their bounding box covers it.
    // Straight lines whose handles are off their anchors also take this route, at the cost of
    // flagging more cells.
    if (!straight) {
      double l = p[0].x, t = p[0].y, r = p[0].x, bt = p[0].y;
      for (const Pos2d& q : p) l = std::min(l, q.x), t = std::min(t, q.y), r = std::max(r, q.x), bt = std::max(bt, q.y);
      // Clamping to the client also keeps far-off coordinates within int range; a box left
      // inverted lies outside.
      l = std::max(l - overlay_slack, x0), t = std::max(t - overlay_slack, y0);
      r = std::min(r + overlay_slack, x1), bt = std::min(bt + overlay_slack, y1);
      if (l <= r && t <= bt) flag_box(l, t, r, bt);
      continue;
    }
    // A straight segment: boxes of a few pixels strung along its visible part.
    double t0, t1;
    if (!clip_segment(p[0], p[3], x0, y0, x1, y1, t0, t1)) continue;
    const Pos2d s(p[0].x + t0 * (p[3].x - p[0].x), p[0].y + t0 * (p[3].y - p[0].y));
    const Pos2d e(p[0].x + t1 * (p[3].x - p[0].x), p[0].y + t1 * (p[3].y - p[0].y));
    constexpr double stride = 8;  // every point of the segment lies within stride / 2 of a box centre
    const double len = std::max(std::fabs(e.x - s.x), std::fabs(e.y - s.y));
    // A visible length of 20 gives ceil(2.5) = 3 steps, so four boxes about 6.7 apart, each
    // reaching 6 from its centre. A single visible point gives 0 steps and still gets one box.
    const int steps = static_cast<int>(std::ceil(len / stride));
    const double half = stride / 2 + overlay_slack;
    for (int k = 0; k <= steps; ++k) {
      const double f = steps ? static_cast<double>(k) / steps : 0;
      const double cx = s.x + f * (e.x - s.x), cy = s.y + f * (e.y - s.y);
      flag_box(cx - half, cy - half, cx + half, cy + half);
    }
  }
  return any;
}

bool c_pic_view::FlagOverlayAlong(const Path* path) {
  if (!path) return false;
  bool any = false;
  // The call stands before the || so that it runs for every sub-path; the other way round,
  // flagging would stop after the first hit.
  for (const SubPath* sub : path->sub_paths) any = FlagOverlayAlong(sub) || any;
  return any;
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
  // n items give n - 1 segments; no segment joins the last item to the first, even when the
  // sub-path is marked closed.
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

// Order matters: later paths paint over earlier ones, with the cursor outline on top. Of the
// picture's own paths only the first is drawn.
void c_pic_view::DrawOverlays() {
  c_dib24* dib = screen_buffer();
  if (!dib) return;
  DrawOverlay(dib);
  if (pic && pic->tool_sub_path) DrawSubPath(dib, pic->tool_sub_path, overlay_rgb(255, 0, 0));
  DrawPath(dib, tool_guide_path.get(), setting_colour(g_tool_guide_red, g_tool_guide_green, g_tool_guide_blue));
  DrawPath(dib, outline_path.get(), overlay_rgb(227, 0, 0));
  DrawPath(dib, koma_guide_path.get(), overlay_rgb(67, 67, 185));
  if (pic && pic->GetPathCount() >= 1) DrawPath(dib, pic->GetPath(0), overlay_rgb(0, 0, 255));
  if (cursor_path && is_brush_tool(get_current_tool()))
    DrawPath(dib, cursor_path.get(),
             setting_colour(g_cursor_outline_red, g_cursor_outline_green, g_cursor_outline_blue));
}

void c_pic_view::DrawSelectEdgeInto(c_dib24* dib, int x, int y, int w, int h) {
  if (!dib || !pic || !pic->composite) return;
  const Pos2d p = ScreenToPic(x, y);
  blt_select_edge(dib, pic->composite.get(), static_cast<const mask_window*>(pic->GetSelectionMask()), angle, p.x,
                  p.y, x, y, w, h, h_mirror, v_mirror, zoom, edge_phase);
}

void c_pic_view::RenderSelectEdge(int x, int y, int w, int h) {
  c_dib24* dib = screen_buffer();
  if (w < 1 || h < 1 || !pic || !dib) return;
  // The sums are taken in 64 bits so that a large x + w cannot overflow before clipping.
  const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int64_t x1 = std::min<int64_t>(dib->width, int64_t{x} + w), y1 = std::min<int64_t>(dib->height, int64_t{y} + h);
  if (x0 >= x1 || y0 >= y1) return;
  const int cx = static_cast<int>(x0), cy = static_cast<int>(y0), cw = static_cast<int>(x1 - x0), ch = static_cast<int>(y1 - y0);
  if (ShowsSelectionEdge()) DrawSelectEdgeInto(dib, cx, cy, cw, ch);
  // The slice is shown even when no edge is drawn into it.
  BlitRectToWindow(cx, cy, cw, ch, nullptr);
}

void c_pic_view::AnimateSelectEdge(int phase) {
  if (edge_anim_suspended || edge_row >= client_height) return;
  edge_phase = phase;
  // At height 250 the slices are rows 0-99, 100-199 and 200-249; edge_row then stands at 300,
  // which ends the sweep.
  RenderSelectEdge(0, edge_row, client_width, std::min(edge_row + 100, client_height) - edge_row);
  edge_row += 100;
}

void select_edge_tick(c_pic_view* view, int& phase_counter) {
  if (!view || !view->pic || !view->pic->has_selection || view->pic->paint_view || view->moving) return;
  if (is_select_paint(get_current_tool())) return;
  // An unfinished sweep carries on from its row, so its remaining slices take the newer phase.
  if (view->edge_row >= view->client_height) view->edge_row = 0;
  // Counting as unsigned lets the phase wrap without signed overflow.
  phase_counter = static_cast<int>(static_cast<unsigned>(phase_counter) + 1u);
}

// Returns true while rows remain, which asks for another idle call.
bool select_edge_idle(c_pic_view* view, int phase_counter) {
  // A suspended sweep has nothing to do until a popup goes: asking for idle time would spin.
  if (!view || view->edge_anim_suspended || view->edge_row >= view->client_height) return false;
  view->AnimateSelectEdge(phase_counter);
  return view->edge_row < view->client_height;
}

}  // namespace paint
