/*
 * Implements two interchangeable colour pickers and the host control that holds one of them. Each
 * picker reads the active colour from the ColorMgr, turns a press or drag into a new hue or a new
 * saturation and value, and sends the result back; ColorChanged redraws it, and its listener stays
 * registered for the control's lifetime. The older picker puts a saturation/value square above a
 * hue bar, the newer one a hue ring around a triangle, and both keep rendered images until size,
 * hue or orientation makes them stale. The host chooses by a global style, and toggling that style
 * swaps the picker in each registered host. Without a manager the controls work from a default
 * colour and picks are dropped.
 */
#include "widgets/hsv_picker.h"

#include <algorithm>
#include <cmath>

#include "app/color_mgr.h"
#include "foundation/config_globals.h"
#include "foundation/geometry.h"
#include "platform/gui/draw/canvas.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/draw/graphics.h"
#include "tools/ctools.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// A 13 by 13 marker: a white ring with black edges, readable on light and dark colours alike. '0'
// leaves the pixel, so the marked colour shows through the middle, whose centre is at (6, 6).
const char* const position_ring[13] = {
    "0000111110000", "0001111111000", "0011222221100", "0112111112110", "0121100011210",
    "0121000001210", "0121000001210", "0121000001210", "0121100011210", "0112111112110",
    "0011222221100", "0001111111000", "0000111110000"};

void draw_position_ring(TCanvas* c, int x, int y) {
  for (int row = 0; row < 13; ++row) draw_pattern_row_enabled(c, x, y + row, position_ring[row]);
}

// Without a manager this is a default Hsv, so callers need no null check of their own.
Hsv active_hsv() {
  paint::ColorMgr* mgr = paint::get_color_mgr();
  return mgr ? mgr->GetHsv() : Hsv{};
}

// The older picker sends to the inactive slot while exactly Alt is held.
void send_hsv(const Hsv& hsv, bool honour_alt) {
  paint::ColorMgr* mgr = paint::get_color_mgr();
  if (!mgr) return;
  if (honour_alt && paint::match_modifier_keys("alt")) mgr->SetOtherHsv(hsv);
  else mgr->SetHsv(hsv);
}

// Pixels are stored blue, green, red.
void put_rgb(c_dib24& dib, int x, int y, const Rgb& c) {
  unsigned char* p = dib.pixel_address(x, y);
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

// Saturation and value are clamped before the narrowing cast, so 256 becomes 255 and does not wrap
// to 0. The hue is taken as it is; callers keep it in 0 to 359.
Hsv make_hsv(int h, int s, int v) {
  Hsv x;
  x.h = h;
  x.s = static_cast<unsigned char>(std::clamp(s, 0, 255));
  x.v = static_cast<unsigned char>(std::clamp(v, 0, 255));
  return x;
}

}  // namespace

// --- hue bar ------------------------------------------------------------------------------------

THCtrl::THCtrl(TComponent* owner) : sgui::TGraphicControl2(owner) {
  listener.owner = this;
  if (paint::ColorMgr* mgr = paint::get_color_mgr()) mgr->AddListener(&listener);
  // A setting of zero or less leaves the bar without an image, and Draw and Pick then do nothing.
  SetSide(g_setting_30305);
}

THCtrl::~THCtrl() {
  // The listener is a member of this control, so it has to be taken out before the memory goes.
  if (paint::ColorMgr* mgr = paint::get_color_mgr()) mgr->RemoveListener(&listener);
}

// n is the length along the hue axis; the other side is fixed at 8 or 10 pixels. The new image
// replaces the old one only when it is complete, so a failed create keeps the bar as it was.
void THCtrl::SetSide(int n) {
  if (n <= 0) return;
  if (image && (vertical ? image->height : image->width) == n) return;
  auto made = std::make_unique<c_dib24>();
  if (!(vertical ? made->create(8, n) : made->create(n, 10))) return;
  for (int i = 0; i < n; ++i) {
    // Spreads the hues 0 to 359 over the length: with n = 180, pixel 90 gets hue 180.
    const Rgb c = hsv_to_rgb_360(make_hsv(i * 360 / n, 255, 255));
    if (vertical)
      for (int x = 0; x < 8; ++x) put_rgb(*made, x, i, c);
    else
      for (int y = 0; y < 10; ++y) put_rgb(*made, i, y, c);
  }
  image = std::move(made);
}

void THCtrl::Draw() {
  if (!image) return;
  TCanvas* c = Canvas();
  blt_dib24_to_canvas(c, image.get(), 0, 0);
  const int hue = active_hsv().h;
  // Subtracting 6 puts the marker's centre on the hue: on a bar 200 wide, hue 180 lies at 100 and
  // the marker covers 94 to 106.
  if (vertical) draw_position_ring(c, Width() / 2 - 6, image->height * hue / 360 - 6);
  else draw_position_ring(c, image->width * hue / 360 - 6, Height() / 2 - 6);
}

void THCtrl::Pick(double x, double y) {
  if (!image) return;
  const int length = vertical ? image->height : image->width;
  const double at = vertical ? y : x;
  // The inverse of the image's scale. Clamping makes a drag past either end stay at hue 0 or 359.
  const int hue = std::clamp(static_cast<int>(std::trunc(at * 360 / length)), 0, 359);
  const Hsv now = active_hsv();
  // Saturation and value come from the active colour, even when Alt sends the result to the other
  // slot.
  send_hsv(make_hsv(hue, now.s, now.v), true);
}

void THCtrl::LeftDown(int x, int y, WPARAM) {
  press_x = x;
  press_y = y;
  Pick(x, y);
}

void THCtrl::LeftDrag(int x, int y, WPARAM) {
  // Movement is divided by scale and measured from the press point: pressed at 50, dragged to 70
  // with a scale of 2, the pick lands on 60.
  Pick(std::trunc(x - press_x) / scale + press_x, std::trunc(y - press_y) / scale + press_y);
}

void THCtrl::ColorChanged() { RepaintNow(); }

// --- saturation / value square ------------------------------------------------------------------

TSVCtrl::TSVCtrl(TComponent* owner) : sgui::TGraphicControl2(owner) {
  listener.owner = this;
  if (paint::ColorMgr* mgr = paint::get_color_mgr()) mgr->AddListener(&listener);
  SetSide(g_setting_30305);
}

TSVCtrl::~TSVCtrl() {
  if (paint::ColorMgr* mgr = paint::get_color_mgr()) mgr->RemoveListener(&listener);
}

void TSVCtrl::SetSide(int n) {
  if (n <= 0 || (image && image->width == n)) return;
  auto made = std::make_unique<c_dib24>();
  if (!made->create(n, n)) return;
  image = std::move(made);
  // No pick here yields a hue of 361, so the comparison in Rebuild fails and the new, still blank
  // image gets filled.
  cached.h = 361;
  Rebuild();
}

void TSVCtrl::Rebuild() {
  if (!image) return;
  const Hsv now = active_hsv();
  // The pixels depend on hue and orientation alone, so a change of just saturation or value skips
  // the whole loop.
  if (cached.h == now.h && cached_inverted == g_setting_30480) return;
  cached.h = now.h;
  cached_inverted = g_setting_30480;
  const int n = image->width;
  for (int y = 0; y < n; ++y) {
    // Dividing by n keeps the result within 0 to 255 for any size: with n = 128, row 64 gives 128
    // and row 127 gives 254.
    const int v = y * 256 / n;
    for (int x = 0; x < n; ++x)
      put_rgb(*image, x, y, hsv_to_rgb_360(make_hsv(now.h, x * 256 / n, cached_inverted ? 255 - v : v)));
  }
}

void TSVCtrl::Draw() {
  if (!image) return;
  TCanvas* c = Canvas();
  blt_dib24_to_canvas(c, image.get(), 0, 0);
  const Hsv now = active_hsv();
  const int w = image->width, h = image->height;
  // Uses the orientation the image was rendered with, so marker and pixels agree even if the
  // setting has changed since.
  const int ry = cached_inverted ? (255 - now.v) * h / 256 - 6 : h * now.v / 256 - 6;
  draw_position_ring(c, w * now.s / 256 - 6, ry);
}

void TSVCtrl::Pick(double x, double y) {
  if (!image) return;
  // The orientation setting may have changed since the last rendering. The image is brought up to
  // date first, because the value below is read by the current setting.
  if (cached_inverted != g_setting_30480) Rebuild();
  const int s = std::clamp(static_cast<int>(std::trunc(x * 256 / image->width)), 0, 255);
  int v = std::clamp(static_cast<int>(std::trunc(y * 256 / image->height)), 0, 255);
  if (g_setting_30480) v = 255 - v;
  send_hsv(make_hsv(active_hsv().h, s, v), true);
  RepaintNow();
}

void TSVCtrl::LeftDown(int x, int y, WPARAM) {
  press_x = x;
  press_y = y;
  Pick(x, y);
}

void TSVCtrl::LeftDrag(int x, int y, WPARAM) {
  Pick(std::trunc(x - press_x) / scale + press_x, std::trunc(y - press_y) / scale + press_y);
}

void TSVCtrl::ColorChanged() {
  Rebuild();
  RepaintNow();
}

// --- the older picker ---------------------------------------------------------------------------

namespace hsv_old {

THSVControl::THSVControl(TComponent* owner) : THSVControlBase(owner) {
  square = new TSVCtrl(this);
  square->SetParent(this);
  bar = new THCtrl(this);
  bar->SetParent(this);
}

// For n = 100 the square covers (5, 5) to (105, 105), the bar starts at y = 110, and the control
// becomes 110 by 120. ChangeStyle subtracts the same 10 and 20 to find n again.
void THSVControl::SetSide(int n) {
  square->SetSide(n);
  bar->SetSide(n);
  square->SetBounds(5, 5, n, n);
  bar->SetBounds(5, n + 10, n, 10);
  SetBounds(Left(), Top(), n + 10, n + 20);
}

void THSVControl::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, Width(), Height()));
}

}  // namespace hsv_old

// --- the ring picker ----------------------------------------------------------------------------

v_hsv_ctrl2::v_hsv_ctrl2(TComponent* owner) : THSVControlBase(owner) {
  // The ring image covers the whole square, background included, so erasing first would only add
  // flicker.
  erase_background = false;
  focus_on_click = false;
  SetBounds(0, 0, 150, 150);
  listener.owner = this;
  if (paint::ColorMgr* mgr = paint::get_color_mgr()) mgr->AddListener(&listener);
}

v_hsv_ctrl2::~v_hsv_ctrl2() {
  if (paint::ColorMgr* mgr = paint::get_color_mgr()) mgr->RemoveListener(&listener);
}

void v_hsv_ctrl2::SetSide(int n) {
  SetBounds(Left(), Top(), n, n);
  triangle_dirty = true;
}

void v_hsv_ctrl2::Resized() {
  // Both images are tied to the old size. Draw makes new ones when it next runs.
  ring.reset();
  triangle_map.reset();
  // A new ring has no triangle in it yet.
  triangle_dirty = true;
}

// The triangle's corners lie on the inner circle of radius r, with angles running clockwise on the
// screen: A upper left, B lower left, C at the right. Sizes come from the ring image when there is
// one, so the geometry matches the pixels being drawn.
v_hsv_ctrl2::geometry v_hsv_ctrl2::shape() const {
  geometry g{};
  g.R = (ring ? ring->width : Width()) / 2.0;
  g.r = g.R * inner_ratio;
  const double c30 = std::cos(pi / 6);
  g.ax = g.R - g.r / 2;              // 240 degrees
  g.ay = g.R - g.r * c30;
  g.by = g.R + g.r * c30;            // 120 degrees, B.x = A.x
  g.cx = g.R + g.r;                  // 0 degrees, C.y = R
  // Half the slope between the edges: from A and B the upper and lower edges each move k pixels
  // towards y = R for every step in x and meet at C. A triangle without width gets 0, which avoids
  // the division.
  g.k = g.cx > g.ax ? (g.by - g.ay) / (g.cx - g.ax) / 2 : 0;
  g.height = -1.5 * g.r;             // A'.y - B'.y after turning by -30 degrees
  g.width = 2 * g.r * c30;           // C'.x - A'.x
  return g;
}

// Maps a point to saturation and value as fractions. After the turn B' is the tip and A'C' the
// opposite side: value runs from 0 at B to 1 along AC, and saturation from 0 on edge AB to 1 on
// edge BC. So A is white, B black and C the pure hue.
void v_hsv_ctrl2::fractions(const geometry& g, double x, double y, double* fs, double* fv) {
  // Turned by -30 degrees about the centre (angles clockwise on screen), relative to B'.
  const double dx = x - g.R, dy = y - g.R;
  const double c30 = std::cos(pi / 6), s30 = 0.5;
  const double tx = dx * c30 + dy * s30;
  const double ty = -dx * s30 + dy * c30;
  const double gx = tx, gy = ty - g.r;
  *fv = gy / g.height;
  // The offset from the centre line is divided by the triangle's width at that height. At B' that
  // width is zero, so the middle is used in place of 0/0.
  double s = gy == 0 ? 0.5 : gx / g.width * (g.height / gy) + 0.5;
  *fs = std::clamp(s, 0.0, 1.0);
}

// Hue 0 lies at -150 degrees. An angle of 0 gives hue 150; -170 gives -20, which the second
// formula turns into 340.
int v_hsv_ctrl2::HueAt(int x, int y) const {
  const double R = (ring ? ring->width : Width()) / 2.0;
  const int d = static_cast<int>(vector_angle(x - R, y - R) * 180 / pi);
  int e = d + 150;
  if (e < 0) e = d + 510;
  return e >= 360 ? e - 360 : e;
}

// The inverse of HueAt, placed at 0.85 of the outer radius. With R = 75, hue 150 is at angle 0 and
// gives (138, 75).
TPoint v_hsv_ctrl2::HuePoint(int hue) const {
  const double R = (ring ? ring->width : Width()) / 2.0;
  const double c = (hue - 150) * pi / 180;
  return TPoint(static_cast<int>(R + std::cos(c) * R * 0.85), static_cast<int>(R + std::sin(c) * R * 0.85));
}

void v_hsv_ctrl2::CreateRing() {
  const int n = Width();
  ring.reset();
  if (n <= 0) return;
  auto made = std::make_unique<c_dib24>();
  if (!made->create(n, n)) return;
  ring = std::move(made);
  const double R = n / 2.0, r = R * inner_ratio;
  const int bg[3] = {paint::g_btn_face_r, paint::g_btn_face_g, paint::g_btn_face_b};
  const double inner_in = (r + 1) * (r + 1), outer_in = (R - 1) * (R - 1);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double d2 = (y - R) * (y - R) + (x - R) * (x - R);
      // Both rims are smoothed over one pixel by testing 16 radii a sixteenth apart. With R = 75,
      // a pixel at distance 74.5 is past the steps from 74 to 74.5, so mix is 9 and the hue keeps
      // 7 parts of 16.
      int mix = -1;  // background weight in sixteenths; -1 all background
      if (d2 >= inner_in && d2 < outer_in) {
        mix = 0;
      } else if (d2 >= outer_in && d2 < R * R) {
        mix = 0;
        for (int k = 0; k < 16; ++k) {
          const double e = R - 1 + k / 16.0;
          if (d2 >= e * e) ++mix;
        }
      } else if (d2 >= r * r && d2 < inner_in) {
        mix = 0;
        for (int k = 0; k < 16; ++k) {
          const double e = r + k / 16.0;
          if (d2 < e * e) ++mix;
        }
      }
      unsigned char* p = ring->pixel_address(x, y);
      if (mix < 0) {
        p[0] = static_cast<unsigned char>(bg[2]);
        p[1] = static_cast<unsigned char>(bg[1]);
        p[2] = static_cast<unsigned char>(bg[0]);
        continue;
      }
      const Rgb hc = hsv_to_rgb_360(make_hsv(HueAt(x, y), 255, 255));
      const int ch[3] = {hc.r, hc.g, hc.b};
      for (int i = 0; i < 3; ++i) p[2 - i] = static_cast<unsigned char>((ch[i] * (16 - mix) + bg[i] * mix) / 16);
    }
}

// Stores saturation, value and an inside mark for each triangle pixel, in bytes 2, 1 and 0. The
// map holds no hue, so it lasts until the size changes, and painting another hue is just a lookup.
void v_hsv_ctrl2::BuildTriangleMap() {
  triangle_map.reset();
  const int n = ring ? ring->width : Width();
  const geometry g = shape();
  if (n <= 0 || g.width == 0 || g.height == 0) return;
  auto map = std::make_unique<c_dib24>();
  if (!map->create(n, n)) return;  // zero-filled: black, outside
  for (int x = std::max(static_cast<int>(g.ax), 0); x <= g.cx && x < n; ++x) {
    const double top = g.ay + (x - g.ax) * g.k, bottom = g.by - (x - g.ax) * g.k;
    // Starts at the first whole row inside the upper edge; rounding down would mark pixels above
    // it.
    for (int y = std::max(static_cast<int>(std::ceil(top)), 0); y <= bottom && y < n; ++y) {
      double fs = 0, fv = 0;
      fractions(g, x, y, &fs, &fv);
      unsigned char* p = map->pixel_address(x, y);
      p[2] = static_cast<unsigned char>(std::clamp(static_cast<int>(fs * 255 + 0.5), 0, 255));
      p[1] = static_cast<unsigned char>(std::clamp(static_cast<int>(fv * 255 + 0.5), 0, 255));
      p[0] = 1;
    }
  }
  triangle_map = std::move(map);
}

// Writes the triangle for the current hue straight into the ring image, over the earlier one. Draw
// has to create the ring and the map beforehand.
void v_hsv_ctrl2::PaintTriangle() {
  if (!triangle_dirty) return;
  triangle_dirty = false;
  if (!ring || !triangle_map) return;
  const int n = ring->width;
  const geometry g = shape();
  const int hue = active_hsv().h;
  for (int x = std::max(static_cast<int>(g.ax), 0); x < g.cx && x < n; ++x) {
    const double top = g.ay + (x - g.ax) * g.k, bottom = g.by - (x - g.ax) * g.k;
    for (int y = std::max(static_cast<int>(std::ceil(top)), 0); y <= bottom && y < n; ++y) {
      const unsigned char* m = triangle_map->pixel_address(x, y);
      unsigned char rgb[3];
      hsv_to_rgb(rgb, hue, m[2], m[1]);
      unsigned char* p = ring->pixel_address(x, y);
      p[0] = rgb[2];
      p[1] = rgb[1];
      p[2] = rgb[0];
    }
  }
}

// Answers for points outside the triangle too, so a drag can leave it: right of C gives 255 for
// both, below and left of B gives 0 for both, and anything else moves to the nearest edge in its
// column.
void v_hsv_ctrl2::SvAt(int px, int py, int* saturation, int* value) const {
  const geometry g = shape();
  *saturation = *value = 0;
  if (g.width == 0 || g.height == 0) return;
  double x = px;
  if (x < g.ax) {
    if (py >= g.by) return;
    x = g.ax;
  } else if (x > g.cx) {
    *saturation = *value = 255;
    return;
  }
  const double top = g.ay + (x - g.ax) * g.k, bottom = g.by - (x - g.ax) * g.k;
  // Near C rounding can put bottom slightly above top. The max keeps the bounds in the order
  // std::clamp requires.
  const double y = std::clamp(static_cast<double>(py), top, std::max(top, bottom));
  const int mx = static_cast<int>(x), my = static_cast<int>(y);
  const c_dib24* map = triangle_map.get();
  // Truncation can land on an unmarked pixel: an upper edge at 20.4 gives row 20, while the map
  // starts at row 21. Such points are computed directly.
  if (map && mx >= 0 && my >= 0 && mx < map->width && my < map->height && map->pixel_address(mx, my)[0] == 1) {
    const unsigned char* m = map->pixel_address(mx, my);
    *saturation = m[2];
    *value = m[1];
  } else {
    double fs = 0, fv = 0;
    fractions(g, x, y, &fs, &fv);
    *saturation = std::clamp(static_cast<int>(fs * 255), 0, 255);
    *value = std::clamp(static_cast<int>(fv * 255), 0, 255);
  }
  // The lower edge is BC, where saturation is full; setting it here keeps rounding from leaving it
  // just short.
  if (py >= bottom) *saturation = 255;
}

// Searches the whole map for the pixel whose stored pair is closest by squared distance, since not
// every pair has a pixel of its own. On a tie the first in row order wins. Returns false without a
// map or a marked pixel, and then leaves the point unset.
bool v_hsv_ctrl2::SvPoint(int saturation, int value, TPoint* at) const {
  const c_dib24* map = triangle_map.get();
  if (!map) return false;
  long best = -1;
  for (int y = 0; y < map->height; ++y) {
    const unsigned char* row = map->pixel_address(0, y);
    for (int x = 0; x < map->width; ++x, row += 3) {
      if (row[0] != 1) continue;
      const long ds = row[2] - saturation, dv = row[1] - value;
      const long d = ds * ds + dv * dv;
      if (best < 0 || d < best) {
        best = d;
        *at = TPoint(x, y);
      }
    }
  }
  return best >= 0;
}

void v_hsv_ctrl2::Draw() {
  if (!ring) CreateRing();
  if (!ring) return;
  // The order matters: the map needs the ring's size, and the triangle needs both images before
  // the copy to the canvas.
  if (triangle_dirty) {
    if (!triangle_map) BuildTriangleMap();
    PaintTriangle();
  }
  TCanvas* c = Canvas();
  draw_dib24(c->Handle(), 0, 0, Width(), Width(), ring.get(), 0, 0);
  const Hsv now = active_hsv();
  // A black dot on a white one, visible on any colour beneath it.
  auto sign = [c](TPoint p) {
    c->Pen->SetColor(clWhite);
    c->Brush->SetStyle(bsSolid);
    c->Brush->SetColor(clWhite);
    c->Ellipse(p.x - 4, p.y - 4, p.x + 4, p.y + 4);
    c->Pen->SetColor(clBlack);
    c->Brush->SetColor(clBlack);
    c->Ellipse(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
  };
  TPoint sv;
  if (SvPoint(now.s, now.v, &sv)) sign(sv);
  sign(HuePoint(now.h));
}

void v_hsv_ctrl2::pick_hue(int x, int y) {
  const Hsv now = active_hsv();
  send_hsv(make_hsv(HueAt(x, y), now.s, now.v), false);
  // The triangle shows shades of the current hue, so it must be repainted before the next drawing.
  triangle_dirty = true;
  Invalidate();
}

void v_hsv_ctrl2::pick_sv(int x, int y) {
  int s = 0, v = 0;
  SvAt(x, y, &s, &v);
  send_hsv(make_hsv(active_hsv().h, s, v), false);
  triangle_dirty = true;
  Invalidate();
}

void v_hsv_ctrl2::LeftDown(int x, int y, WPARAM) {
  const double R = (ring ? ring->width : Width()) / 2.0, r = R * inner_ratio;
  const double d2 = (x - R) * (x - R) + (y - R) * (y - R);
  // The part under the press is kept for the whole drag, so a hue drag that strays into the middle
  // stays a hue drag. Anywhere inside the inner circle counts as the triangle, and a press beyond
  // the outer rim picks nothing.
  if (d2 > r * r && d2 < R * R) {
    drag_part = 1;
    pick_hue(x, y);
  } else if (d2 <= r * r) {
    drag_part = 2;
    pick_sv(x, y);
  }
}

void v_hsv_ctrl2::LeftDrag(int x, int y, WPARAM) {
  if (drag_part == 1) pick_hue(x, y);
  else if (drag_part == 2) pick_sv(x, y);
}

void v_hsv_ctrl2::LeftUp(int, int, WPARAM) { drag_part = 0; }

void v_hsv_ctrl2::ColorChanged() {
  triangle_dirty = true;
  Invalidate();
}

// --- host ---------------------------------------------------------------------------------------

THSVControl::THSVControl(TComponent* owner) : sgui::TWinControl2(owner) {
  focus_on_click = false;
  style = g_hsv_control_style == 0 ? 0 : 1;
  if (style == 1) {
    margin = 5;
    picker = new v_hsv_ctrl2(this);
  } else {
    margin = 0;
    picker = new hsv_old::THSVControl(this);
  }
  picker->SetParent(this);
  if (paint::ColorMgr* mgr = paint::get_color_mgr()) mgr->picker_hosts.push_back(this);
}

THSVControl::~THSVControl() {
  if (paint::ColorMgr* mgr = paint::get_color_mgr()) mgr->picker_hosts.remove(this);
}

void THSVControl::ChangeStyle(int new_style) {
  delete picker;
  // Resized checks for null, so a resize that arrives before the new picker exists is ignored.
  picker = nullptr;
  style = new_style == 0 ? 0 : 1;
  int side = 0;
  if (style == 1) {
    margin = 5;
    picker = new v_hsv_ctrl2(this);
    picker->SetBounds(5, 5, picker->Width(), picker->Height());
    // The new picker is fitted into the size remembered from the last SetLayoutWidth; the host's
    // own bounds stay. A remembered 160 by 160 gives a ring of 150.
    side = std::min(remembered_width - 10, remembered_height - 10);
  } else {
    margin = 0;
    picker = new hsv_old::THSVControl(this);
    side = std::min(remembered_width - 10, remembered_height - 20);
  }
  picker->SetParent(this);
  // Remembered sizes smaller than the margins would make the side negative.
  picker->SetSide(std::max(side, 0));
  picker->Invalidate();
}

// Sets the side from the width and then takes the height from the picker. At width 200 the ring
// gets side 190 and the host 200 by 200; the older picker also gets 190 but becomes 200 by 210, as
// its bar needs the extra room.
void THSVControl::SetLayoutWidth(int width) {
  const int w = std::max(10, width);
  const int side = style == 0 ? w - 10 : w - 2 * margin;
  picker->SetSide(side);
  remembered_width = picker->Width() + 2 * margin;
  remembered_height = picker->Height() + 2 * margin;
  SetBounds(Left(), Top(), remembered_width, remembered_height);
}

void THSVControl::Resized() {
  // After SetLayoutWidth this arrives at the size the picker already has, so it only sets the
  // position.
  if (picker) picker->SetBounds(margin, margin, Width() - 2 * margin, Height() - 2 * margin);
}

void toggle_hsv_picker_style() {
  paint::ColorMgr* mgr = paint::get_color_mgr();
  // Without a manager there is no host list, and the global style is left unchanged too.
  if (!mgr) return;
  g_hsv_control_style = (g_hsv_control_style + 1) % 2;
  // Hosts enter this list in their constructor and leave it in their destructor. ChangeStyle
  // replaces the picker inside a host, not the host.
  for (THSVControl* host : mgr->picker_hosts) host->ChangeStyle(g_hsv_control_style);
}
