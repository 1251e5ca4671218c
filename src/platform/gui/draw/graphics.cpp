#include "platform/gui/draw/graphics.h"

#include <cmath>

COLORREF ColorToRGB(TColor c) {
  if (c == clNone || c == clDefault) return RGB(255, 255, 255);
  if ((static_cast<uint32_t>(c) & 0xFF000000u) != 0xFF000000u) return static_cast<COLORREF>(c) & 0xFFFFFF;
  switch (static_cast<uint32_t>(c) & 0xFF) {
    case 0: return RGB(200, 200, 200);    // scroll bar
    case 1: return RGB(0, 0, 0);          // desktop
    case 2: return RGB(153, 180, 209);    // active caption
    case 3: return RGB(191, 205, 219);    // inactive caption
    case 4: return RGB(240, 240, 240);    // menu
    case 5: return RGB(255, 255, 255);    // window
    case 6: return RGB(100, 100, 100);    // window frame
    case 7: return RGB(0, 0, 0);          // menu text
    case 8: return RGB(0, 0, 0);          // window text
    case 9: return RGB(0, 0, 0);          // caption text
    case 13: return RGB(51, 153, 255);    // highlight
    case 14: return RGB(255, 255, 255);   // highlight text
    case 15: return RGB(224, 224, 224);   // button face
    case 16: return RGB(160, 160, 160);   // button shadow
    case 17: return RGB(109, 109, 109);   // grey text
    case 18: return RGB(0, 0, 0);         // button text
    case 20: return RGB(255, 255, 255);   // button highlight
    case 21: return RGB(105, 105, 105);   // 3-D dark shadow
    case 22: return RGB(227, 227, 227);   // 3-D light
    case 23: return RGB(0, 0, 0);         // tool-tip text
    case 24: return RGB(255, 255, 225);   // tool-tip background
    default: return RGB(224, 224, 224);
  }
}

AnsiString default_ui_font_name() { return "Noto Sans CJK JP"; }

void TFont::Assign(const TFont& o) {
  if (name_ == o.name_ && height_ == o.height_ && width_ == o.width_ && color_ == o.color_ && style_ == o.style_ &&
      quality_ == o.quality_ && charset_ == o.charset_)
    return;
  name_ = o.name_;
  height_ = o.height_;
  width_ = o.width_;
  color_ = o.color_;
  style_ = o.style_;
  quality_ = o.quality_;
  charset_ = o.charset_;
  changed();
}

void TFont::changed() {
  ++serial_;
  if (OnChange) OnChange();
}

void TFont::SetName(const AnsiString& name) {
  if (name == name_) return;
  name_ = name;
  changed();
}

void TFont::SetHeight(int pixels) {
  if (pixels == height_) return;
  height_ = pixels;
  changed();
}

int TFont::Size() const {
  // The platform rounds -Height x 72 / 96 to the nearest point.
  return static_cast<int>(std::lround(-height_ * 72.0 / 96.0));
}

void TFont::SetSize(int points) { SetHeight(-static_cast<int>(std::lround(points * 96.0 / 72.0))); }

void TFont::SetWidth(int w) {
  if (w == width_) return;
  width_ = w;
  changed();
}

void TFont::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  changed();
}

void TFont::SetStyle(TFontStyles s) {
  if (s == style_) return;
  style_ = s;
  changed();
}

void TFont::SetQuality(TFontQuality q) {
  if (q == quality_) return;
  quality_ = q;
  changed();
}

int pen_mode_rop2(TPenMode m) {
  switch (m) {
    case pmBlack: return 1;
    case pmNotMerge: return 2;
    case pmMaskNotPen: return 3;
    case pmNotCopy: return 4;
    case pmMaskPenNot: return 5;
    case pmNot: return 6;
    case pmXor: return 7;
    case pmNotMask: return 8;
    case pmMask: return 9;
    case pmNotXor: return 10;
    case pmNop: return 11;
    case pmMergeNotPen: return 12;
    case pmCopy: return 13;
    case pmMergePenNot: return 14;
    case pmMerge: return 15;
    case pmWhite: return 16;
  }
  return 13;
}
