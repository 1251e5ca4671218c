#include "platform/gui/draw/canvas.h"

#include <vector>

#include "platform/gui/draw/bitmap.h"
#include "platform/gui/qt_bridge.h"

TCanvas::TCanvas()
    : Pen(new TPen), Brush(new TBrush), Font(new TFont), pen_(PS_SOLID, 1, 0), brush_(BS_SOLID, 0xFFFFFF),
      font_(TFont()) {}

TCanvas::~TCanvas() {
  delete Pen;
  delete Brush;
  delete Font;
}

void TCanvas::sync() {
  static const int pen_styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
  pen_.style = pen_styles[Pen->Style()];
  pen_.width = Pen->Width();
  pen_.color = ColorToRGB(Pen->Color());
  brush_.style = Brush->Style() == bsClear ? BS_NULL : BS_SOLID;
  brush_.color = ColorToRGB(Brush->Color());
  if (font_serial_ != Font->serial()) {
    font_.font = *Font;
    font_serial_ = Font->serial();
  }
  dc_.pen = &pen_;
  dc_.brush = &brush_;
  dc_.font = &font_;
  dc_.rop2 = pen_mode_rop2(Pen->Mode());
  dc_.text_color = ColorToRGB(Font->Color());
  dc_.bk_color = brush_.color;
  dc_.bk_mode = Brush->Style() == bsClear ? TRANSPARENT : OPAQUE;
}

HDC TCanvas::Handle() {
  sync();
  return &dc_;
}

void TCanvas::MoveTo(int x, int y) { dc_.pos = POINT{x, y}; }

void TCanvas::LineTo(int x, int y) { ::LineTo(Handle(), x, y); }

void TCanvas::Rectangle(int l, int t, int r, int b) { ::Rectangle(Handle(), l, t, r, b); }

void TCanvas::FillRect(const TRect& r) {
  sync();
  RECT rc = r.ToRECT();
  ::FillRect(&dc_, &rc, &brush_);
}

void TCanvas::FrameRect(const TRect& r) {
  sync();
  RECT rc = r.ToRECT();
  ::FrameRect(&dc_, &rc, &brush_);
}

void TCanvas::Ellipse(int l, int t, int r, int b) { ::Ellipse(Handle(), l, t, r, b); }

void TCanvas::RoundRect(int l, int t, int r, int b, int ew, int eh) { ::RoundRect(Handle(), l, t, r, b, ew, eh); }

namespace {
std::vector<POINT> to_points(const TPoint* points, int last_index) {
  std::vector<POINT> v;
  if (!points || last_index < 0) return v;
  v.reserve(static_cast<size_t>(last_index) + 1);
  for (int i = 0; i <= last_index; ++i) v.push_back(POINT{points[i].x, points[i].y});
  return v;
}
}  // namespace

void TCanvas::Polygon(const TPoint* points, int last_index) {
  std::vector<POINT> v = to_points(points, last_index);
  ::Polygon(Handle(), v.data(), static_cast<int>(v.size()));
}

void TCanvas::Polyline(const TPoint* points, int last_index) {
  std::vector<POINT> v = to_points(points, last_index);
  ::Polyline(Handle(), v.data(), static_cast<int>(v.size()));
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  HDC dc = Handle();
  ::TextOutA(dc, x, y, text.c_str(), text.Length());
  dc_.pos = POINT{x + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text) {
  HDC dc = Handle();
  const TRect saved = dc_.clip;
  if (Brush->Style() != bsClear) {
    RECT rc = r.ToRECT();
    ::FillRect(dc, &rc, &brush_);
  }
  dc_.clip = r.Offset(dc_.ox, dc_.oy).Intersect(saved);
  if (!dc_.clip.IsEmpty()) {
    const int mode = dc_.bk_mode;
    dc_.bk_mode = TRANSPARENT;
    ::TextOutA(dc, x, y, text.c_str(), text.Length());
    dc_.bk_mode = mode;
  }
  dc_.clip = saved;
}

SIZE TCanvas::TextExtent(const AnsiString& text) {
  SIZE s;
  ::GetTextExtentPoint32A(Handle(), text.c_str(), text.Length(), &s);
  return s;
}

int TCanvas::TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
int TCanvas::TextHeight(const AnsiString& text) { return TextExtent(text).cy; }

TColor TCanvas::Pixels(int x, int y) {
  const COLORREF c = ::GetPixel(&dc_, x, y);
  return c == CLR_INVALID ? -1 : static_cast<TColor>(c);
}

void TCanvas::SetPixel(int x, int y, TColor c) { ::SetPixel(&dc_, x, y, ColorToRGB(c)); }

void TCanvas::Draw(int x, int y, TBitmap* bitmap) {
  if (!bitmap || bitmap->Empty()) return;
  if (!bitmap->Transparent()) {
    ::BitBlt(Handle(), x, y, bitmap->Width(), bitmap->Height(), bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
    return;
  }
  // Transparent: every pixel but the key colour.
  const COLORREF key = ColorToRGB(bitmap->TransparentColor());
  c_raster dst = dc_.raster();
  c_surface src = bitmap->surface();
  for (int j = 0; j < src.height; ++j) {
    const unsigned char* p = src.at(0, j);
    for (int i = 0; i < src.width; ++i, p += 4) {
      const COLORREF c = RGB(p[2], p[1], p[0]);
      if (c != key) raster::set_pixel(dst, x + i, y + j, c);
    }
  }
  dc_.changed(TRect(x, y, x + src.width, y + src.height));
}

void TCanvas::StretchDraw(const TRect& r, TBitmap* bitmap) {
  if (!bitmap || bitmap->Empty()) return;
  ::StretchBlt(Handle(), r.Left, r.Top, r.Width(), r.Height(), bitmap->Canvas()->Handle(), 0, 0, bitmap->Width(),
               bitmap->Height(), SRCCOPY);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& src) {
  if (!source) return;
  ::StretchBlt(Handle(), dest.Left, dest.Top, dest.Width(), dest.Height(), source->Handle(), src.Left, src.Top,
               src.Width(), src.Height(), SRCCOPY);
}

TRect TCanvas::ClipRect() const {
  c_raster r = dc_.raster();
  return raster::bounds(r).Offset(-dc_.ox, -dc_.oy);
}
