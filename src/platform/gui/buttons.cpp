#include "platform/gui/buttons.h"

#include <QImage>

#include "platform/gui/stdctrls.h"

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(new TBitmap) {
  // The click comes from the release inside, decided here.
  ControlStyle = csCaptureMouse | csDoubleClicks;
  SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(const TBitmap* b) {
  glyph_->Assign(b);
  Invalidate();
}

void TSpeedButton::SetDown(bool v) {
  if (GroupIndex == 0) v = false;
  if (v == down_) return;
  down_ = v;
  if (v && parent_) {
    for (int i = 0; i < parent_->ControlCount(); ++i) {
      auto* other = dynamic_cast<TSpeedButton*>(parent_->Controls(i));
      if (other && other != this && other->GroupIndex == GroupIndex && other->down_) {
        other->down_ = false;
        other->Invalidate();
      }
    }
  }
  Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
  TGraphicControl::MouseDown(b, s, x, y);
  if (b != mbLeft || !enabled_) return;
  pressing_ = true;
  inside_ = true;
  Invalidate();
}

void TSpeedButton::MouseMove(TShiftState s, int x, int y) {
  TGraphicControl::MouseMove(s, x, y);
  if (!pressing_) return;
  const bool in = x >= 0 && y >= 0 && x < width_ && y < height_;
  if (in != inside_) {
    inside_ = in;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
  TGraphicControl::MouseUp(b, s, x, y);
  if (b != mbLeft || !pressing_) return;
  pressing_ = false;
  const bool in = x >= 0 && y >= 0 && x < width_ && y < height_;
  Invalidate();
  if (!in) return;
  if (GroupIndex != 0) {
    if (!down_) SetDown(true);
    else if (AllowAllUp) {
      down_ = false;
      Invalidate();
    }
  }
  Click();
}

void TSpeedButton::WndProc(TMessage& msg) {
  if (msg.Msg == CM_MOUSEENTER || msg.Msg == CM_MOUSELEAVE) {
    hot_ = msg.Msg == CM_MOUSEENTER;
    if (Flat) Invalidate();
  }
  TGraphicControl::WndProc(msg);
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  const bool sunk = down_ || (pressing_ && inside_);
  c->Brush->SetColor(down_ && !pressing_ ? TColor(RGB(240, 240, 240)) : color_);
  c->FillRect(r);
  if (!Flat || hot_ || sunk) draw_bevel(c, r, sunk ? bvLowered : bvRaised);
  if (glyph_->Empty()) {
    if (!text_.IsEmpty()) {
      c->Brush->SetStyle(bsClear);
      c->Font->SetColor(enabled_ ? font_.Color() : clGrayText);
      const int off = sunk ? 1 : 0;
      c->TextOut((width_ - c->TextWidth(text_)) / 2 + off, (height_ - c->TextHeight(text_)) / 2 + off, text_);
    }
    return;
  }
  const int n = std::max(1, std::min(NumGlyphs, 4));
  const int gw = glyph_->Width() / n, gh = glyph_->Height();
  int index = 0;
  if (!enabled_ && n > 1) index = 1;
  else if (pressing_ && inside_ && n > 2) index = 2;
  else if (down_ && n > 3) index = 3;
  const int off = sunk ? 1 : 0;
  const int x0 = (width_ - gw) / 2 + off, y0 = (height_ - gh) / 2 + off;
  const COLORREF key = ColorToRGB(glyph_->TransparentColor());
  const QImage& img = glyph_->image();
  for (int y = 0; y < gh; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y)) + index * gw;
    for (int x = 0; x < gw; ++x) {
      const COLORREF px = RGB(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
      if (px == key) continue;
      TColor out = static_cast<TColor>(px);
      if (!enabled_ && n == 1) {
        // A disabled single glyph is drawn as its grey shape.
        const int grey = (GetRValue(px) * 77 + GetGValue(px) * 150 + GetBValue(px) * 29) >> 8;
        out = grey < 192 ? clGray : clBtnHighlight;
      }
      c->SetPixel(x0 + x, y0 + y, out);
    }
  }
}
