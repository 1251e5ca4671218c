#include "platform/gui/draw/dib_draw.h"

#include <cstdlib>
#include <vector>

#include "platform/gui/draw/bitmap.h"

namespace {

bool drawable(const c_dib_layout* dib) { return dib && !dib->is_null() && dib->header && dib->width > 0; }

int lines_of(const c_dib_layout* dib) { return dib->height < 0 ? -dib->height : dib->height; }

}  // namespace

void stretch_dib24(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const c_dib_layout* dib) {
  if (!drawable(dib)) return;
  StretchDIBits(dc, x, y, w, h, sx, sy, sw, sh, dib->bits, reinterpret_cast<const BITMAPINFO*>(dib->header),
                DIB_RGB_COLORS, SRCCOPY);
}

void draw_dib24(HDC dc, int x, int y, int w, int h, const c_dib_layout* dib, int sx, int sy) {
  stretch_dib24(dc, x, y, w, h, sx, sy, w, h, dib);
}

void blt_dib24(HDC dc, const c_dib_layout* dib, int x, int y) {
  if (!drawable(dib)) return;
  c_dib_dc mem(dc, dib);
  BitBlt(dc, x, y, dib->width, lines_of(dib), mem.dc, 0, 0, SRCCOPY);
}

void blt_dib24_to_canvas(TCanvas* canvas, const c_dib_layout* dib, int x, int y) {
  if (canvas) blt_dib24(canvas->Handle(), dib, x, y);
}

c_dib_dc::c_dib_dc(HDC reference, const c_dib_layout* dib) : dc(CreateCompatibleDC(reference)) {
  if (!dib) return;
  view_ = create_dib_view(dib->header, dib->bits);
  previous_ = SelectObject(dc, view_);
}

c_dib_dc::~c_dib_dc() {
  if (previous_) SelectObject(dc, previous_);
  DeleteObject(view_);
  DeleteDC(dc);
}

void blt_from_dib_dc(HDC dc, int x, int y, int w, int h, const c_dib_dc& source) {
  BitBlt(dc, x, y, w, h, source.dc, x, y, SRCCOPY);
}

void blt_dib24_rect(HDC dc, int x, int y, int w, int h, const c_dib_layout* dib) {
  if (!drawable(dib)) return;
  c_dib_dc mem(dc, dib);
  blt_from_dib_dc(dc, x, y, w, h, mem);
}

void blt_bitmap(HDC dc, int x, int y, int w, int h, TBitmap* bitmap, int sx, int sy) {
  if (!bitmap) return;
  BitBlt(dc, x, y, w, h, bitmap->Canvas()->Handle(), sx, sy, SRCCOPY);
}

namespace {

void frame(TCanvas* c, int l, int t, int r, int b, TColor first, TColor second) {
  c->Pen->SetColor(first);
  c->MoveTo(l, b - 1);
  c->LineTo(l, t);
  c->LineTo(r - 1, t);
  c->Pen->SetColor(second);
  c->LineTo(r - 1, b - 1);
  c->LineTo(l, b - 1);
}

}  // namespace

void draw_sunken_frame(TCanvas* canvas, int left, int top, int right, int bottom) {
  if (canvas) frame(canvas, left, top, right, bottom, 0x141414, 0xF0F0F0);
}

void draw_raised_frame(TCanvas* canvas, int left, int top, int right, int bottom) {
  if (canvas) frame(canvas, left, top, right, bottom, 0xF0F0F0, 0x141414);
}

void draw_polygon(TCanvas* canvas, const int* points, int n) {
  if (n < 0 || n + 1 > 100) throw Exception("A polygon has at most 100 points");
  if (!canvas || !points) return;
  TPoint pts[100];
  for (int i = 0; i <= n; ++i) pts[i] = TPoint(points[2 * i], points[2 * i + 1]);
  canvas->Polygon(pts, n);
}

TRect make_offset_rect(int left, int top, int right, int bottom, int dx, int dy) {
  return TRect(left + dx, top + dy, right + dx, bottom + dy);
}

c_font::~c_font() { DeleteObject(font); }

void c_font::set(const AnsiString& f, int h, int w, bool b, bool i) {
  if (font && f == face && h == height && w == width && static_cast<unsigned char>(b) == bold &&
      static_cast<unsigned char>(i) == italic)
    return;
  face = f;
  height = h;
  width = w;
  bold = b;
  italic = i;
  DeleteObject(font);
  font = CreateFontA(h, w, 0, 0, b ? FW_BOLD : FW_DONTCARE, i, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, f.c_str());
}

c_global_lock::c_global_lock(HGLOBAL h) : handle(h) {
  if (h) address = GlobalLock(h);
}

c_global_lock::~c_global_lock() {
  if (address) GlobalUnlock(handle);
}
