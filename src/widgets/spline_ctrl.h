#pragma once
// The curve editor: one of several tone curves, each either a smooth spline through control
// points that the user adds, drags and removes, or a free-hand table the user draws.
//
// The plot is the client area minus the margins. Pointer input needs a plot of at least one
// pixel on both axes (and, drawing free hand, at least two output levels): the pixel-to-curve
// mappings divide by those sizes, so a smaller control or a one-level curve ignores presses and
// drags. The control owns its curves; `curve` points at one of them (the first at creation).

#include <memory>
#include <vector>

#include "foundation/ptrvector.h"
#include "foundation/spline.h"
#include "platform/ansi_string.h"
#include "platform/gui/component.h"
#include "widgets/control_bases.h"

// A curve from input 0..1 to output 0..1: the spline, or (free hand) a table of `count` levels
// in [0, range - 1].
class c_tone_curve {
 public:
  c_tone_curve();
  virtual ~c_tone_curve();
  c_tone_curve(const c_tone_curve&) = delete;
  c_tone_curve& operator=(const c_tone_curve&) = delete;

  // The table becomes the identity of `count` entries; range -1 means range = count.
  void set_size(int count, int range = -1);

  int range = 256;
  int count = 256;
  std::vector<int> table;
  bool free_hand = false;
  std::unique_ptr<c_spline> spline;
};

class TSplineCtrl : public sgui::TGraphicControl2 {
 public:
  explicit TSplineCtrl(TComponent* owner);
  ~TSplineCtrl() override;

  // Appends a default curve; the current curve stays.
  void AddCurve();
  // An index outside the list changes nothing.
  void SelectCurve(int index);
  // Replaces the current curve's spline by the one the text describes ("" is the straight line);
  // a malformed text raises EConvertError and leaves the curve as it was.
  void SetCurveText(const AnsiString& text);

  virtual void PickPoint(int x, int y);
  virtual void DragPoint(int x, int y);
  virtual void Changed();

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void RightDown(int x, int y, WPARAM keys) override;
  void Draw() override;
  void Resized() override;

  // Curve coordinates of a pixel (0 on an axis whose plot is empty).
  double curve_x(int px) const;
  double curve_y(int py) const;
  // The pixel row of a curve value and column of a curve x.
  int row_of(double y) const;
  int column_of(double x) const;
  // Free-hand mapping of a pixel to a table index and a level, and of a level to its row.
  int index_of(int px) const;
  int level_of(int py) const;
  int level_row(int level) const;

  c_tone_curve* curve = nullptr;
  ptrvector<c_tone_curve> curves;
  AnsiString title;
  int plot_width = 0;
  int plot_height = 0;
  int left_margin = 10;
  int top_margin = 10;
  int right_margin = 10;
  int bottom_margin = 10;
  int last_x = 0;
  int last_y = 0;
  bool drawing = false;
  int picked_point = -1;
  double tolerance = 0.02;
  TNotifyEvent on_change;

 private:
  bool accepts_pointer() const;
  void draw_free_hand(int x, int y);
};
