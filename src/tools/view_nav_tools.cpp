// The view navigation tools: hand, zoom by drag, zoom rectangle and zoom out, rotate, pivot
// rotate, centre view, the three pen-tilt tools and the rotation about the kept centre. None of
// them touches the picture; every change goes through the view's geometry operations.
//
// Stale events: a drag of the hand, zoom and rotate tools compares the message's time with the
// lag noted at the press and skips an event 100 ms or more off it (changing nothing, not even the
// previous point), so a burst of late messages does not jerk the view.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "document/path.h"
#include "document/pic.h"
#include "foundation/config_globals.h"
#include "foundation/geometry.h"
#include "foundation/key_state.h"
#include "platform/clock.h"
#include "platform/gui/controls.h"
#include "platform/gui/draw/canvas.h"
#include "tools/ctools.h"
#include "tools/rotation_centre.h"
#include "tools/tablet.h"
#include "view/canvas_view.h"

namespace paint {

namespace {

constexpr double pi = std::numbers::pi;
// Written to both coordinates of the rotation centre to drop it; the value lies far outside any
// window.
constexpr double unset_centre = 1000000.0;

// R(a) applied to (x, y), the view's own rotation convention.
Pos2d rotated(double x, double y, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {x * c - y * s, x * s + y * c};
}

// The pen-tilt tools' pressure weight.
double tilt_weight_of(double pressure) { return std::clamp(pressure, 20.0, 300.0); }

// Turns the view by -alpha about the picture point under a client point: that point stays where it
// is on the screen.
void turn_about(CanvasView* view, const Pos2d& client, double alpha) {
  // The vector from the fixed point p to the view centre is turned by the same angle as the view,
  // at unchanged zoom, so p keeps its place. Passing the view's own angle as alpha brings the view
  // to angle 0.
  const Pos2d p = view->ScreenToPic(client.x, client.y);
  const Pos2d r = rotated(view->center_x - p.x, view->center_y - p.y, -alpha);
  view->SetView(p.x + r.x, p.y + r.y, view->zoom, view->angle - alpha);
}

// One mirror reverses the sense of a turn on the screen; two together amount to a half turn and
// leave the sense as it was.
bool one_mirror(const CanvasView* view) { return (view->h_mirror != 0) != (view->v_mirror != 0); }

// The end of the rotate, pivot and hand drags: fast rendering off, one full redraw, and the
// application hears of the change.
void end_navigation(CanvasView* view) {
  // The flags must be cleared before Redraw, or the last frame would still be a fast one.
  view->moving = 0;
  view->hand_scroll_active = 0;
  view->Redraw();
  view->ViewChanged();
}

// The difference taken as a signed 32-bit number stays right when the millisecond counter wraps
// round.
int32_t message_lag() { return static_cast<int32_t>(timeGetTime() - GetMessageTime()); }

}  // namespace

double zoom_by_altitude(double start_zoom, int start_altitude, int current_altitude, double factor) {
  // Each unit of altitude change multiplies the zoom once by 1 + factor / 100, or divides it when
  // the altitude rises. From zoom 1, altitude 500 to 498 at factor 100 gives 2 x 2 = 4; 498 to 500
  // gives 0.25.
  const int n = start_altitude - current_altitude;
  double q = 1 + 0.01 * factor;
  if (n < 0) q = 1 / q;
  double z = start_zoom;
  for (int i = std::abs(n); i > 0; --i) z *= q;
  return z;
}

int wrap_azimuth_delta(int delta) {
  // 3600 units make a full turn, and the result lies in -1800 to 1799, the shorter way round. From
  // 3590 to 10 the raw change is -3580, which becomes 20.
  delta %= 3600;
  if (delta >= 1800) delta -= 3600;
  if (delta < -1800) delta += 3600;
  return delta;
}

// --- shared state --------------------------------------------------------------------------------

bool c_ctools::is_click() const {
  // A press that never moved is a click however long it lasted. Otherwise the whole path, not the
  // distance between its ends, must stay under 5 pixels, so moving out and back counts as a drag.
  if (nav_path_length == 0) return true;
  return nav_path_length < 5 && timeGetTime() - nav_press_time < 430;
}

void c_ctools::track_pointer(int x, int y) {
  double px = x, py = y;
  if (view && view->pen_near) {
    c_tablet* tab = view->GetTablet();
    TPoint origin(0, 0);
    if (view->control) origin = view->control->ClientToScreen(TPoint(0, 0));
    tab->begin();
    tab->read_packets(x, y);
    while (tab->next_packet()) {
      // All waiting packets are drained but only the last position is kept. With no packet, the
      // message's x and y stand.
      px = tab->x - origin.x;
      py = tab->y - origin.y;
    }
    tab->end();
  }
  // Each call adds one straight piece from the last tracked point, so nav_track_x and nav_track_y
  // must be set at the press.
  nav_path_length += distance(nav_track_x, nav_track_y, px, py);
  nav_track_x = px;
  nav_track_y = py;
}

bool c_ctools::is_stale_event() const {
  // This is the lag at the press minus the lag now. With 5 ms at the press, a lag of 60 gives -55
  // and passes, while 120 gives -115 and is stale.
  const int32_t off = static_cast<int32_t>(GetMessageTime() + static_cast<uint32_t>(nav_time_offset) - timeGetTime());
  // Widened first, because the absolute value of the smallest 32-bit number does not fit in 32
  // bits.
  return std::abs(static_cast<int64_t>(off)) >= 100;
}

// --- hand ----------------------------------------------------------------------------------------

void c_ctools::hand_down(int x, int y, int extra) {
  if (!view) return;
  // With this setting the whole gesture belongs to the centre rotation, so press, drag and release
  // each hand over before touching the hand's own state.
  if (g_multi_touch_hand) {
    center_rotate_down(x, y, extra);
    return;
  }
  // The keys held at the press decide how hand_drag ranks the keys held later.
  hand_space_at_press = g_key_state.space ? 1 : 0;
  hand_alt_at_press = g_key_state.alt ? 1 : 0;
  hand_mode = 0;
  view->moving = 1;
  view->hand_scroll_active = 1;
  nav_prev_x = x;
  nav_prev_y = y;
  nav_time_offset = message_lag();
}

void c_ctools::hand_drag(int x, int y, int extra) {
  if (!view) return;
  if (g_multi_touch_hand) {
    center_rotate_drag(x, y, extra);
    return;
  }
  const c_key_state& k = g_key_state;
  // Mode 0 scrolls, 1 turns and 2 zooms; the flag says which key wins when both are down.
  auto alt_or_muhenkan = [&](bool muhenkan_first) {
    if (muhenkan_first) return k.nonconvert ? 2 : k.alt ? 1 : 0;
    return k.alt ? 1 : k.nonconvert ? 2 : 0;
  };
  int m;
  // Space held since the press is ignored; Space pressed later forces scrolling. With Alt and the
  // nonconvert key both down, zoom wins if Space or Alt was held at the press, otherwise the turn
  // wins.
  if (hand_space_at_press) m = alt_or_muhenkan(true);
  else if (k.space) m = 0;
  else if (hand_alt_at_press) m = alt_or_muhenkan(true);
  else m = alt_or_muhenkan(false);

  const double d = (x - nav_prev_x) + (y - nav_prev_y);
  if (m != hand_mode) {
    // A switch only sets the anchor of the new mode; the next event moves.
    hand_mode = m;
    if (m == 2) hand_zoom_anchor = Pos2d(x, y);
    if (m == 1) hand_rotate_anchor = Pos2d(x, y);
  } else {
    // Since the previous point stays, the next accepted event covers the skipped movement too and
    // nothing is lost.
    if (is_stale_event()) return;
    // Movement right or down adds up in d. Ten pixels zoom by 1.1, and ten back undo it exactly;
    // in mode 1, 200 pixels make a half turn.
    if (m == 2) view->ZoomAt(view->zoom * std::pow(1.1, d * 0.1), hand_zoom_anchor.x, hand_zoom_anchor.y);
    else if (m == 1) view->RotateAround(d * 0.005 * pi, hand_rotate_anchor.x, hand_rotate_anchor.y);
    else view->ScrollWindowBy(x - nav_prev_x, y - nav_prev_y);
  }
  nav_prev_x = x;
  nav_prev_y = y;
}

void c_ctools::hand_up(int x, int y, int extra) {
  if (!view) return;
  if (g_multi_touch_hand) {
    center_rotate_up(x, y, extra);
    return;
  }
  end_navigation(view);
}

// --- zoom ----------------------------------------------------------------------------------------

void c_ctools::zoom_down(int x, int y, int) {
  if (!view) return;
  zoom_start_distance = distance(x, y, view->client_width / 2, view->client_height / 2);
  zoom_start_zoom = view->zoom;
  nav_time_offset = message_lag();
}

void c_ctools::zoom_drag(int x, int y, int) {
  if (!view || is_stale_event()) return;
  const double d = distance(x, y, view->client_width / 2, view->client_height / 2);
  // A press exactly on the window centre gives no ratio to scale by, so such a drag does nothing.
  if (zoom_start_distance == 0) return;
  const Pos2d cursor = view->CursorClientPos();
  // The zoom is always worked out from the press, so rounding does not build up: pressed 100
  // pixels from the centre and now at 150, it is 1.5 times the starting zoom.
  view->ZoomAt(zoom_start_zoom * d / zoom_start_distance, cursor.x, cursor.y);
}

void c_ctools::zoom_rect_down(int x, int y, int) {
  if (!view) return;
  view->edge_anim_suspended = 1;
  zoom_rect_x = x;
  zoom_rect_y = y;
  // The corners are kept in picture coordinates and turned back into client ones for each drawing.
  zoom_rect_start = view->ScreenToPic(x, y);
  zoom_rect_current = zoom_rect_start;
  zoom_rect_drawn = 0;
  nav_press_time = timeGetTime();
  nav_path_length = 0;
  nav_track_x = x;
  nav_track_y = y;
}

namespace {

// Drawing the same rectangle a second time takes it away; zoom_rect_drawn records whether one is
// showing.
void toggle_zoom_rect(c_ctools& t) {
  if (!t.canvas || !t.view) return;
  const Pos2d a = t.view->PicToScreen(t.zoom_rect_start.x, t.zoom_rect_start.y);
  const Pos2d b = t.view->PicToScreen(t.zoom_rect_current.x, t.zoom_rect_current.y);
  draw_rubber_band_rect(t.canvas, static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
                        static_cast<int>(b.y));
}

}  // namespace

void c_ctools::zoom_rect_drag(int x, int y, int) {
  if (!view) return;
  // The old rectangle must be removed before its corner changes, or it would stay on the screen.
  if (zoom_rect_drawn) toggle_zoom_rect(*this);
  zoom_rect_current = view->ScreenToPic(x, y);
  toggle_zoom_rect(*this);
  zoom_rect_drawn = 1;
  track_pointer(x, y);
}

void c_ctools::zoom_rect_up(int x, int y, int) {
  if (!view) return;
  // The rectangle is removed before any view change, while its corners still map to the place
  // where it was drawn.
  if (zoom_rect_drawn) toggle_zoom_rect(*this);
  zoom_rect_drawn = 0;
  if (is_click()) {
    view->ZoomInAtPos(Pos2d(x, y));
  } else if (zoom_rect_start.x != zoom_rect_current.x && zoom_rect_start.y != zoom_rect_current.y) {
    const double w = std::abs(view->ToPicLength(x - zoom_rect_x));
    const double h = std::abs(view->ToPicLength(y - zoom_rect_y));
    if (std::max(w, h) > 0) {
      // The longer side, in picture units, sets the zoom: 200 wide and 100 high in a client 800
      // wide gives 800 / 200 = 4.
      const double z = w > h ? view->client_width / w : view->client_height / h;
      // The end corner is converted before SetView changes the mapping; the middle of both corners
      // becomes the view centre.
      const Pos2d end = view->ScreenToPic(x, y);
      view->SetView((zoom_rect_start.x + end.x) / 2, (zoom_rect_start.y + end.y) / 2, z, view->angle);
    }
  }
  view->edge_anim_suspended = 0;
}

void c_ctools::zoom_out_down(int x, int y, int) {
  if (view) view->ZoomOutAtPos(Pos2d(x, y));
}

// --- rotate, pivot, centre -----------------------------------------------------------------------

void c_ctools::rotate_down(int x, int y, int) {
  if (!view) return;
  view->moving = 1;
  // The previous and tracked points both start at the press, so the first drag measures its turn
  // and path from there.
  nav_press_x = nav_prev_x = nav_track_x = x;
  nav_press_y = nav_prev_y = nav_track_y = y;
  nav_press_time = timeGetTime();
  nav_path_length = 0;
  nav_time_offset = message_lag();
}

void c_ctools::rotate_drag(int x, int y, int) {
  if (!view) return;
  // Tracking comes before the stale test, so skipped events still count towards the path that
  // is_click judges at the release.
  track_pointer(x, y);
  if (is_stale_event()) return;
  const double px = nav_track_x, py = nav_track_y;
  // The turn is the angle at the middle of the window between the previous and the current pointer
  // position.
  double delta = angle_between(px, py, nav_prev_x, nav_prev_y, view->client_width * 0.5, view->client_height * 0.5);
  if (one_mirror(view)) delta = -delta;
  if (!g_key_state.shift) {
    view->SetAngle(view->angle + delta, true);
  } else {
    double a = view->angle + delta;
    while (a > 2 * pi) a -= 2 * pi;
    while (a < -2 * pi) a += 2 * pi;
    double s = a;
    // With Shift the angle snaps to the nearest quarter turn: 1.7 is 0.13 from pi / 2, so k = 1 is
    // taken. The extra 0.001 makes neighbouring ranges overlap, so an angle halfway between two
    // quarters still finds one.
    for (int k = -4; k <= 8; ++k) {
      if (std::abs(k * pi / 2 - a) <= pi / 4 + 0.001) {
        s = k * pi / 2;
        break;
      }
    }
    // The same quarter as shown: the turn keeps accumulating from the old previous point.
    const double shown = normalize_view_angle(s);
    // The comparison uses the normalised angle, since s may name the shown direction by another
    // multiple of 2 pi.
    if (std::abs(shown - view->angle) < 1e-9) return;
    view->SetAngle(s, true);
  }
  nav_prev_x = px;
  nav_prev_y = py;
}

void c_ctools::rotate_up(int, int, int) {
  if (!view) return;
  // A click sets the angle back to 0.
  if (is_click()) view->SetAngle(0, true);
  end_navigation(view);
}

void c_ctools::pivot_rotate_down(int x, int y, int) {
  if (!view) return;
  // The press only notes the pivot; the turn is made in one go at the release.
  nav_press_x = x;
  nav_press_y = y;
  nav_press_time = timeGetTime();
  nav_time_offset = message_lag();
}

void c_ctools::pivot_rotate_up(int x, int y, int) {
  if (!view) return;
  const Pos2d press(nav_press_x, nav_press_y);
  if (distance(x, y, nav_press_x, nav_press_y) >= 5) {
    // The angle is taken at the release point, between the press point and the window's top edge
    // straight above. The drawn line thus tells which direction is to be up.
    const double alpha = angle_between(nav_press_x, nav_press_y, x, 0, x, y);
    turn_about(view, press, alpha);
  } else {
    // A movement under 5 pixels has no usable direction, so the view goes back to angle 0 about
    // the press point.
    turn_about(view, press, view->angle);
  }
  end_navigation(view);
}

void c_ctools::center_view_down(int x, int y, int) {
  if (!view) return;
  const Pos2d p = view->ScreenToPic(x, y);
  view->SetView(p.x, p.y, view->zoom, view->angle);
}

// --- pen tilt ------------------------------------------------------------------------------------

namespace {

void tilt_down(c_ctools& t, int x, int y) {
  CanvasView* view = t.view;
  t.nav_press_time = timeGetTime();
  c_tablet* tab = view->GetTablet();
  tab->read_packets(x, y);
  // These are the starting values for the drags: the azimuth is compared step by step, the
  // altitude and zoom against the press.
  t.tilt_prev_azimuth = tab->azimuth;
  t.tilt_start_altitude = tab->altitude;
  t.tilt_start_zoom = view->zoom;
  view->moving = 1;
  t.nav_prev_x = x;
  t.nav_prev_y = y;
  t.tilt_first_drag = 1;
}

// The turn since the previous drag, from the azimuth change; negated on a mirrored view.
double tilt_turn(c_ctools& t, int azimuth) {
  const int delta = wrap_azimuth_delta(azimuth - static_cast<int>(t.tilt_prev_azimuth));
  // The turn grows with pressure. An azimuth change of 100, a real 10 degrees, turns the view by
  // 48 degrees at weight 300 and by 3.2 at weight 20.
  double beta = delta * 2 * pi * t.tilt_weight / 750 / 300;
  if (t.view->h_mirror) beta = -beta;
  return beta;
}

}  // namespace

void c_ctools::tilt_rotate_down(int x, int y, int) {
  if (view) tilt_down(*this, x, y);
}

void c_ctools::tilt_rotate_drag(int x, int y, int) {
  if (!view) return;
  c_tablet* tab = view->GetTablet();
  tab->read_packets(x, y);
  tilt_weight = tilt_weight_of(tab->pressure);
  // The first drag only takes over the pen's azimuth, so a difference from the reading at the
  // press does not make the view jump.
  if (tilt_first_drag) {
    tilt_first_drag = 0;
    tilt_prev_azimuth = tab->azimuth;
    return;
  }
  const double beta = tilt_turn(*this, tab->azimuth);
  // Both points go through the same mapping, before SetView changes it.
  const Pos2d p1 = view->ScreenToPic(x, y), p0 = view->ScreenToPic(nav_prev_x, nav_prev_y);
  const Pos2d r = rotated(view->center_x - p1.x, view->center_y - p1.y, -beta);
  const double k = tilt_weight / 300;
  // The turn about the pen and the pan are set in one call. The pan follows the pen fully at
  // weight 300 and by 1/15 at weight 20.
  view->SetView(p1.x + r.x - (p1.x - p0.x) * k, p1.y + r.y - (p1.y - p0.y) * k, view->zoom, view->angle - beta);
  tilt_prev_azimuth = tab->azimuth;
  nav_prev_x = x;
  nav_prev_y = y;
}

void c_ctools::tilt_rotate_up(int x, int y, int) {
  if (!view) return;
  view->moving = 0;
  // A hold of 220 ms or more keeps the angle reached; a shorter tap turns the view back to 0 about
  // the release point.
  if (timeGetTime() - nav_press_time >= 220) view->SetAngle(view->angle, true);
  else turn_about(view, Pos2d(x, y), view->angle);
}

void c_ctools::tilt_zoom_down(int x, int y, int) {
  if (view) tilt_down(*this, x, y);
}

void c_ctools::tilt_zoom_drag(int x, int y, int) {
  if (!view) return;
  c_tablet* tab = view->GetTablet();
  tab->read_packets(x, y);
  tilt_weight = tilt_weight_of(tab->pressure);
  // The zoom is worked out from the start values each time, so a change of pressure rescales the
  // whole altitude change since then.
  double z = zoom_by_altitude(tilt_start_zoom, static_cast<int>(tilt_start_altitude), tab->altitude, tilt_weight);
  // A quick move of more than 10 pixels counts as panning: the current zoom and altitude become
  // the new start, and this event leaves the zoom alone.
  if (std::abs(x - nav_prev_x) + std::abs(y - nav_prev_y) > 10) {
    tilt_start_zoom = view->zoom;
    tilt_start_altitude = tab->altitude;
    z = tilt_start_zoom;
  }
  // Scaling the centre's offset from the pen point by old zoom over new keeps that point under the
  // pen. From zoom 1 to 2, an offset of 100 becomes 50.
  const double g = view->zoom / z;
  const Pos2d p1 = view->ScreenToPic(x, y), p0 = view->ScreenToPic(nav_prev_x, nav_prev_y);
  view->SetView(p1.x + (view->center_x - p1.x) * g - (p1.x - p0.x), p1.y + (view->center_y - p1.y) * g - (p1.y - p0.y),
                z, view->angle);
  nav_prev_x = x;
  nav_prev_y = y;
}

namespace {

// The quick tap of the pen-tilt zoom tools: the picture in 80 % of the window, centred.
void fit_picture_80(CanvasView* view, double angle) {
  Pic* pic = view->pic;
  if (!pic || pic->width <= 0 || pic->height <= 0) return;
  // The smaller ratio lets the whole picture fit: 2000 x 1000 in a 1000 x 800 client gives 0.5 x
  // 0.8 = 0.4.
  const double z = std::min(static_cast<double>(view->client_width) / pic->width,
                            static_cast<double>(view->client_height) / pic->height) * 0.8;
  view->SetView(pic->width / 2, pic->height / 2, z, angle);
}

}  // namespace

void c_ctools::tilt_zoom_up(int, int, int) {
  if (!view) return;
  view->moving = 0;
  if (timeGetTime() - nav_press_time >= 220) view->SetAngle(view->angle, true);
  else fit_picture_80(view, view->angle);
}

void c_ctools::tilt_rotate_zoom_down(int x, int y, int) {
  if (view) tilt_down(*this, x, y);
}

void c_ctools::tilt_rotate_zoom_drag(int x, int y, int) {
  if (!view) return;
  c_tablet* tab = view->GetTablet();
  tab->read_packets(x, y);
  tilt_weight = tilt_weight_of(tab->pressure);
  double z = zoom_by_altitude(tilt_start_zoom, static_cast<int>(tilt_start_altitude), tab->altitude, tilt_weight);
  // At the lowest weight the zoom is held, so a light pen only turns and pans.
  if (tilt_weight <= 20) z = view->zoom;
  const double beta = tilt_turn(*this, tab->azimuth);
  const Pos2d p1 = view->ScreenToPic(x, y), p0 = view->ScreenToPic(nav_prev_x, nav_prev_y);
  const double k = tilt_weight / 300;
  const Pos2d pan((p1.x - p0.x) * k, (p1.y - p0.y) * k);
  if (std::abs(x - nav_prev_x) + std::abs(y - nav_prev_y) > 10) {
    tilt_start_zoom = view->zoom;
    tilt_start_altitude = tab->altitude;
    z = tilt_start_zoom;
  }
  // The offset from the pen point is both scaled and turned. The pan is scaled by o too, because
  // it was measured in picture units at the old zoom.
  const double o = view->zoom / z;
  const Pos2d r = rotated((view->center_x - p1.x) * o, (view->center_y - p1.y) * o, -beta);
  view->SetView(p1.x + r.x - pan.x * o, p1.y + r.y - pan.y * o, z, view->angle - beta);
  tilt_prev_azimuth = tab->azimuth;
  nav_prev_x = x;
  nav_prev_y = y;
}

void c_ctools::tilt_rotate_zoom_up(int, int, int) {
  if (!view) return;
  view->moving = 0;
  // The tap may last up to 250 ms here, and it also sets the angle to 0, which tilt_zoom_up leaves
  // alone.
  if (timeGetTime() - nav_press_time >= 250) view->SetAngle(view->angle, true);
  else fit_picture_80(view, 0);
}

// --- rotation about the kept centre (and the multi-touch-style hand) ------------------------------

void c_ctools::center_rotate_down(int x, int y, int) {
  if (!view) return;
  // The centre lives outside this object and is taken by reference, so what is written here lasts
  // beyond the drag.
  c_rotation_centre& rc = rotation_centre();
  rc.drag_running = true;
  view->moving = 1;
  // With no centre kept, the middle of the window serves for this drag only, and the temporary
  // mark stops the guide line from being drawn.
  if (!rc.is_set()) {
    rc.x = view->client_width / 2;
    rc.y = view->client_height / 2;
    rc.temporary = true;
  } else {
    rc.temporary = false;
  }
  crot_press_x = nav_prev_x = x;
  crot_press_y = nav_prev_y = y;
  // This picture point is what center_rotate_step holds under the centre while it turns and zooms.
  crot_center_pic = view->ScreenToPic(rc.x, rc.y);
  crot_start_angle = view->angle;
  crot_start_zoom = view->zoom;
  crot_start_distance = distance(x, y, rc.x, rc.y);
  crot_start_direction = crot_direction = vector_angle(x - rc.x, y - rc.y);
}

void c_ctools::center_rotate_step(int x, int y, bool rotate) {
  c_rotation_centre& rc = rotation_centre();
  if (rotate) {
    const double d = distance(x, y, rc.x, rc.y);
    // A distance of zero on either side would mean a division by zero or a zoom of 0, so the view
    // is left alone.
    if (crot_start_distance > 0 && d > 0) {
      // Zoom and angle both come from the values at the press: from 100 to 150 pixels away gives
      // 1.5 times the starting zoom.
      const double z = crot_start_zoom * d / crot_start_distance;
      const double turn = one_mirror(view) ? crot_direction - crot_start_direction : crot_start_direction - crot_direction;
      const double a = crot_start_angle + turn;
      // Asks which picture point would lie under the centre at the new zoom and angle, then shifts
      // the view by the difference to bring crot_center_pic back there.
      const Pos2d q = view->ScreenToPicAt(rc.x, rc.y, z, a);
      view->SetView(view->center_x + crot_center_pic.x - q.x, view->center_y + crot_center_pic.y - q.y, z, a);
    }
  } else {
    const Pos2d now = view->ScreenToPic(x, y), before = view->ScreenToPic(nav_prev_x, nav_prev_y);
    // The shift of the picture's origin on the screen shows how far the pan moved the picture. The
    // centre and the press point move along, so the centre stays over the same picture point.
    const Pos2d origin0 = view->PicToScreen(0, 0);
    view->SetView(view->center_x + before.x - now.x, view->center_y + before.y - now.y, view->zoom, view->angle);
    const Pos2d origin1 = view->PicToScreen(0, 0);
    if (rc.is_set()) {
      rc.x += origin1.x - origin0.x;
      rc.y += origin1.y - origin0.y;
    }
    crot_press_x += origin1.x - origin0.x;
    crot_press_y += origin1.y - origin0.y;
  }
  nav_prev_x = x;
  nav_prev_y = y;
}

namespace {

// The multi-touch hand turns with Space where the centre tool turns with Alt, and only about a
// centre that was kept.
bool turn_key_held(const c_ctools&) { return g_multi_touch_hand ? g_key_state.space : g_key_state.alt; }

bool step_rotates(const c_ctools&) {
  // This differs from turn_key_held only for the multi-touch hand with a temporary centre, where
  // Space updates the direction but the step still pans.
  if (!g_multi_touch_hand) return g_key_state.alt;
  return g_key_state.space && !rotation_centre().temporary;
}

}  // namespace

void c_ctools::center_rotate_drag(int x, int y, int) {
  if (!view) return;
  c_rotation_centre& rc = rotation_centre();
  // While the key is up, the direction keeps its last value.
  if (turn_key_held(*this)) crot_direction = vector_angle(x - rc.x, y - rc.y);
  if (!rc.temporary) {
    // The old guide line is cleared first, so just one shows, from the centre to the pointer.
    view->ClearOutlinePath();
    auto line = std::make_unique<SubPath>();
    const Pos2d a = crot_center_pic, b = view->ScreenToPic(x, y);
    line->AddItem(a, a, a, 1.0, 1.0);
    line->AddItem(b, b, b, 1.0, 1.0);
    view->AddOutlinePath(line.release());
  }
  center_rotate_step(x, y, step_rotates(*this));
  if (!rc.temporary) view->RefreshOverlay();
}

void c_ctools::center_rotate_up(int x, int y, int) {
  if (!view) return;
  c_rotation_centre& rc = rotation_centre();
  view->moving = 0;
  view->ClearOutlinePath();
  crot_direction = vector_angle(x - rc.x, y - rc.y);
  // The final step runs before the centre is replaced below, since it still turns or pans by the
  // old one.
  center_rotate_step(x, y, step_rotates(*this));
  view->Redraw();
  rc.drag_running = false;
  // Releasing the multi-touch hand without Space drops the centre. Otherwise the release point
  // becomes the kept centre for the next drag.
  if (g_multi_touch_hand && !g_key_state.space) {
    rc.x = rc.y = unset_centre;
  } else {
    rc.x = x;
    rc.y = y;
  }
  rc.temporary = false;
}

// Hovering shows nothing of its own: the kept centre is drawn by the view's cursor outline.
void c_ctools::center_rotate_hover(int, int) {}

}  // namespace paint
