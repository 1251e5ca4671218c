#pragma once
// The platform library's speed button: a windowless button with a glyph. Buttons of one
// GroupIndex (not 0) in one parent act as a radio group: pressing one puts it down and the
// others up. SetDown changes the state (and the group's) without running any handler.

#include <memory>

#include "platform/gui/draw/bitmap.h"
#include "platform/gui/controls.h"

class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* owner);
  ~TSpeedButton() override;

  // The glyph: NumGlyphs images side by side (up, disabled, clicked, down); the pixels of the
  // bitmap's bottom-left colour are left out.
  TBitmap* Glyph() { return glyph_.get(); }
  void SetGlyph(const TBitmap* b);
  int NumGlyphs = 1;
  int GroupIndex = 0;
  bool AllowAllUp = false;
  bool Flat = false;
  bool Down() const { return down_; }
  void SetDown(bool v);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override;
  void MouseMove(TShiftState s, int x, int y) override;
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override;
  void WndProc(TMessage& msg) override;

 private:
  std::unique_ptr<TBitmap> glyph_;
  bool down_ = false;
  bool pressing_ = false;
  bool inside_ = false;
  bool hot_ = false;
};
