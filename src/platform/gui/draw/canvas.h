#pragma once
// The platform library's canvas: pen, brush and font objects over a device context. Every call
// selects the canvas's current pen, brush and font first, so code may mix canvas calls with
// plain device-context calls on Handle(). Rules as the platform's: rectangles and lines are
// end-exclusive, FillRect and FrameRect paint with the brush, TextOut paints the text cell with
// the brush unless the brush is clear.

#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/graphics.h"

class TBitmap;

class TCanvas {
 public:
  TCanvas();
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen* const Pen;
  TBrush* const Brush;
  TFont* const Font;

  // The device context with the canvas's objects selected.
  HDC Handle();
  // The context itself, for the owner that points it at pixels.
  c_dc& device() { return dc_; }

  TPoint PenPos() const { return TPoint(dc_.pos.x, dc_.pos.y); }
  void SetPenPos(TPoint p) { dc_.pos = POINT{p.x, p.y}; }

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int l, int t, int r, int b);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void Ellipse(int l, int t, int r, int b);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int l, int t, int r, int b, int ew, int eh);
  // The platform library passes the index of the last point, not the count.
  void Polygon(const TPoint* points, int last_index);
  void Polyline(const TPoint* points, int last_index);

  void TextOut(int x, int y, const AnsiString& text);
  // Text clipped to r; an opaque brush fills r first.
  void TextRect(const TRect& r, int x, int y, const AnsiString& text);
  int TextWidth(const AnsiString& text);
  int TextHeight(const AnsiString& text);
  SIZE TextExtent(const AnsiString& text);

  TColor Pixels(int x, int y);
  void SetPixel(int x, int y, TColor c);

  // A bitmap at its own size; a transparent bitmap leaves its key colour's pixels alone.
  void Draw(int x, int y, TBitmap* bitmap);
  void StretchDraw(const TRect& r, TBitmap* bitmap);
  // Copies (stretching by the nearest pixel) a rectangle of another canvas.
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& src);

  // The clip of the underlying context in this canvas's coordinates.
  TRect ClipRect() const;
  void Lock() {}
  void Unlock() {}

 private:
  void sync();

  c_dc dc_;
  c_gdi_pen pen_;
  c_gdi_brush brush_;
  c_gdi_font font_;
  uint32_t font_serial_ = 0;
};
