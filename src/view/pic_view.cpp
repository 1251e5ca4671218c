/*
 * Holds the geometry of a picture view and the changes made to it: client and picture points are
 * mapped through the centre, zoom, angle and mirrors, and each setter works on that shared state.
 * An angle passes through store_angle, which renews the cached sines and cosines with it. Changes
 * that keep a client point in place map it before and after, then end in anchor and apply_view.
 * After a zoom change the weight table is rebuilt and the cells are flagged, either for a redraw
 * at once or for a later paint. SetPic and Resize renew what depends on the picture and on the
 * client size.
 */
#include "view/pic_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/pic.h"
#include "foundation/config_globals.h"
#include "foundation/tool_kinds.h"
#include "platform/clock.h"
#include "platform/gui/controls.h"
#include "view/view_numbers.h"
#include "view/view_services.h"
#include "view/zoom_steps.h"

namespace paint {

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double half_degree = 0.008726646259971648;
// This is 5000 full turns, so the loops in normalize_view_angle run about 5000 times at most.
constexpr double angle_limit = 31415.926535897932;

bool usable_zoom(double z) { return std::isfinite(z) && z > 0; }

// Every view alive, so that one going away is unlinked from the views that keep it as their
// companion. Main thread only.
std::vector<c_pic_view*>& live_views() {
  static std::vector<c_pic_view*> views;
  return views;
}

// The zoom range of SetView; below it (or not a number) the smallest.
double clamp_view_zoom(double z) {
  // The negated comparison is also true for NaN. Positive infinity passes on and ends at
  // max_view_zoom.
  if (!(z >= c_pic_view::min_view_zoom)) return c_pic_view::min_view_zoom;
  return std::min(z, c_pic_view::max_view_zoom);
}

}  // namespace

int angle_to_tenths(double a) { return trunc_to_int(a * 3600 / two_pi); }

double normalize_view_angle(double a) {
  // NaN fails both comparisons and so returns 0 here, as do angles too large to reduce turn by
  // turn.
  if (!(a >= -angle_limit && a <= angle_limit)) return 0;
  while (a < 0) a += two_pi;
  while (a > two_pi) a -= two_pi;
  // The loop above leaves exactly two_pi as it is, and this snap turns it into 0, which keeps the
  // result below a full turn. An angle of 359.7 degrees also becomes 0.
  if (std::fabs(a) < half_degree || std::fabs(a - two_pi) < half_degree) return 0;
  return a;
}

namespace {

// The extent along one axis of the rectangle's corners turned by the angle.
double rotated_extent(double w, double h, double angle, bool along_y) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  double lo = 0, hi = 0;
  for (int i = 0; i < 4; ++i) {
    const double a = corners[i][0], b = corners[i][1];
    // One coordinate of the turned corner. For a 400 x 300 box at 90 degrees the x values are
    // about 0, 0, -300 and -300, so the width is about 300.
    const double v = along_y ? a * s + b * c : a * c - b * s;
    // The first corner replaces both starting values, so the 0 they are initialised with never
    // counts as a point of its own.
    lo = i ? std::min(lo, v) : v;
    hi = i ? std::max(hi, v) : v;
  }
  return hi - lo;
}

}  // namespace

double rotated_box_width(double w, double h, double angle) { return rotated_extent(w, h, angle, false); }
double rotated_box_height(double w, double h, double angle) { return rotated_extent(w, h, angle, true); }

// Fills 256 entries, indexed by the position between two source pixels, with weights from 0 to
// 255.
void build_weight_table(double zoom, uint32_t* table) {
  if (zoom >= 1.2) {
    for (int i = 0; i < 256; ++i) table[i] = i < 128 ? 0 : 255;
    // The ramp takes n entries centred on 128. At zoom 4, n is 64 and start is 96, so entries 96
    // to 159 rise 0, 4, 8 up to 252, with 0 before them and 255 after. Above zoom 256 n is 0 and a
    // hard step at 128 remains.
    const int n = trunc_to_int(256 / zoom);
    const int start = (256 - n) / 2;
    for (int i = 0; i < n; ++i) table[start + i] = static_cast<uint32_t>(trunc_to_int(std::min(255.0, i * zoom)));
    return;
  }
  // This is 3t^2 - 2t^3 with t = i / 255, scaled to 255 in integers. Entry 128 is 192 - 64 = 128
  // and entry 255 is 765 - 510 = 255; the largest product, about 33 million, fits an int.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint32_t>(-2 * i * i * i / 65025 + 3 * i * i / 255);
}

c_pic_view::c_pic_view(TControl* owner, TCanvas* target_canvas, Pic* shown)
    : control(owner), canvas(target_canvas) {
  name = "pic_view";
  // During construction the virtual call runs this class's SetPic, not an override in a derived
  // view.
  SetPic(shown);
  BuildWeightTable();
  live_views().push_back(this);
}

int live_pic_view_count() { return static_cast<int>(live_views().size()); }

c_pic_view::~c_pic_view() {
  std::vector<c_pic_view*>& live = live_views();
  std::erase(live, this);
  for (c_pic_view* other : live)
    if (other->linked_view == this) other->linked_view = nullptr;
  // Without this the picture would keep a listener pointer to a destroyed view.
  if (pic) pic->RemoveListener(this);
}

Pos2d c_pic_view::ScreenToPic(double x, double y) const {
  return ScreenToPicAt(x, y, zoom, angle);
}

// Undoes the drawing steps in reverse: mirrors first, then the offset from the client centre, the
// zoom and the turn. With a client 800 x 600, centre (100, 50), zoom 2 and no angle or mirrors,
// client (500, 300) gives u = 50, v = 0 and picture point (150, 50).
Pos2d c_pic_view::ScreenToPicAt(double x, double y, double at_zoom, double at_angle) const {
  if (v_mirror) y = client_height - y;
  if (h_mirror) x = client_width - x;
  if (at_zoom == 0) at_zoom = 1.0;
  const double u = (x - client_width * 0.5) / at_zoom, v = (y - client_height * 0.5) / at_zoom;
  // The current angle uses the cached values, so both forms map alike.
  const double c = at_angle == angle ? cos_angle : std::cos(at_angle);
  const double s = at_angle == angle ? sin_angle : std::sin(at_angle);
  return {center_x + u * c - v * s, center_y + u * s + v * c};
}

// The inverse of ScreenToPic, so the turn uses the negated angle and the mirrors come last. A
// change to the order in one must be matched in the other.
Pos2d c_pic_view::PicToScreen(double px, double py) const {
  const double dx = px - center_x, dy = py - center_y;
  double x = client_width * 0.5 + zoom * (dx * cos_neg_angle - dy * sin_neg_angle);
  double y = client_height * 0.5 + zoom * (dx * sin_neg_angle + dy * cos_neg_angle);
  if (h_mirror) x = client_width - x;
  if (v_mirror) y = client_height - y;
  return {x, y};
}

Pos2d c_pic_view::CursorClientPos() const { return cursor_client_pos(control); }

// The angle and its cached values have to change together, because ScreenToPicAt uses the cache
// whenever it is asked for the current angle.
void c_pic_view::store_angle(double a) {
  angle = normalize_view_angle(a);
  cos_angle = std::cos(angle);
  sin_angle = std::sin(angle);
  cos_neg_angle = std::cos(-angle);
  sin_neg_angle = std::sin(-angle);
}

void c_pic_view::SetView(double cx, double cy, double new_zoom, double new_angle) {
  if (!std::isfinite(cx) || !std::isfinite(cy)) return;
  // Taken from the angle as given and before the early return, so 0.35 degrees is remembered as 3
  // tenths although the angle itself snaps to 0.
  angle_tenths = angle_to_tenths(new_angle);
  new_zoom = clamp_view_zoom(new_zoom);
  const double a = normalize_view_angle(new_angle);
  if (cx == center_x && cy == center_y && new_zoom == zoom && a == angle) return;
  store_angle(a);
  apply_view(cx, cy, new_zoom);
}

void c_pic_view::apply_view(double cx, double cy, double new_zoom) {
  if (!std::isfinite(cx) || !std::isfinite(cy)) return;
  center_x = cx;
  center_y = cy;
  zoom = clamp_view_zoom(new_zoom);
  InvalidateAll();
  // The weights follow the zoom, so they must be rebuilt before Redraw paints with them.
  BuildWeightTable();
  Redraw();
  ViewChanged();
  view_change_time = timeGetTime();
}

void c_pic_view::SetZoom(double new_zoom) {
  if (!usable_zoom(new_zoom)) return;
  new_zoom = std::clamp(new_zoom, min_zoom, max_zoom);
  if (new_zoom != zoom) {
    zoom = new_zoom;
    InvalidateAll();
    BuildWeightTable();
  }
  // Listeners are told and the time is renewed even when the zoom stayed the same.
  ViewChanged();
  view_change_time = timeGetTime();
}

// Leaves angle_tenths to the caller. Without redraw the caller has to show the change itself, as
// RotateAround does through anchor.
void c_pic_view::SetAngleRaw(double new_angle, bool redraw) {
  store_angle(new_angle);
  if (!redraw) return;
  Redraw();
  ViewChanged();
}

void c_pic_view::SetAngle(double new_angle, bool redraw) {
  angle_tenths = angle_to_tenths(new_angle);
  SetAngleRaw(new_angle, redraw);
}

void c_pic_view::SetAngleTenths(int tenths) {
  // Kept as given instead of being derived from radians, where truncation could lose a tenth; 3600
  // stays 3600 while the angle becomes 0.
  angle_tenths = tenths;
  SetAngleRaw(tenths * two_pi / 3600, true);
}

void c_pic_view::SetHMirror(bool on) {
  if (h_mirror == (on ? 1 : 0)) return;
  h_mirror = on ? 1 : 0;
  Redraw();
  ViewChanged();
}

void c_pic_view::SetVMirror(bool on) {
  if (v_mirror == (on ? 1 : 0)) return;
  v_mirror = on ? 1 : 0;
  Redraw();
  ViewChanged();
}

// The anchored changes map the client point before and after the change and move the centre by
// the difference. The zoom is clamped before the second mapping, so the point stays put also when
// the asked-for zoom lies beyond the range.
void c_pic_view::ZoomAt(double new_zoom, double x, double y) {
  if (!usable_zoom(new_zoom)) return;
  new_zoom = clamp_view_zoom(new_zoom);
  if (new_zoom == zoom) return;
  const Pos2d p0 = ScreenToPic(x, y);
  zoom = new_zoom;
  anchor(p0, ScreenToPic(x, y));
}

void c_pic_view::RotateAround(double delta, double x, double y) {
  if (!std::isfinite(delta)) return;
  // A positive angle turns the picture counter-clockwise, hence the minus. One mirror reverses the
  // visible sense of the turn; two together amount to a half turn and leave it alone.
  const double d = h_mirror == v_mirror ? -delta : delta;
  const Pos2d p0 = ScreenToPic(x, y);
  // No redraw yet, since the centre is still the old one; anchor redraws once with both changes.
  SetAngle(angle + d, false);
  anchor(p0, ScreenToPic(x, y));
}

void c_pic_view::SetHMirrorAt(bool on, double x, double y) {
  if (h_mirror == (on ? 1 : 0)) return;
  const Pos2d p0 = ScreenToPic(x, y);
  h_mirror = on ? 1 : 0;
  anchor(p0, ScreenToPic(x, y));
}

void c_pic_view::SetVMirrorAt(bool on, double x, double y) {
  if (v_mirror == (on ? 1 : 0)) return;
  const Pos2d p0 = ScreenToPic(x, y);
  v_mirror = on ? 1 : 0;
  anchor(p0, ScreenToPic(x, y));
}

// Example along x: client centre 400, center_x 100, point 600, zoom going from 1 to 2. The point
// maps to 300 before and 200 after, so the centre moves to 200, and 600 shows 300 again.
void c_pic_view::anchor(const Pos2d& before, const Pos2d& after) {
  // Derived again from the normalised angle: a turn from 0 to -0.5 radians gave -286 in SetAngle
  // and becomes 3313 here.
  angle_tenths = angle_to_tenths(angle);
  apply_view(center_x - (after.x - before.x), center_y - (after.y - before.y), zoom);
}

void c_pic_view::RotateBy(double delta) {
  if (!std::isfinite(delta)) return;
  SetAngle(h_mirror == v_mirror ? angle - delta : angle + delta, true);
}

// The plain steps go through SetZoom and leave painting for later; the anchored ones go through
// ZoomAt and redraw at once.
void c_pic_view::ZoomIn() { SetZoom(next_larger_zoom_step(zoom)); }
void c_pic_view::ZoomOut() { SetZoom(next_smaller_zoom_step(zoom)); }
void c_pic_view::ZoomInAt(double x, double y) { ZoomAt(next_larger_zoom_step(zoom), x, y); }
void c_pic_view::ZoomOutAt(double x, double y) { ZoomAt(next_smaller_zoom_step(zoom), x, y); }

double c_pic_view::fit_zoom(double box_width, double box_height) const {
  // The smaller ratio makes both sides fit: a 1000 x 500 box in an 800 x 600 client gives min(0.8,
  // 1.2) = 0.8. The callers rule out empty pictures, so the box has a size to divide by.
  return std::min(client_width / box_width, client_height / box_height);
}

void c_pic_view::FitWholeRot0() {
  if (!pic || pic->width <= 0 || pic->height <= 0) return;
  SetView(pic->width / 2, pic->height / 2, fit_zoom(pic->width, pic->height), 0);
}

void c_pic_view::FitWhole() {
  if (!pic || pic->width <= 0 || pic->height <= 0) return;
  const double bw = rotated_box_width(pic->width, pic->height, angle);
  const double bh = rotated_box_height(pic->width, pic->height, angle);
  SetView(pic->width / 2, pic->height / 2, fit_zoom(bw, bh), angle);
}

bool c_pic_view::IsFitWholeRot0() const {
  if (!pic || pic->width <= 0 || pic->height <= 0) return false;
  // The comparisons are exact, so these expressions must stay the same as those FitWholeRot0
  // passes to SetView, including the clamp.
  return center_x == pic->width / 2 && center_y == pic->height / 2 && angle == 0 &&
         zoom == clamp_view_zoom(fit_zoom(pic->width, pic->height));
}

bool c_pic_view::IsFitWhole() const {
  if (!pic || pic->width <= 0 || pic->height <= 0) return false;
  const double bw = rotated_box_width(pic->width, pic->height, angle);
  const double bh = rotated_box_height(pic->width, pic->height, angle);
  return center_x == pic->width / 2 && center_y == pic->height / 2 && zoom == clamp_view_zoom(fit_zoom(bw, bh));
}

void c_pic_view::BuildWeightTable() { build_weight_table(zoom, weights); }

void c_pic_view::InvalidateAll() {
  for (ViewCell& c : cells) c.dirty = c.smooth_pending = 1;
}

void c_pic_view::InvalidateRect(int x, int y, int w, int h) {
  // The cell holding x + w is included, so a rectangle 64 wide at x = 0 flags columns 0 and 1
  // where the grid has them.
  for_cells_touching(x, y, w, h, [](ViewCell& cell) { cell.dirty = cell.smooth_pending = 1; });
}

bool c_pic_view::ShowsSelectionEdge() const {
  return pic && pic->has_selection && !is_select_paint(static_cast<unsigned short>(tool_number)) && g_show_selection;
}

void c_pic_view::SetPic(Pic* shown) {
  // Returning here keeps the centre and avoids registering as a listener twice.
  if (shown == pic) return;
  if (pic) pic->RemoveListener(this);
  pic = shown;
  // The old row may lie beyond the new picture's rows.
  resume_row = 0;
  tile_stamps.assign(pic ? static_cast<size_t>(pic->tiles_x) * static_cast<size_t>(pic->tiles_y) : 0, TileStamp());
  quiet_walk.valid = false;
  // Every cell still shows the old picture, also where the new one does not reach.
  InvalidateAll();
  if (control) control->Invalidate();
  if (!pic) return;
  pic->AddListener(this);
  // A new picture starts centred, while zoom and angle carry over from the last one.
  center_x = pic->width / 2;
  center_y = pic->height / 2;
  rot_symmetry_center = Pos2d(center_x, center_y);
}

void c_pic_view::Resize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  const bool empty = w == 0 || h == 0;
  // A minimised client (0 x 0) keeps no buffers, so it has nothing to redo either.
  if (w == client_width && h == client_height && (picture_buffer() || empty)) return;
  // The old buffers are freed before new ones are created, so both sizes are never held together.
  dibs[0].reset();
  dibs[1].reset();
  client_width = w;
  client_height = h;
  resume_row = 0;
  if (!empty) {
    for (auto& dib : dibs) {
      dib = std::make_unique<c_dib24>();
      // Either both buffers exist or neither does. After a failure picture_buffer() is null, so a
      // later Resize to the same size tries again.
      if (!dib->create(w, h)) {
        dibs[0].reset();
        dibs[1].reset();
        break;
      }
    }
  }
  // Rounded up so that a partial cell covers the remainder: 130 pixels give 3 columns, the last
  // showing 2 pixels.
  cell_cols = (w + 63) / 64;
  cell_rows = (h + 63) / 64;
  cells.assign(static_cast<size_t>(cell_cols) * static_cast<size_t>(cell_rows), ViewCell());
  InvalidateAll();
  Paint();
  ViewChanged();
}

void c_pic_view::ViewChanged() { on_view_changed(this); }

void c_pic_view::Redraw() {
  InvalidateAll();
  Paint();
}

void pic_view_set_zoom(c_pic_view* view, double zoom) {
  if (view) view->SetZoom(zoom);
}
void pic_view_set_angle_tenths(c_pic_view* view, int tenths) {
  if (view) view->SetAngleTenths(tenths);
}
void pic_view_zoom_in(c_pic_view* view) {
  if (view) view->ZoomIn();
}
void pic_view_zoom_out(c_pic_view* view) {
  if (view) view->ZoomOut();
}

}  // namespace paint
