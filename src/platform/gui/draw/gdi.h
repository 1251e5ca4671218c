#pragma once
// Device contexts and drawing objects in the manner of the platform's GDI. A device context
// (HDC) draws into a target's pixels: a control's backing image, a bitmap, or a DIB's memory
// selected into a memory context. Drawing happens at once, also outside a paint message; the
// target is told which rectangle changed (a control then presents it). The pixel rules are
// those of raster.h; text goes through Qt's font engine.

#include <memory>

#include "platform/bitmap_info.h"
#include "platform/gui/draw/graphics.h"
#include "platform/gui/draw/raster.h"

// What a device context draws into.
class c_draw_target {
 public:
  virtual ~c_draw_target() = default;
  // The current pixels (a control's image is replaced when the control grows).
  virtual c_surface surface() = 0;
  // The pixels inside r (surface coordinates) were written.
  virtual void changed(const TRect& r) { (void)r; }
};

enum class gdi_kind { pen, brush, font, bitmap, region };

class c_gdi_object {
 public:
  virtual ~c_gdi_object() = default;
  c_gdi_object(const c_gdi_object&) = delete;
  c_gdi_object& operator=(const c_gdi_object&) = delete;
  const gdi_kind kind;
  bool stock = false;  // stock objects are never deleted

 protected:
  explicit c_gdi_object(gdi_kind k) : kind(k) {}
};

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

class c_gdi_pen : public c_gdi_object {
 public:
  c_gdi_pen(int style_, int width_, COLORREF color_)
      : c_gdi_object(gdi_kind::pen), style(style_), width(width_), color(color_) {}
  int style;
  int width;
  COLORREF color;
};

constexpr int BS_SOLID = 0;
constexpr int BS_NULL = 1;
constexpr int BS_HOLLOW = BS_NULL;

class c_gdi_brush : public c_gdi_object {
 public:
  c_gdi_brush(int style_, COLORREF color_) : c_gdi_object(gdi_kind::brush), style(style_), color(color_) {}
  int style;
  COLORREF color;
};

struct c_font_cache;

class c_gdi_font : public c_gdi_object {
 public:
  explicit c_gdi_font(const TFont& f);
  ~c_gdi_font() override;
  TFont font;
  // Qt's resolved font and metrics, rebuilt when the TFont's serial moves on.
  c_font_cache& cache();

 private:
  std::unique_ptr<c_font_cache> cache_;
};

// A bitmap object: pixels a memory context can draw into.
class c_gdi_bitmap : public c_gdi_object, public c_draw_target {
 public:
  c_gdi_bitmap() : c_gdi_object(gdi_kind::bitmap) {}
};

using HGDIOBJ = c_gdi_object*;
using HPEN = c_gdi_pen*;
using HBRUSH = c_gdi_brush*;
using HFONT = c_gdi_font*;
using HBITMAP = c_gdi_bitmap*;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

class c_dc {
 public:
  c_dc();
  c_dc(const c_dc&) = delete;
  c_dc& operator=(const c_dc&) = delete;

  // The pixels, the clip (surface coordinates) and the origin, as the rasteriser takes them.
  c_raster raster() const;
  // Tells the target that the rectangle r (logical coordinates) changed.
  void changed(const TRect& r) const;

  c_draw_target* target = nullptr;  // null draws nothing
  TRect clip;                       // surface coordinates; the whole surface when not narrowed
  int ox = 0;                       // added to every coordinate
  int oy = 0;
  HPEN pen;
  HBRUSH brush;
  HFONT font;
  HBITMAP bitmap = nullptr;  // a memory context's selected bitmap
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF bk_color = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  POINT pos;
  bool memory = false;
};
using HDC = c_dc*;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// Font creation values.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD SHIFTJIS_CHARSET = 128;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD NONANTIALIASED_QUALITY = 3;
constexpr DWORD ANTIALIASED_QUALITY = 4;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD FIXED_PITCH = 1;
constexpr DWORD VARIABLE_PITCH = 2;

// Raster operations of the blits.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision,
                  DWORD quality, DWORD pitch_and_family, const char* face);
// A bitmap of w x h pixels in the window system's format, white at first.
HBITMAP CreateCompatibleBitmap(HDC reference, int w, int h);
// A bitmap object over a DIB's memory (not owned): a memory context with it selected draws
// straight into the DIB, rows bottom-up as the DIB keeps them.
HBITMAP create_dib_view(BITMAPINFOHEADER* header, unsigned char* bits);

COLORREF SetTextColor(HDC dc, COLORREF c);
COLORREF SetBkColor(HDC dc, COLORREF c);
int SetBkMode(HDC dc, int mode);
int SetROP2(HDC dc, int rop);
int SetStretchBltMode(HDC dc, int mode);  // every stretch takes the nearest pixel

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int l, int t, int r, int b);
BOOL Ellipse(HDC dc, int l, int t, int r, int b);
BOOL RoundRect(HDC dc, int l, int t, int r, int b, int ew, int eh);
BOOL Polygon(HDC dc, const POINT* pts, int n);
BOOL Polyline(HDC dc, const POINT* pts, int n);
int FillRect(HDC dc, const RECT* r, HBRUSH brush);
int FrameRect(HDC dc, const RECT* r, HBRUSH brush);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF c);
COLORREF GetPixel(HDC dc, int x, int y);
// Text with the top-left of its cell at (x, y); len < 0 takes the text up to its zero byte.
// The text is UTF-8 (the program's 8-bit text).
BOOL TextOutA(HDC dc, int x, int y, const char* text, int len);
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int len, SIZE* size);

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
// As the platform: (sx, sy) is measured from the image's first row in memory, which is the
// bottom line of a bottom-up DIB, and the source rectangle extends towards higher rows.
int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);
