#pragma once
// The platform library's bitmap: pixels in the window system's format (4 bytes a pixel, blue,
// green, red, 255) with a canvas. A transparent bitmap is drawn without the pixels of its key
// colour, which is its bottom-left pixel unless set.

#include <memory>

#include "platform/gui/draw/canvas.h"
#include "platform/gui/component.h"
#include "platform/gui/draw/graphics.h"
#include "platform/gui/draw/raster.h"

class QImage;

enum TTransparentMode { tmAuto, tmFixed };

class TBitmap : public TObject {
 public:
  TBitmap();
  ~TBitmap() override;

  int Width() const;
  int Height() const;
  void SetWidth(int w) { SetSize(w, Height()); }
  void SetHeight(int h) { SetSize(Width(), h); }
  // Keeps the pixels that stay inside; new pixels are white.
  void SetSize(int w, int h);
  bool Empty() const { return Width() <= 0 || Height() <= 0; }

  TCanvas* Canvas() { return canvas_.get(); }
  HBITMAP Handle() const;

  // Loads a BMP, PNG or JPEG file; an unreadable or broken file raises Exception and leaves the
  // bitmap as it was.
  void LoadFromFile(const AnsiString& path);
  // Saves by the extension (.bmp, .png, .jpg); a failure raises Exception.
  void SaveToFile(const AnsiString& path) const;
  void Assign(const TBitmap* other);

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; }
  TColor TransparentColor() const;
  // Fixes the key colour (the mode becomes tmFixed).
  void SetTransparentColor(TColor c);
  TTransparentMode TransparentMode = tmAuto;

  c_surface surface() const;
  QImage& image();
  const QImage& image() const;

 private:
  struct store;
  std::unique_ptr<store> store_;
  std::unique_ptr<TCanvas> canvas_;
  bool transparent_ = false;
  TColor transparent_color_ = clDefault;
};
