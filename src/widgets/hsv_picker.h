#pragma once
// The colour panel's HSV pickers. Two styles, switched at run time (setting 30306): the ring
// picker v_hsv_ctrl2 (a hue ring around a saturation/value triangle) and the older picker
// hsv_old::THSVControl (a saturation/value square above a hue bar). THSVControl hosts whichever
// the style asks for and stands in the colour manager's host list while it lives, so that a
// style toggle reaches every host. Every picker draws the manager's active colour and listens to
// its notices from its constructor to its destructor.

#include <memory>

#include "document/pic_listener.h"
#include "foundation/color_helpers.h"
#include "foundation/dib.h"
#include "widgets/control_bases.h"

class THSVControlBase : public sgui::TWinControl2 {
 public:
  explicit THSVControlBase(TComponent* owner) : sgui::TWinControl2(owner) {}
  virtual void SetSide(int side) { (void)side; }
};

// The older picker's hue bar: one column (or row) per hue step; a press or drag picks the hue,
// into the inactive slot while exactly Alt is held.
class THCtrl : public sgui::TGraphicControl2 {
 public:
  explicit THCtrl(TComponent* owner);
  ~THCtrl() override;

  virtual void ColorChanged();
  void SetSide(int n);
  void Pick(double x, double y);

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void Draw() override;

  struct c_h_color_ui : paint::ColorListener {
    THCtrl* owner = nullptr;
    void OnColorChanged(RgbHsv, int) override { owner->ColorChanged(); }
  };

  std::unique_ptr<c_dib24> image;
  c_h_color_ui listener;
  double scale = 1.0;
  double press_x = 0;
  double press_y = 0;
  bool vertical = false;
};

// The older picker's square: saturation across, value down (black at the top, or at the bottom
// with setting 30480). The image is rebuilt when the side, the active hue or the setting changes.
class TSVCtrl : public sgui::TGraphicControl2 {
 public:
  explicit TSVCtrl(TComponent* owner);
  ~TSVCtrl() override;

  virtual void ColorChanged();
  void SetSide(int n);
  void Rebuild();
  void Pick(double x, double y);

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void Draw() override;

  struct c_sv_color_ui : paint::ColorListener {
    TSVCtrl* owner = nullptr;
    void OnColorChanged(RgbHsv, int) override { owner->ColorChanged(); }
  };

  std::unique_ptr<c_dib24> image;
  c_sv_color_ui listener;
  Hsv cached{-1, 255, 255};
  double press_x = 0;
  double press_y = 0;
  double scale = 1.0;
  bool cached_inverted = false;
};

namespace hsv_old {

class THSVControl : public THSVControlBase {
 public:
  explicit THSVControl(TComponent* owner);
  // Square n x n at (5, 5), bar n x 10 below it; own size (n + 10, n + 20).
  void SetSide(int n) override;
  void Draw() override;

  TSVCtrl* square = nullptr;
  THCtrl* bar = nullptr;
};

}  // namespace hsv_old

// The ring picker. R is half the ring image's width and r = R x inner ratio; the triangle's
// corners lie on the circle r: white upper left, black lower left, the full hue on the right. A
// press in the ring picks the hue, one inside r the saturation and value (clamped onto the
// triangle); a drag keeps the part its press chose. The ring image is built at the first draw
// after a resize; the triangle map once per size; the triangle's colours after every colour notice.
class v_hsv_ctrl2 : public THSVControlBase {
 public:
  explicit v_hsv_ctrl2(TComponent* owner);
  ~v_hsv_ctrl2() override;

  void SetSide(int n) override;
  virtual void ColorChanged();
  virtual void CreateRing();

  int HueAt(int x, int y) const;
  TPoint HuePoint(int hue) const;
  void BuildTriangleMap();
  void PaintTriangle();
  // Saturation and value under a pointer, clamped onto the triangle.
  void SvAt(int x, int y, int* saturation, int* value) const;
  // The map pixel closest to (saturation, value); false when the triangle has no pixel.
  bool SvPoint(int saturation, int value, TPoint* at) const;

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void Draw() override;
  void Resized() override;

  struct hsv_color_ui : paint::ColorListener {
    v_hsv_ctrl2* owner = nullptr;
    void OnColorChanged(RgbHsv, int) override { owner->ColorChanged(); }
  };

  bool triangle_dirty = true;
  std::unique_ptr<c_dib24> ring;
  std::unique_ptr<c_dib24> triangle_map;
  double inner_ratio = 0.75;
  int drag_part = 0;  // 0 none, 1 ring, 2 triangle
  hsv_color_ui listener;

 private:
  struct geometry {
    double R, r, ax, ay, by, cx, k, height, width;
  };
  geometry shape() const;
  // The formula of the map: saturation and value fractions of a pixel.
  static void fractions(const geometry& g, double x, double y, double* fs, double* fv);
  void pick_hue(int x, int y);
  void pick_sv(int x, int y);
};

// Hosts the picker of the current style; margin 5 around the ring picker, 0 around the older.
class THSVControl : public sgui::TWinControl2 {
 public:
  explicit THSVControl(TComponent* owner);
  ~THSVControl() override;

  void ChangeStyle(int style);
  void SetLayoutWidth(int width) override;
  void Resized() override;

  THSVControlBase* picker = nullptr;
  int margin = 5;
  int remembered_width = 0;
  int remembered_height = 0;
  int style = 1;
};

// Command: the other picker style, in every host.
void toggle_hsv_picker_style();
