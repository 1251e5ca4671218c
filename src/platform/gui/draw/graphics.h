#pragma once
// Colours, fonts, pens and brushes of the platform library. A TColor is a COLORREF (red in the
// low byte) or a system colour (high byte 0xFF, low byte its index); ColorToRGB resolves both.
// Fonts are sized in pixels: a negative Height is the character (em) height, as the platform
// defines it, so every pixel-exact layout keeps its size whatever the screen's resolution.

#include <cstdint>
#include <functional>

#include "platform/ansi_string.h"
#include "platform/gui/win_types.h"

using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor system_color(int index) { return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index)); }
constexpr TColor clScrollBar = system_color(0);
constexpr TColor clBackground = system_color(1);
constexpr TColor clActiveCaption = system_color(2);
constexpr TColor clInactiveCaption = system_color(3);
constexpr TColor clMenu = system_color(4);
constexpr TColor clWindow = system_color(5);
constexpr TColor clWindowFrame = system_color(6);
constexpr TColor clMenuText = system_color(7);
constexpr TColor clWindowText = system_color(8);
constexpr TColor clCaptionText = system_color(9);
constexpr TColor clHighlight = system_color(13);
constexpr TColor clHighlightText = system_color(14);
constexpr TColor clBtnFace = system_color(15);
constexpr TColor clBtnShadow = system_color(16);
constexpr TColor clGrayText = system_color(17);
constexpr TColor clBtnText = system_color(18);
constexpr TColor clBtnHighlight = system_color(20);
constexpr TColor cl3DDkShadow = system_color(21);
constexpr TColor cl3DLight = system_color(22);
constexpr TColor clInfoText = system_color(23);
constexpr TColor clInfoBk = system_color(24);

// The COLORREF of a colour; system colours take this program's fixed palette (so drawings do
// not depend on the desktop theme), clNone and clDefault give white.
COLORREF ColorToRGB(TColor c);

using TFontStyles = uint8_t;
constexpr TFontStyles fsBold = 0x01;
constexpr TFontStyles fsItalic = 0x02;
constexpr TFontStyles fsUnderline = 0x04;
constexpr TFontStyles fsStrikeOut = 0x08;

// Whether glyph edges are smoothed: the platform's default quality smooths them, like the
// desktop; the non-antialiased quality gives pure two-colour text.
enum TFontQuality { fqDefault, fqNonAntialiased, fqAntialiased };

// The default user-interface font: a family with Japanese glyphs, 12 pixels.
AnsiString default_ui_font_name();
constexpr int default_ui_font_height = -12;

class TFont {
 public:
  TFont() = default;
  TFont(const TFont& o) { Assign(o); }
  TFont& operator=(const TFont& o) {
    Assign(o);
    return *this;
  }

  // Copies every property (not the change handler) and tells the handler when one differed.
  void Assign(const TFont& o);

  // "" stands for the default user-interface family; names of the Windows version's fonts
  // ("ＭＳ Ｐゴシック", "Tahoma", ...) map to it too.
  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name);
  int Height() const { return height_; }
  void SetHeight(int pixels);
  // Points at 96 pixels per inch: Size 9 is Height -12.
  int Size() const;
  void SetSize(int points);
  // Average character width; 0 lets the font choose.
  int Width() const { return width_; }
  void SetWidth(int w);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles s);
  TFontQuality Quality() const { return quality_; }
  void SetQuality(TFontQuality q);
  int Charset() const { return charset_; }
  void SetCharset(int c) { charset_ = c; }

  // Grows with every change, so drawing code can keep a resolved font until it changes.
  uint32_t serial() const { return serial_; }
  std::function<void()> OnChange;

 private:
  void changed();

  AnsiString name_;
  int height_ = default_ui_font_height;
  int width_ = 0;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  TFontQuality quality_ = fqDefault;
  int charset_ = 1;
  uint32_t serial_ = 1;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// The platform's mix modes: how the pen (and a shape's brush) combines with what is there.
enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
// The binary raster operation (R2_* code of the platform) of a pen mode.
int pen_mode_rop2(TPenMode m);

class TPen {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor c) { color_ = c; }
  int Width() const { return width_; }
  void SetWidth(int w) { width_ = w < 1 ? 1 : w; }
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle s) { style_ = s; }
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode m) { mode_ = m; }
  void Assign(const TPen& o) { *this = o; }

 private:
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor c) {
    color_ = c;
    style_ = bsSolid;
  }
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle s) { style_ = s; }
  void Assign(const TBrush& o) { *this = o; }

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};
