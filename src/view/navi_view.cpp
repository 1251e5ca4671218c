// The navigator's view and the frame segments it draws and erases.

#include "view/navi_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/pic.h"
#include "foundation/config_globals.h"
#include "platform/gui/controls.h"
#include "platform/gui/draw/canvas.h"
#include "view/view_window.h"

namespace paint {

namespace {

// The cursor slots the application loads ("zoom", "rotate", "hand").
constexpr TCursor zoom_cursor = 1, rotate_cursor = 2, hand_cursor = 3;

// Draws the main view's outline on the navigator and turns mouse input there into scrolls, zooms
// and turns of the main view. Points cross between the two views through picture coordinates, with
// ScreenToPic of one followed by PicToScreen of the other. MouseDown takes the drag kind from
// HitTest and stores the starting values, MouseDrag works in steps from the last stored ones, and
// MouseUp ends the drag with a full repaint of the main view.
Pos2d midpoint(const Pos2d& a, const Pos2d& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Toward zero; far-off points (a frame much larger than the navigator) stay within int.
int trunc_int(double v) { return static_cast<int>(std::trunc(std::clamp(v, -1.0e6, 1.0e6))); }

}  // namespace

// --- frame segments of any view ------------------------------------------------------------------

void c_pic_view::DrawSegment(const Pos2d& p0, const Pos2d& p1) {
  if (!picture_buffer() || !canvas) return;
  const Pos2d m = midpoint(p0, p1), q1 = midpoint(p0, m), q3 = midpoint(m, p1);
  canvas->MoveTo(trunc_int(p0.x), trunc_int(p0.y));
  for (const Pos2d& p : {q1, m, q3, p1}) canvas->LineTo(trunc_int(p.x), trunc_int(p.y));
}

void c_pic_view::RestoreSegment(const Pos2d& p0, const Pos2d& p1) {
  // These must be the same quarter points DrawSegment uses, so that each box covers its piece of
  // the line. Four boxes also copy less on a slanted edge: from (0, 0) to (100, 100) they cover
  // about 4 x 25 x 25 = 2500 pixels instead of 10000.
  const Pos2d m = midpoint(p0, p1), q1 = midpoint(p0, m), q3 = midpoint(m, p1);
  c_dib24* source = picture_buffer();
  blit_segment_box(this, p0, q1, source);
  blit_segment_box(this, q1, m, source);
  blit_segment_box(this, m, q3, source);
  blit_segment_box(this, q3, p1, source);
}

void blit_segment_box(c_pic_view* view, const Pos2d& p0, const Pos2d& p1, const c_dib24* source) {
  if (!view || !source) return;
  // Far-off corners (a main view zoomed far in) are clipped before they reach int.
  auto clip = [](double v, int hi) { return static_cast<int>(std::clamp(std::trunc(v), -1.0, static_cast<double>(hi))); };
  // The margin of one pixel gives a level or upright edge a box with some area. An edge at y = 60
  // gives y0 = 59 and y1 = 61, so rows 59 and 60 are copied.
  const int x0 = std::max(0, clip(std::min(p0.x, p1.x) - 1, source->width));
  const int y0 = std::max(0, clip(std::min(p0.y, p1.y) - 1, source->height));
  const int x1 = std::min(source->width, clip(std::max(p0.x, p1.x) + 1, source->width));
  const int y1 = std::min(source->height, clip(std::max(p0.y, p1.y) + 1, source->height));
  // A piece wholly outside the buffer ends here: in a 200-pixel-wide one, x from 300 to 310 gives
  // x0 = x1 = 200, and x from -10 to -5 gives x0 = 0 and x1 = -1.
  if (x1 <= x0 || y1 <= y0) return;
  view_window_blit(view, source, x0, y0, x1 - x0, y1 - y0, nullptr);
}

// --- the navigator -------------------------------------------------------------------------------

NaviView::NaviView(TControl* control, TCanvas* canvas, Pic* pic) : c_pic_view(control, canvas, pic) {}

NaviView::~NaviView() = default;

void NaviView::OnPicResized(Pic* resized) {
  if (pic && resized == pic && pic->width > 0 && pic->height > 0) {
    center_x = pic->width / 2;
    center_y = pic->height / 2;
    const double z = std::min(static_cast<double>(client_width) / pic->width,
                              static_cast<double>(client_height) / pic->height);
    // A client area without a size gives z = 0, and the old zoom is then kept.
    if (z > 0 && std::isfinite(z)) zoom = z;
  }
  c_pic_view::OnPicResized(resized);
}

void NaviView::Resize(int w, int h) {
  c_pic_view::Resize(w, h);
  if (pic && pic->width > 0 && pic->height > 0 && w > 0 && h > 0)
    SetZoom(std::min(static_cast<double>(w) / pic->width, static_cast<double>(h) / pic->height));
}

void NaviView::Redraw() {
  c_pic_view::Redraw();
  // The frame lies on the canvas only, so it must be drawn after the picture has been painted
  // there.
  DrawViewFrame();
}

void NaviView::UpdateChangedTiles() {
  c_pic_view::UpdateChangedTiles();
  // Repainted tiles may have covered parts of the frame.
  DrawViewFrame();
}

void NaviView::FitToControl() {
  if (!control || !pic || pic->width <= 0 || pic->height <= 0) return;
  SetZoom(std::min(static_cast<double>(control->Width()) / pic->width,
                   static_cast<double>(control->Height()) / pic->height));
}

int NaviView::HitTest(int x, int y) const {
  if (!main_view) return drag_none;
  const Pos2d p = ScreenToPic(x, y);
  const Pos2d m = main_view->PicToScreen(p.x, p.y);
  const double f = m.x, l = m.y;
  const double W = main_view->client_width, H = main_view->client_height;
  // Six navigator pixels measured on the main view's screen: at navigator zoom 0.05 and main zoom
  // 1, d is 6 / 0.05 = 120 and the corner zones reach e = 180.
  const double d = main_view->ToScreenLength(ToPicLength(6));
  const double e = 1.5 * d;
  if (-d < f && f < W + d && -d < l && l < H + d) {
    // Corners are tested first because they overlap the edge band; with their setting off, the
    // same points can fall to the band.
    if (g_setting_30570) {
      if ((f < e && l < e) || (f > W - e && l < e) || (f > W - e && l > H - e) || (f < e && l > H - e))
        return drag_scale;
    }
    if (g_setting_30571) {
      // A frame less than 12 navigator pixels wide or high is all band, so with this setting on it
      // cannot be grabbed for a move.
      if (f < d || l < d || f > W - d || l > H - d) return drag_rotate;
    }
  }
  if (0 <= f && f < W && 0 <= l && l < H) return drag_move;
  return drag_jump;
}

bool NaviView::direction_at(int x, int y, double& a) const {
  const Pos2d p = ScreenToPic(x, y);
  const double g = std::trunc(p.x - main_view->center_x), h = std::trunc(p.y - main_view->center_y);
  // Offsets under one picture pixel on both axes count as no direction, which also keeps the
  // division below from a zero length.
  if (g == 0 && h == 0) return false;
  a = std::acos(std::clamp(g / std::sqrt(g * g + h * h), -1.0, 1.0));
  // acos covers only 0 to pi, so points above the centre are mirrored into the other half: an
  // offset of (0, 10) gives pi / 2 and (0, -10) gives 3 pi / 2.
  if (h < 0) a = 2 * std::numbers::pi - a;
  return true;
}

// Callers check main_view first. Both points are taken on the main view's screen, so the shift
// fits its zoom and angle: at zoom 1 and angle 0, a target 500 picture pixels above the centre
// scrolls by (0, 500).
void NaviView::jump_to(int x, int y) {
  const Pos2d target = ScreenToPic(x, y);
  const Pos2d c = main_view->PicToScreen(main_view->center_x, main_view->center_y);
  const Pos2d t = main_view->PicToScreen(target.x, target.y);
  main_view->ScrollBy(c.x - t.x, c.y - t.y);
}

void NaviView::MouseDown(int x, int y, int) {
  if (!main_view) return;
  drag_mode = static_cast<unsigned char>(HitTest(x, y));
  if (drag_mode != drag_none) main_view->moving = 1;
  switch (drag_mode) {
    case drag_jump:
      jump_to(x, y);
      break;
    case drag_move:
      last_x = x;
      last_y = y;
      break;
    case drag_scale: {
      const Pos2d p = ScreenToPic(x, y);
      start_distance = distance(p.x, p.y, main_view->center_x, main_view->center_y);
      break;
    }
    case drag_rotate:
      start_angle_known = direction_at(x, y, start_angle);
      break;
    default:
      break;
  }
}

void NaviView::MouseDrag(int x, int y, int) {
  if (!main_view) return;
  switch (drag_mode) {
    case drag_jump:
      jump_to(x, y);
      break;
    case drag_move: {
      const Pos2d a0 = ScreenToPic(last_x, last_y), b0 = ScreenToPic(x, y);
      const Pos2d a = main_view->PicToScreen(a0.x, a0.y), b = main_view->PicToScreen(b0.x, b0.y);
      // The frame follows the pointer, so the main view's picture slides the opposite way: 10
      // navigator pixels to the right at zoom 0.05, with the main view at zoom 1, scroll it by
      // -200.
      main_view->ScrollWindowBy(-(b.x - a.x), -(b.y - a.y));
      last_x = x;
      last_y = y;
      break;
    }
    case drag_scale: {
      const Pos2d p = ScreenToPic(x, y);
      const double dist = distance(p.x, p.y, main_view->center_x, main_view->center_y);
      if (dist != 0) {
        // A larger frame shows more of the picture, so twice the distance halves the zoom. The
        // factor applies to the current zoom, which is why start_distance must be renewed after
        // each step; otherwise the factors would pile up.
        main_view->SetZoom(start_distance / dist * main_view->GetZoom());
        start_distance = dist;
      }
      break;
    }
    case drag_rotate: {
      double a = 0;
      if (!direction_at(x, y, a)) break;
      // Where the direction wraps, say from 6.2 to 0.1, the difference is a full turn off the real
      // step of about 0.18, which leaves the same orientation.
      if (start_angle_known) main_view->SetAngle(main_view->angle + a - start_angle, true);
      start_angle = a;
      start_angle_known = true;
      break;
    }
    default:
      break;
  }
}

void NaviView::MouseUp(int, int, int) {
  if (!main_view) return;
  if (drag_mode != drag_none) {
    // The flag is cleared before the repaint, which covers the whole view even if the pointer
    // never moved.
    main_view->moving = 0;
    main_view->InvalidateAll();
    main_view->Paint();
  }
  drag_mode = drag_none;
}

void NaviView::MouseMove(int x, int y, int) {
  if (!control) return;
  switch (HitTest(x, y)) {
    case drag_move:
      control->SetCursor(hand_cursor);
      break;
    case drag_scale:
      control->SetCursor(zoom_cursor);
      break;
    case drag_rotate:
      control->SetCursor(rotate_cursor);
      break;
    // Covers a press that would jump, and also a missing main view, for which HitTest answers
    // drag_none.
    default:
      control->SetCursor(crArrow);
      break;
  }
}

void NaviView::DrawViewFrame() {
  if (!pic || !main_view || !canvas || !picture_buffer()) return;
  const double W = main_view->client_width, H = main_view->client_height;
  const Pos2d corners[4] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
  for (int i = 0; i < 4; ++i) {
    const Pos2d p = main_view->ScreenToPic(corners[i].x, corners[i].y);
    // Kept for EraseViewFrame, which must run before the next draw overwrites these corners with
    // the new frame.
    frame_corners[i] = PicToScreen(p.x, p.y);
  }
  canvas->Pen->SetColor(static_cast<TColor>(top_edge_colour));
  DrawSegment(frame_corners[0], frame_corners[1]);
  canvas->Pen->SetColor(static_cast<TColor>(edge_colour));
  // The modulo closes the frame: the last edge runs from corner 3 back to corner 0.
  for (int i = 1; i < 4; ++i) DrawSegment(frame_corners[i], frame_corners[(i + 1) % 4]);
}

void NaviView::EraseViewFrame() {
  for (int i = 0; i < 4; ++i) RestoreSegment(frame_corners[i], frame_corners[(i + 1) % 4]);
}

}  // namespace paint
