#pragma once
// The two slider families of the widget set, both windowless.
//
// TQVSlider: caption left, value text right, a thin track with a knob below. It maps the value
// range onto the track between x 5 and w - 5, shows the value in a display scale (display max for
// max, cut to 1 / display factor), writes its bound setting (Tag) and notifies on change.
// TQVSlider2 follows an exponential scale through a table of 8 entries per track pixel, rebuilt
// on every resize; without a table it answers the current value and the track's left end.
//
// paint::s_slider is the flat fill-bar slider of the brush panels; subclasses act in set_value.
//
// Both take typed values: a left press, a right click or a key makes the slider the key-input
// target of the key routing; digits and a point build a number in display units, Enter commits
// it, Esc drops it, and a left release commits while typing. Only a text that is a number as a
// whole (not "" or ".", at most one point) is previewed or committed.

#include "platform/ansi_string.h"
#include "widgets/control_bases.h"

class TQVSlider : public sgui::TGraphicControl2 {
 public:
  explicit TQVSlider(TComponent* owner);
  ~TQVSlider() override;

  double value = 0;
  double min = 0;
  double max = 0;
  // > 0: the value is cut to a multiple of 1 / steps.
  int steps = 0;
  AnsiString unit_suffix;
  double display_max = 100.0;
  double display_factor = 10.0;
  bool dragging = false;
  int drag_anchor_x = 0;
  bool fine = false;
  AnsiString caption;
  TNotifyEvent on_change;
  // 0 idle, 1 dragging, 2 typing.
  unsigned char mode = 0;
  AnsiString typed_text;
  double typed_value = 0;

  virtual double ValueAtX(double x);
  virtual double XOfValue(double v);
  // Writes the bound setting, then on change, then AfterChange.
  virtual void Changed();
  virtual void AfterChange();

  void SetRange(double lo, double hi);
  // Whole numbers shown as they are: steps 1, display max = max.
  void SetIntRange(int lo, int hi);
  // Clamped and cut to the steps; no notification.
  void SetValue(double v);
  double GetValue() const { return value; }
  void KeyInput(int key);
  // The number shown for value q: in the display scale, cut to 1 / display factor, with the unit.
  AnsiString ValueText(double q) const;

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void RightDown(int x, int y, WPARAM keys) override;
  void Draw() override;

 private:
  void value_step(double x);
  void begin_typing();
  void commit();
  double clamp(double v) const;
};

class TQVSlider2 : public TQVSlider {
 public:
  explicit TQVSlider2(TComponent* owner);
  ~TQVSlider2() override;

  double scale_base = 1.04;
  double table_min = 0;
  double table_max = 10.0;
  double* table = nullptr;  // owned
  int table_count = 0;

  double ValueAtX(double x) override;
  double XOfValue(double v) override;
  // Rebuilds the table for the new width; throws paint::qv_bad_alloc, keeping no table, when it
  // cannot be had.
  void Resized() override;
};

namespace paint {

class s_slider : public sgui::TGraphicControl2 {
 public:
  explicit s_slider(TComponent* owner);
  ~s_slider() override;

  AnsiString caption;
  double value = 100.1;
  double min = 1.0;
  double max = 200.0;
  double display_max = 200.0;
  int drag_anchor_x = 0;
  bool fine = false;
  // The value text with one decimal (cut, not rounded), or whole numbers.
  bool one_decimal = true;
  bool dragging = false;
  COLORREF bar_color = 0xFFB4B4;
  unsigned char mode = 0;
  AnsiString typed_text;
  double typed_value = 0;

  virtual void set_value_at(double x);
  // Clamps, stores and invalidates.
  virtual void set_value(double v);
  void key_down(int key);

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void RightDown(int x, int y, WPARAM keys) override;
  void Draw() override;

 private:
  void drag_to(int x);
  void begin_typing();
  void commit();
};

// The value text of the fill-bar slider for a shown number x.
AnsiString s_slider_text(double x, bool one_decimal);

}  // namespace paint
