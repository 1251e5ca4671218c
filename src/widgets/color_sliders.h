#pragma once
// The colour panel's slider groups and colour boxes. Each control listens to the colour manager
// from its constructor to its destructor: user input goes to the manager, and the controls show
// what its notices say, for either slot (a notice for the inactive slot moves the sliders too).

#include "document/pic_listener.h"
#include "widgets/control_bases.h"
#include "widgets/slider.h"

// A slider over one colour byte: 0..255 shown as whole numbers.
class TRGBSlider : public TQVSlider {
 public:
  explicit TRGBSlider(TComponent* owner);
};

class TRGBControl : public sgui::TWinControl2 {
 public:
  explicit TRGBControl(TComponent* owner);
  ~TRGBControl() override;

  // The three values from a packed colour (red in the low byte), without notification.
  void ShowColor(uint32_t rgb);
  // The active colour with the changed slider's channel replaced goes to the colour manager.
  void SliderChanged(TObject* slider);
  void Resized() override;

  struct c_rgb_color_ui : paint::ColorListener {
    TRGBControl* owner = nullptr;
    void OnColorChanged(RgbHsv color, int slot) override;
  };

  TRGBSlider* red = nullptr;
  TRGBSlider* green = nullptr;
  TRGBSlider* blue = nullptr;
  c_rgb_color_ui listener;
};

class THSVSliders : public sgui::TWinControl2 {
 public:
  explicit THSVSliders(TComponent* owner);
  ~THSVSliders() override;

  void ShowHsv(const Hsv& hsv);
  void SliderChanged(TObject* slider);
  void Resized() override;

  struct c_hsv_color_ui : paint::ColorListener {
    THSVSliders* owner = nullptr;
    void OnColorChanged(RgbHsv color, int slot) override;
  };

  // Hue 0..359; saturation and value 0..255 shown as 0..100.
  TQVSlider* hue = nullptr;
  TQVSlider* saturation = nullptr;
  TQVSlider* value = nullptr;
  c_hsv_color_ui listener;
};

// The drawing and background colour boxes, overlapping, with the transparent-colour box below.
// The active slot's box is on top.
class TFBColorControl : public sgui::TWinControl2 {
 public:
  explicit TFBColorControl(TComponent* owner);
  ~TFBColorControl() override;

  class TColorControl : public sgui::TGraphicControl2 {
   public:
    TColorControl(TComponent* owner, int slot_index);
    int slot = 0;
    // Makes the slot active, then with the transparent mode on runs the transparent command.
    void LeftDown(int x, int y, WPARAM keys) override;
    void Draw() override;
  };

  class TTpColorControl : public sgui::TGraphicControl2 {
   public:
    explicit TTpColorControl(TComponent* owner);
    void LeftDown(int x, int y, WPARAM keys) override;
    void Draw() override;
  };

  struct c_fb_color_ui : paint::ColorListener {
    TFBColorControl* owner = nullptr;
    void OnColorChanged(RgbHsv color, int slot) override;
    void OnActiveChanged(RgbHsv color, int slot) override;
    void OnTransparentChanged() override;
  };

  // A square of n: boxes of n / 2 + 2 at the corners, the transparent box of n / 2 - 4 bottom left.
  void SetSize(int n);
  void Draw() override;

  TColorControl* boxes[2] = {nullptr, nullptr};
  TTpColorControl* transparent_box = nullptr;
  c_fb_color_ui listener;

 private:
  // Parents the boxes so that the active slot's is drawn last.
  void stack_boxes();
};
