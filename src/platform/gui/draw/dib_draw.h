#pragma once
// Drawing DIBs and small figures on device contexts and canvases, and the scope objects for
// memory contexts, fonts and locked global memory. DIB rows are bottom-up in memory; every
// copy here turns them the right way up while it copies, and stretches by the nearest pixel.
// A null DIB (or one without pixels) draws nothing.

#include "foundation/dib.h"
#include "platform/gui/draw/canvas.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/global_memory.h"

class TBitmap;

// StretchDIBits of the whole DIB's memory: (sx, sy, sw, sh) is the source rectangle as the
// platform measures it, from the first row in memory (the bottom line of a bottom-up DIB).
void stretch_dib24(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const c_dib_layout* dib);
// stretch_dib24 at the same size.
void draw_dib24(HDC dc, int x, int y, int w, int h, const c_dib_layout* dib, int sx, int sy);
// The whole DIB at (x, y), through a temporary memory context.
void blt_dib24(HDC dc, const c_dib_layout* dib, int x, int y);
void blt_dib24_to_canvas(TCanvas* canvas, const c_dib_layout* dib, int x, int y);

// A memory context with a DIB's pixels selected: drawing on it draws into the DIB.
class c_dib_dc {
 public:
  c_dib_dc(HDC reference, const c_dib_layout* dib);
  virtual ~c_dib_dc();
  c_dib_dc(const c_dib_dc&) = delete;
  c_dib_dc& operator=(const c_dib_dc&) = delete;
  HDC dc = nullptr;

 private:
  HGDIOBJ previous_ = nullptr;
  HBITMAP view_ = nullptr;
};

// Copies (x, y, w, h) from the same place of the memory context.
void blt_from_dib_dc(HDC dc, int x, int y, int w, int h, const c_dib_dc& source);
// Copies the rectangle (x, y, w, h) of the DIB to the same place of dc.
void blt_dib24_rect(HDC dc, int x, int y, int w, int h, const c_dib_layout* dib);
// Copies from a bitmap object (null draws nothing).
void blt_bitmap(HDC dc, int x, int y, int w, int h, TBitmap* bitmap, int sx, int sy);

// One-pixel outlines inside (left, top, right, bottom): sunken has its left and top edges in
// 0x141414 and its right and bottom edges in 0xF0F0F0; raised the other way round. The pen
// colour stays changed.
void draw_sunken_frame(TCanvas* canvas, int left, int top, int right, int bottom);
void draw_raised_frame(TCanvas* canvas, int left, int top, int right, int bottom);
// The filled polygon through points 0 to n (pairs of ints, n + 1 points, at most 100).
void draw_polygon(TCanvas* canvas, const int* points, int n);
TRect make_offset_rect(int left, int top, int right, int bottom, int dx, int dy);

// A font kept between uses: set creates it again only when something differs.
class c_font {
 public:
  c_font() = default;
  virtual ~c_font();
  c_font(const c_font&) = delete;
  c_font& operator=(const c_font&) = delete;
  void set(const AnsiString& face, int height, int width, bool bold, bool italic);

  int height = 0;
  int width = 0;
  AnsiString face;
  unsigned char italic = 0;
  unsigned char bold = 0;
  int underline = 0;
  int strike_out = 0;
  HFONT font = nullptr;
};

// Locks a global memory block for its lifetime (a null handle stays unlocked).
class c_global_lock {
 public:
  explicit c_global_lock(HGLOBAL handle);
  virtual ~c_global_lock();
  c_global_lock(const c_global_lock&) = delete;
  c_global_lock& operator=(const c_global_lock&) = delete;
  HGLOBAL handle;
  void* address = nullptr;
};
