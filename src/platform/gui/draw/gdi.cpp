/*
 * Implements the Windows GDI drawing calls on Qt and a software rasteriser. A device context holds
 * the selected pen, brush, font and bitmap along with clip, origin and colours. A drawing call
 * turns that state into a c_raster, paints with the raster helpers or, for wide pens and text,
 * with a QPainter over the same pixels, and then reports the touched rectangle through changed().
 * Callers pass coordinates relative to the context's origin, while clip and surface use the
 * target's own. Stock objects are shared and refused by DeleteObject; selecting an object does not
 * hand over its ownership.
 */
#include "platform/gui/draw/gdi.h"

#include <QFontDatabase>
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "foundation/dib.h"
#include "platform/gui/qt_bridge.h"
#include "platform/shown_text.h"

namespace {

// Large enough to act as no limit, yet far from the int range: the width of whole() is 1 << 29, so
// sums and differences of its edges still fit.
constexpr int big = 1 << 28;

TRect whole() { return TRect(-big, -big, big, big); }

// Names of the Windows version's interface fonts, which all become the default UI family.
bool is_windows_ui_font(const AnsiString& name) {
  static const char* names[] = {"", "Tahoma", "MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Arial",
                                "Segoe UI", "MS UI Gothic", "MS PGothic", "MS Gothic", "Meiryo", "Meiryo UI",
                                "ＭＳ Ｐゴシック", "ＭＳ ゴシック", "ＭＳ ＵＩ Ｇｏｔｈｉｃ", "メイリオ"};
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

class c_image_bitmap : public c_gdi_bitmap {
 public:
  // Sizes are raised to at least 1 because QImage turns a zero-sized request into a null image
  // with no pixels; asking for 0 x 0 gives one white pixel.
  c_image_bitmap(int w, int h) : image_(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32) {
    image_.fill(Qt::white);
  }
  c_surface surface() override { return image_surface(image_); }

 private:
  QImage image_;
};

// Presents pixels owned by someone else as a bitmap. Neither pointer is copied from or freed here,
// so header and bits must outlive the object.
class c_dib_view_bitmap : public c_gdi_bitmap {
 public:
  c_dib_view_bitmap(BITMAPINFOHEADER* header, unsigned char* bits) : header_(header), bits_(bits) {}
  // Rebuilt from the header on each call, so a later change of size or depth in the header takes
  // effect. Missing pointers or a depth other than 24 or 32 bits give a default surface instead of
  // an error.
  c_surface surface() override {
    c_surface s;
    if (!header_ || !bits_) return s;
    const int bpp = header_->biBitCount / 8;
    if (bpp != 3 && bpp != 4) return s;
    s.width = header_->biWidth;
    s.height = header_->biHeight < 0 ? -header_->biHeight : header_->biHeight;
    s.bytes_per_pixel = bpp;
    s.fourth = 0;
    const std::ptrdiff_t stride = dib_stride(bpp, s.width);
    // A positive height means the bottom row comes first in memory. Top then points at the last
    // stored row and the pitch is negative: with 3 rows, top is bits + 2 * stride and each step
    // down moves back one stride.
    if (header_->biHeight > 0) {
      s.top = bits_ + stride * (s.height - 1);
      s.pitch = -stride;
    } else {
      s.top = bits_;
      s.pitch = stride;
    }
    return s;
  }

 private:
  BITMAPINFOHEADER* header_;
  unsigned char* bits_;
};

// The default bitmap of a fresh memory context: one pixel, as the platform's.
c_image_bitmap& default_bitmap() {
  // Created on first use, never freed and shared by all fresh memory contexts. The stock mark
  // keeps DeleteObject from destroying it when a caller deletes what SelectObject returned.
  static c_image_bitmap* b = [] {
    auto* bm = new c_image_bitmap(1, 1);
    bm->stock = true;
    return bm;
  }();
  return *b;
}

// Marks an object that DeleteObject must refuse, since its handle is kept in a static and given
// out again and again.
template <typename T>
T* make_stock(T* o) {
  o->stock = true;
  return o;
}

HPEN stock_black_pen() {
  static HPEN p = make_stock(new c_gdi_pen(PS_SOLID, 1, RGB(0, 0, 0)));
  return p;
}
HBRUSH stock_white_brush() {
  static HBRUSH b = make_stock(new c_gdi_brush(BS_SOLID, RGB(255, 255, 255)));
  return b;
}
HFONT stock_gui_font() {
  static HFONT f = make_stock(new c_gdi_font(TFont()));
  return f;
}

// A null pointer and PS_NULL count alike as no pen, so dc.pen may be dereferenced after a true
// result. has_brush works the same way.
bool has_pen(const c_dc& dc) { return dc.pen && dc.pen->style != PS_NULL; }
bool has_brush(const c_dc& dc) { return dc.brush && dc.brush->style != BS_NULL; }

// Wide or patterned pens beyond one pixel go through Qt's stroker.
bool needs_qt_pen(const c_dc& dc) { return has_pen(dc) && dc.pen->width > 1; }

// Reads dc.pen without a check, so call it only once has_pen or needs_qt_pen has returned true.
QPen qt_pen(const c_dc& dc) {
  QPen p(qcolor(dc.pen->color));
  p.setWidth(dc.pen->width);
  p.setCapStyle(Qt::RoundCap);
  p.setJoinStyle(Qt::RoundJoin);
  return p;
}

// The pixels a shape covers on one axis, pen width included, for the change report.
TRect grow(const TRect& r, int by) { return TRect(r.Left - by, r.Top - by, r.Right + by, r.Bottom + by); }

// Shared body of Rectangle, Ellipse and RoundRect. The make callback yields the spans for the
// raster path, while ew and eh also tell the wide-pen path which outline to stroke: negative for
// an ellipse, both 0 for a rectangle, otherwise full corner diameters, halved into radii for Qt.
void draw_shape_dc(HDC dc, int l, int t, int r, int b, c_shape_spans (*make)(int, int, int, int, int, int),
                   int ew, int eh) {
  if (!dc) return;
  const c_raster ras = dc->raster();
  const COLORREF brush = has_brush(*dc) ? dc->brush->color : 0;
  if (!has_pen(*dc)) {
    // Without a pen the platform fills one pixel less to the right and at the bottom.
    if (has_brush(*dc)) raster::draw_shape(ras, make(l, t, r - 1, b - 1, ew, eh), nullptr, &brush, dc->rop2);
  } else if (needs_qt_pen(*dc)) {
    // The interior goes first so that the wide outline lands on top of it.
    if (has_brush(*dc)) raster::draw_shape(ras, make(l, t, r, b, ew, eh), nullptr, &brush, dc->rop2);
    const int w = dc->pen->width;
    paint_on(ras, [&](QPainter& p) {
      p.setPen(qt_pen(*dc));
      p.setBrush(Qt::NoBrush);
      // Qt centres a stroke on its path, so the box is inset by half the pen to keep the outline
      // inside the shape. For l = 0, r = 10 and w = 4 the path runs from 2 to 8 and the stroke
      // covers 0 to 10.
      const QRectF box(l + w / 2.0, t + w / 2.0, r - l - w, b - t - w);
      if (ew < 0) p.drawEllipse(box);
      else if (ew == 0 && eh == 0) p.drawRect(box);
      else p.drawRoundedRect(box, ew / 2.0, eh / 2.0);
    });
  } else {
    const COLORREF pen = dc->pen->color;
    raster::draw_shape(ras, make(l, t, r, b, ew, eh), &pen, has_brush(*dc) ? &brush : nullptr, dc->rop2);
  }
  dc->changed(grow(TRect(l, t, r, b), has_pen(*dc) ? dc->pen->width : 0));
}

// The unused corner parameters are there so that the three makers fit the one function pointer
// type draw_shape_dc takes.
c_shape_spans make_ellipse(int l, int t, int r, int b, int, int) { return raster::ellipse_spans(l, t, r, b); }
c_shape_spans make_round_rect(int l, int t, int r, int b, int ew, int eh) {
  return raster::round_rect_spans(l, t, r, b, ew, eh);
}
c_shape_spans make_rect(int l, int t, int r, int b, int, int) { return raster::round_rect_spans(l, t, r, b, 0, 0); }

// The text drawn or measured: lists and tabs show names a script or a file may make of any length.
AnsiString text_of(const char* text, int len) {
  // A negative len means the text ends at its terminating zero; otherwise exactly len bytes are
  // taken and no terminator is needed. Null gives an empty string. Drawing and measuring both come
  // through here, so they shorten a text alike.
  if (!text) return AnsiString();
  return shown_text(len < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(len)),
                    shown_text_bytes);
}

}  // namespace

// --- Qt bridge -------------------------------------------------------------------------------

QFont qt_font(const TFont& f) {
  QFont q;
  const QString def = qstr(default_ui_font_name());
  if (is_windows_ui_font(f.Name())) {
    q.setFamilies({def});
  } else {
    // The default family follows as a fallback for when the named one is not installed.
    q.setFamilies({qstr(f.Name()), def});
  }
  int h = f.Height();
  if (h == 0) h = default_ui_font_height;
  // A negative height is the em size itself, so -12 becomes 12 pixels directly.
  if (h < 0) {
    q.setPixelSize(-h);
  } else {
    // A positive height is the whole cell; find the em size that gives that cell.
    QFont probe(q);
    probe.setPixelSize(100);
    QFontMetricsF m(probe);
    const double cell = m.ascent() + m.descent();
    // Scales from the 100 pixel probe. If its cell measures 125, a height of 20 gives 20 * 100 /
    // 125 = 16 pixels. The guards cover a font that reports no cell and a result that rounds to 0,
    // which Qt does not accept as a pixel size.
    q.setPixelSize(std::max(1, static_cast<int>(h * 100.0 / (cell > 0 ? cell : 100.0) + 0.5)));
  }
  if (f.Width() > 0) {
    // The platform's width is the average character width; Qt stretches in percent of normal.
    QFontMetricsF m(q);
    const double avg = m.averageCharWidth();
    // The average is measured at the pixel size set above, so this must come after it. A wanted
    // width of 6 against an average of 8 gives a stretch of 75; the clamp keeps the value in the
    // range Qt takes.
    if (avg > 0) q.setStretch(std::clamp(static_cast<int>(f.Width() * 100.0 / avg + 0.5), 1, 4000));
  }
  q.setBold((f.Style() & fsBold) != 0);
  q.setItalic((f.Style() & fsItalic) != 0);
  q.setUnderline((f.Style() & fsUnderline) != 0);
  q.setStrikeOut((f.Style() & fsStrikeOut) != 0);
  q.setHintingPreference(QFont::PreferFullHinting);
  if (f.Quality() == fqNonAntialiased) q.setStyleStrategy(QFont::NoAntialias);
  return q;
}

// The surface points into the image's own memory, so the image must stay alive and unreplaced
// while it is used. The pixel format is not checked here: callers must pass a 32-bit image. A null
// image gives a default surface.
c_surface image_surface(QImage& image) {
  c_surface s;
  if (image.isNull()) return s;
  s.top = image.bits();
  s.pitch = image.bytesPerLine();
  s.width = image.width();
  s.height = image.height();
  s.bytes_per_pixel = 4;
  s.fourth = 0xFF;
  return s;
}

// Runs fn with a QPainter working directly on the raster's pixels, set up so that fn can draw in
// the context's coordinates. When nothing is visible fn is not called at all, so it must not carry
// side effects the caller relies on.
void paint_on(const c_raster& r, const std::function<void(QPainter&)>& fn) {
  const TRect b = raster::bounds(r);
  if (b.IsEmpty()) return;
  const c_surface& s = r.s;
  const bool bottom_up = s.pitch < 0;
  // QImage wants the lowest address and a positive stride. For a bottom-up surface that is the
  // last visible row, so the view sees the picture upside down.
  uchar* first = bottom_up ? s.at(0, s.height - 1) : s.top;
  const qsizetype stride = bottom_up ? -s.pitch : s.pitch;
  QImage view(first, s.width, s.height, stride, s.bytes_per_pixel == 4 ? QImage::Format_RGB32 : QImage::Format_BGR888);
  QPainter p(&view);
  p.setRenderHint(QPainter::Antialiasing, false);
  if (bottom_up) {
    // Flips the drawing back. With a height of 10, logical row 0 spans 0 to 1 and lands on 9 to
    // 10, the view's last row, which is the top one on the surface.
    p.translate(0, s.height);
    p.scale(1, -1);
  }
  // The clip is in surface coordinates, so it has to be set before the origin is added to the
  // transform.
  p.setClipRect(QRect(b.Left, b.Top, b.Width(), b.Height()));
  p.translate(r.ox, r.oy);
  fn(p);
}

// --- objects ---------------------------------------------------------------------------------

c_gdi_font::c_gdi_font(const TFont& f) : c_gdi_object(gdi_kind::font), font(f), cache_(new c_font_cache) {}
c_gdi_font::~c_gdi_font() = default;

c_font_cache& c_gdi_font::cache() {
  // The Qt font and its metrics are rebuilt only when the font's serial has moved on. The metrics
  // test forces the first build, whatever the serial says.
  if (cache_->serial != font.serial() || !cache_->metrics) {
    cache_->font = qt_font(font);
    cache_->metrics = std::make_unique<QFontMetrics>(cache_->font);
    cache_->serial = font.serial();
  }
  return *cache_;
}

c_dc::c_dc() : clip(whole()), pen(stock_black_pen()), brush(stock_white_brush()), font(stock_gui_font()) {}

// Asks the target for its surface each time, so a newly selected bitmap is picked up. Without a
// target the surface keeps its default value.
c_raster c_dc::raster() const {
  c_raster r;
  if (target) r.s = target->surface();
  r.clip = clip;
  r.ox = ox;
  r.oy = oy;
  return r;
}

// Takes a rectangle in context coordinates, moves it by the origin and cuts it to the clip before
// telling the target. Nothing is reported when the clip hides all of it.
void c_dc::changed(const TRect& r) const {
  if (!target) return;
  const TRect d = r.Offset(ox, oy).Intersect(clip);
  if (!d.IsEmpty()) target->changed(d);
}

HDC CreateCompatibleDC(HDC) {
  HDC dc = new c_dc;
  dc->memory = true;
  dc->bitmap = &default_bitmap();
  dc->target = dc->bitmap;
  return dc;
}

BOOL DeleteDC(HDC dc) {
  delete dc;
  return TRUE;
}

// Returns the object that was selected before, so that the caller can put it back. The replaced
// object is not deleted. The kind tag decides the static_cast, so it must match the object's real
// class.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!dc || !object) return nullptr;
  HGDIOBJ previous = nullptr;
  switch (object->kind) {
    case gdi_kind::pen:
      previous = dc->pen;
      dc->pen = static_cast<HPEN>(object);
      break;
    case gdi_kind::brush:
      previous = dc->brush;
      dc->brush = static_cast<HBRUSH>(object);
      break;
    case gdi_kind::font:
      previous = dc->font;
      dc->font = static_cast<HFONT>(object);
      break;
    case gdi_kind::bitmap:
      if (!dc->memory) return nullptr;  // only memory contexts take bitmaps
      previous = dc->bitmap;
      dc->bitmap = static_cast<HBITMAP>(object);
      // Drawing goes through target, so it has to follow the selected bitmap.
      dc->target = dc->bitmap;
      break;
    case gdi_kind::region:
      return nullptr;  // clip regions are not selected into contexts here
  }
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!object || object->stock) return FALSE;
  delete object;
  return TRUE;
}

// The statics are made once, on the first call, so repeated requests return the same handle.
HGDIOBJ GetStockObject(int which) {
  static HBRUSH ltgray = make_stock(new c_gdi_brush(BS_SOLID, RGB(192, 192, 192)));
  static HBRUSH gray = make_stock(new c_gdi_brush(BS_SOLID, RGB(128, 128, 128)));
  static HBRUSH dkgray = make_stock(new c_gdi_brush(BS_SOLID, RGB(64, 64, 64)));
  static HBRUSH black = make_stock(new c_gdi_brush(BS_SOLID, RGB(0, 0, 0)));
  static HBRUSH null_brush = make_stock(new c_gdi_brush(BS_NULL, 0));
  static HPEN white_pen = make_stock(new c_gdi_pen(PS_SOLID, 1, RGB(255, 255, 255)));
  static HPEN null_pen = make_stock(new c_gdi_pen(PS_NULL, 1, 0));
  switch (which) {
    case WHITE_BRUSH: return stock_white_brush();
    case LTGRAY_BRUSH: return ltgray;
    case GRAY_BRUSH: return gray;
    case DKGRAY_BRUSH: return dkgray;
    case BLACK_BRUSH: return black;
    case NULL_BRUSH: return null_brush;
    case WHITE_PEN: return white_pen;
    case BLACK_PEN: return stock_black_pen();
    case NULL_PEN: return null_pen;
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: return stock_gui_font();
    default: return nullptr;
  }
}

// A width of 0 becomes 1, which keeps such pens on the one-pixel raster path.
HPEN CreatePen(int style, int width, COLORREF color) { return new c_gdi_pen(style, std::max(width, 1), color); }

HBRUSH CreateSolidBrush(COLORREF color) { return new c_gdi_brush(BS_SOLID, color); }

HFONT CreateFontA(int height, int width, int, int, int weight, DWORD italic, DWORD underline, DWORD strike_out,
                  DWORD charset, DWORD, DWORD, DWORD quality, DWORD, const char* face) {
  TFont f;
  f.SetName(face ? face : "");
  f.SetHeight(height);
  f.SetWidth(width);
  TFontStyles s = 0;
  // Weight is reduced to bold or not: 600 stays regular, 700 is bold.
  if (weight >= FW_BOLD) s |= fsBold;
  if (italic) s |= fsItalic;
  if (underline) s |= fsUnderline;
  if (strike_out) s |= fsStrikeOut;
  f.SetStyle(s);
  f.SetCharset(static_cast<int>(charset));
  f.SetQuality(quality == NONANTIALIASED_QUALITY ? fqNonAntialiased
                                                 : quality == ANTIALIASED_QUALITY ? fqAntialiased : fqDefault);
  return new c_gdi_font(f);
}

HBITMAP CreateCompatibleBitmap(HDC, int w, int h) { return new c_image_bitmap(w, h); }

HBITMAP create_dib_view(BITMAPINFOHEADER* header, unsigned char* bits) { return new c_dib_view_bitmap(header, bits); }

COLORREF SetTextColor(HDC dc, COLORREF c) {
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->text_color, c);
}

COLORREF SetBkColor(HDC dc, COLORREF c) {
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->bk_color, c);
}

int SetBkMode(HDC dc, int mode) {
  if (!dc) return 0;
  return std::exchange(dc->bk_mode, mode);
}

int SetROP2(HDC dc, int rop) {
  // An unknown mode leaves the context as it is. The 0 returned cannot be mistaken for a previous
  // mode, as the valid ones start at 1.
  if (!dc || rop < R2_BLACK || rop > R2_WHITE) return 0;
  return std::exchange(dc->rop2, rop);
}

int SetStretchBltMode(HDC dc, int) { return dc ? COLORONCOLOR : 0; }

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  if (!dc) return FALSE;
  if (previous) *previous = dc->pos;
  dc->pos = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  if (!dc) return FALSE;
  const POINT from = dc->pos;
  // The position moves before the pen is checked, so a line with no pen still sets the start of
  // the next one.
  dc->pos = POINT{x, y};
  if (!has_pen(*dc)) return TRUE;
  const c_raster ras = dc->raster();
  if (needs_qt_pen(*dc)) {
    paint_on(ras, [&](QPainter& p) {
      p.setPen(qt_pen(*dc));
      // The half pixel puts the wide stroke on pixel centres instead of on the edges between them.
      p.drawLine(QPointF(from.x + 0.5, from.y + 0.5), QPointF(x + 0.5, y + 0.5));
    });
  } else {
    raster::line(ras, from.x, from.y, x, y, dc->pen->color, dc->rop2, raster::dash_of_style(dc->pen->style));
  }
  const int w = dc->pen->width;
  // Right and bottom are exclusive, hence the + 1; the pen width is then added on all sides. A
  // line from 2,3 to 10,3 with width 1 reports 1,2 to 12,5.
  dc->changed(grow(TRect(std::min(from.x, x), std::min(from.y, y), std::max(from.x, x) + 1, std::max(from.y, y) + 1), w));
  return TRUE;
}

BOOL Rectangle(HDC dc, int l, int t, int r, int b) {
  draw_shape_dc(dc, l, t, r, b, make_rect, 0, 0);
  return dc ? TRUE : FALSE;
}

BOOL Ellipse(HDC dc, int l, int t, int r, int b) {
  draw_shape_dc(dc, l, t, r, b, make_ellipse, -1, -1);
  return dc ? TRUE : FALSE;
}

BOOL RoundRect(HDC dc, int l, int t, int r, int b, int ew, int eh) {
  // Clamping at 0 keeps a negative corner size from being read as the ellipse marker in
  // draw_shape_dc.
  draw_shape_dc(dc, l, t, r, b, make_round_rect, std::max(ew, 0), std::max(eh, 0));
  return dc ? TRUE : FALSE;
}

BOOL Polyline(HDC dc, const POINT* pts, int n) {
  if (!dc || !pts || n < 2) return FALSE;
  const POINT saved = dc->pos;
  dc->pos = pts[0];
  for (int i = 1; i < n; ++i) LineTo(dc, pts[i].x, pts[i].y);
  dc->pos = saved;  // Polyline leaves the current position alone
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* pts, int n) {
  if (!dc || !pts || n < 2) return FALSE;
  const c_raster ras = dc->raster();
  if (has_brush(*dc)) raster::fill_polygon(ras, pts, n, dc->brush->color, dc->rop2);
  if (has_pen(*dc)) {
    std::vector<POINT> closed(pts, pts + n);
    // Polyline does not close a figure, so the first point is repeated at the end. The outline
    // follows the fill so that it stays visible.
    closed.push_back(pts[0]);
    Polyline(dc, closed.data(), static_cast<int>(closed.size()));
  }
  TRect box(pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1);
  for (int i = 1; i < n; ++i) {
    box.Left = std::min(box.Left, pts[i].x);
    box.Top = std::min(box.Top, pts[i].y);
    box.Right = std::max(box.Right, pts[i].x + 1);
    box.Bottom = std::max(box.Bottom, pts[i].y + 1);
  }
  // The outline's lines report themselves, but a polygon with only a brush would go unreported
  // without this.
  dc->changed(box);
  return TRUE;
}

int FillRect(HDC dc, const RECT* r, HBRUSH brush) {
  if (!dc || !r || !brush) return 0;
  // A null brush paints nothing yet counts as success.
  if (brush->style == BS_NULL) return 1;
  const TRect rect(*r);
  raster::fill_rect(dc->raster(), rect, brush->color);
  dc->changed(rect);
  return 1;
}

int FrameRect(HDC dc, const RECT* r, HBRUSH brush) {
  if (!dc || !r || !brush) return 0;
  const TRect rect(*r);
  if (rect.IsEmpty() || brush->style == BS_NULL) return 1;
  const c_raster ras = dc->raster();
  // Four strips one pixel thick, all inside the rectangle: for 0,0 to 10,5 the bottom strip is row
  // 4 and the right one column 9.
  raster::fill_rect(ras, TRect(rect.Left, rect.Top, rect.Right, rect.Top + 1), brush->color);
  raster::fill_rect(ras, TRect(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom), brush->color);
  raster::fill_rect(ras, TRect(rect.Left, rect.Top, rect.Left + 1, rect.Bottom), brush->color);
  raster::fill_rect(ras, TRect(rect.Right - 1, rect.Top, rect.Right, rect.Bottom), brush->color);
  dc->changed(rect);
  return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF c) {
  if (!dc) return CLR_INVALID;
  raster::set_pixel(dc->raster(), x, y, c);
  dc->changed(TRect(x, y, x + 1, y + 1));
  return c;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  if (!dc) return CLR_INVALID;
  return raster::get_pixel(dc->raster(), x, y);
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int len) {
  if (!dc) return FALSE;
  const QString s = qstr(text_of(text, len));
  c_font_cache& fc = dc->font->cache();
  // GetTextExtentPoint32A uses the same cached metrics, so measured and painted sizes agree.
  const int w = fc.metrics->horizontalAdvance(s);
  const int h = fc.metrics->height();
  paint_on(dc->raster(), [&](QPainter& p) {
    if (dc->bk_mode == OPAQUE) p.fillRect(QRect(x, y, w, h), qcolor(dc->bk_color));
    p.setFont(fc.font);
    p.setPen(qcolor(dc->text_color));
    // The caller's y is the top of the text cell, while Qt places text by its baseline, so the
    // ascent is added.
    p.drawText(QPoint(x, y + fc.metrics->ascent()), s);
  });
  // Italic and overhanging glyphs may pass the advance a little.
  dc->changed(TRect(x - h / 4, y, x + w + h / 2, y + h));
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int len, SIZE* size) {
  if (!dc || !size) return FALSE;
  c_font_cache& fc = dc->font->cache();
  size->cx = fc.metrics->horizontalAdvance(qstr(text_of(text, len)));
  size->cy = fc.metrics->height();
  return TRUE;
}

namespace {

// Combines a same-sized source rectangle into the destination with a ternary raster operation
// that the plain copy does not cover.
void combine(const c_raster& d, int x, int y, int w, int h, const c_surface& s, int sx, int sy, DWORD rop) {
  // Clipped in surface coordinates, so the loops need no further bounds check on the destination.
  // The source is checked for each row and column, and pixels outside it leave the destination
  // unchanged.
  const TRect target = TRect(x, y, x + w, y + h).Offset(d.ox, d.oy).Intersect(raster::bounds(d));
  for (int Y = target.Top; Y < target.Bottom; ++Y) {
    // Turns a surface row back into an offset within the rectangle: with y = 5, an origin of 10
    // and Y = 17 this is row 2 of the source rectangle.
    const int srow = sy + (Y - d.oy - y);
    if (srow < 0 || srow >= s.height) continue;
    for (int X = target.Left; X < target.Right; ++X) {
      const int scol = sx + (X - d.ox - x);
      if (scol < 0 || scol >= s.width) continue;
      const unsigned char* sp = s.at(scol, srow);
      unsigned char* dp = d.s.at(X, Y);
      // Only the three colour bytes are combined; a fourth byte in the destination keeps its
      // value. As each side is addressed through its own surface, 24 and 32 bit pixels can be
      // mixed.
      for (int k = 0; k < 3; ++k) {
        switch (rop) {
          case SRCPAINT: dp[k] = static_cast<unsigned char>(dp[k] | sp[k]); break;
          case SRCAND: dp[k] = static_cast<unsigned char>(dp[k] & sp[k]); break;
          case SRCINVERT: dp[k] = static_cast<unsigned char>(dp[k] ^ sp[k]); break;
          case NOTSRCCOPY: dp[k] = static_cast<unsigned char>(~sp[k]); break;
          default: break;
        }
      }
    }
  }
}

BOOL blit_from_surface(HDC dst, int x, int y, int w, int h, const c_surface& src, int sx, int sy, int sw, int sh,
                       DWORD rop) {
  if (!dst) return FALSE;
  const c_raster d = dst->raster();
  const TRect rect(x, y, x + w, y + h);
  // The fill operations do not look at src, so it may be empty for them.
  switch (rop) {
    case BLACKNESS: raster::fill_rect(d, rect, 0); break;
    case WHITENESS: raster::fill_rect(d, rect, RGB(255, 255, 255)); break;
    case DSTINVERT: raster::fill_rect(d, rect, 0, R2_NOT); break;
    case PATCOPY:
      if (has_brush(*dst)) raster::fill_rect(d, rect, dst->brush->color);
      break;
    case SRCCOPY: raster::blit(d, x, y, w, h, src, sx, sy, sw, sh); break;
    default:
      // combine maps pixels one to one, so a scaled request is refused before anything is drawn or
      // reported.
      if (sw != w || sh != h) return FALSE;
      combine(d, x, y, w, h, src, sx, sy, rop);
      break;
  }
  dst->changed(rect);
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  if (!dst) return FALSE;
  c_surface s;
  if (src) {
    const c_raster sr = src->raster();
    s = sr.s;
    // The source position is relative to the source context's origin, while the surface is
    // addressed from its own corner.
    sx += sr.ox;
    sy += sr.oy;
  }
  // Only operations that read the source need one; BLACKNESS or PATCOPY work with a null src.
  if (s.empty() && (rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT || rop == NOTSRCCOPY))
    return FALSE;
  return blit_from_surface(dst, x, y, w, h, s, sx, sy, sw, sh, rop);
}

int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT, DWORD rop) {
  if (!dc || !bits || !info) return 0;
  const BITMAPINFOHEADER& hd = info->bmiHeader;
  const int bpp = hd.biBitCount / 8;
  // Accepts uncompressed 24 or 32 bit pixels only; anything else returns 0 with nothing drawn.
  if ((bpp != 3 && bpp != 4) || hd.biCompression != BI_RGB || hd.biWidth <= 0 || hd.biHeight == 0) return 0;
  c_surface s;
  s.width = hd.biWidth;
  s.height = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
  s.bytes_per_pixel = bpp;
  s.fourth = 0;
  const std::ptrdiff_t stride = dib_stride(bpp, s.width);
  // The cast is there because c_surface holds a writable pointer; this surface is passed on only
  // as a source.
  auto* base = static_cast<unsigned char*>(const_cast<void*>(bits));
  int top_line = sy;  // the source rectangle's top line, counted from the top
  if (hd.biHeight > 0) {
    s.top = base + stride * (s.height - 1);
    s.pitch = -stride;
    // For bottom-up data sy counts from the bottom edge. With 100 rows, sy = 10 and sh = 20 the
    // rectangle's top line is 100 - 10 - 20 = 70.
    top_line = s.height - sy - sh;
  } else {
    s.top = base;
    s.pitch = stride;
  }
  // Success is reported as the number of source lines, not of destination lines.
  return blit_from_surface(dc, x, y, w, h, s, sx, top_line, sw, sh, rop) ? sh : 0;
}
