#pragma once
// The controls bound to one parameter of the current brush, and the factory that makes the right
// one for a parameter id: sliders (TBrushSlider, the exponential TBrushSlider2), the pressure-curve
// editor (TBrushSplineCtrl), check boxes and lists, the texture-effect list, and the tip and
// texture pickers (a folder list beside a file list).
//
// Every control writes the user's change into the brush manager's current brush and listens to the
// manager, so that it shows the current brush's value whenever the brush or one of its parameters
// changes (999: all of them). The listener is registered when the control is made and removed
// when it goes; the brush manager must outlive every control. Without a current brush nothing is
// read or written.

#include "brush/library/brush_mgr.h"
#include "widgets/brush_menu_list.h"
#include "widgets/slider.h"
#include "widgets/spline_ctrl.h"

class TControl;

namespace paint {

class TBrushSlider : public TQVSlider {
 public:
  class c_brush_ctrl_ui : public c_brush_ui {
   public:
    explicit c_brush_ctrl_ui(TBrushSlider* c) : control(c) {}
    void on_cur_brush_changed(c_brush* new_brush, c_brush* old_brush) override;
    void on_brush_changed(c_brush* brush, int id) override;
    TBrushSlider* control;
  };

  explicit TBrushSlider(TComponent* owner);
  ~TBrushSlider() override;

  short param_id = 0;
  c_brush_ctrl_ui listener{this};

  // Writes the value into the current brush (brush_slider_apply).
  void AfterChange() override;
};

// Shows the value only: never greyed out.
class TBrushSlider2 : public TQVSlider2 {
 public:
  class c_brush_ctrl_ui : public c_brush_ui {
   public:
    explicit c_brush_ctrl_ui(TBrushSlider2* c) : control(c) {}
    void on_cur_brush_changed(c_brush* new_brush, c_brush* old_brush) override;
    void on_brush_changed(c_brush* brush, int id) override;
    TBrushSlider2* control;
  };

  explicit TBrushSlider2(TComponent* owner);
  ~TBrushSlider2() override;

  short param_id = 0;
  c_brush_ctrl_ui listener{this};

  void AfterChange() override;
};

// One pressure curve of the brush (201-205) as its text. A right press resets it to the identity
// and stores that at once; the identity is stored as the empty text.
class TBrushSplineCtrl : public TSplineCtrl {
 public:
  class c_brush_ctrl_ui : public c_brush_ui {
   public:
    explicit c_brush_ctrl_ui(TBrushSplineCtrl* c) : control(c) {}
    void on_cur_brush_changed(c_brush* new_brush, c_brush* old_brush) override;
    void on_brush_changed(c_brush* brush, int id) override;
    TBrushSplineCtrl* control;
  };

  explicit TBrushSplineCtrl(TComponent* owner);
  ~TBrushSplineCtrl() override;

  c_brush_ctrl_ui listener{this};
  short param_id = 0;
  AnsiString last_text;

  // Stores the edited curve into the current brush.
  void Changed() override;
};

// Parameter 21: brush opacity (0), layer opacity (1), foreground and background colour (2).
class TBrushTextureEffectList : public s_brush_menu_list {
 public:
  explicit TBrushTextureEffectList(TComponent* owner);
};

class TBrushBitmapFile;
class TTextureBitmapFile;

// "all" and the manager's tip folders. A pick becomes the application's tip folder, is broadcast
// as "bitmap_folder_changed" and refills the file list.
class TBrushBitmapDir : public s_brush_menu_list {
 public:
  explicit TBrushBitmapDir(TComponent* owner);
  TBrushBitmapFile* file_list = nullptr;
  void brush_param_changed(c_brush* brush, int id) override;
  void Selected() override;
};

// The tips of the folder shown beside (value: index in the manager's tip list).
class TBrushBitmapFile : public s_brush_menu_list {
 public:
  explicit TBrushBitmapFile(TComponent* owner);
  TBrushBitmapDir* dir_list = nullptr;
  void brush_param_changed(c_brush* brush, int id) override;
  void Selected() override;
};

class TTextureBitmapDir : public s_brush_menu_list {
 public:
  explicit TTextureBitmapDir(TComponent* owner);
  TTextureBitmapFile* file_list = nullptr;
  void brush_param_changed(c_brush* brush, int id) override;
  void Selected() override;
};

// "none" (-1), then the textures of the folder shown beside (value: index in the manager's list).
class TTextureBitmapFile : public s_brush_menu_list {
 public:
  explicit TTextureBitmapFile(TComponent* owner);
  TTextureBitmapDir* dir_list = nullptr;
  void brush_param_changed(c_brush* brush, int id) override;
  void Selected() override;
};

// A folder list beside a file list, 20 high: for width W, a = (W - 4) x 4 / 10, the folder list at
// (2, 1, a - 4, 18) and the file list at (a + 2, 1, W - a - 6, 18).
class TBrushBitmapSelect : public sgui::TWinControl2 {
 public:
  explicit TBrushBitmapSelect(TComponent* owner);
  TBrushBitmapDir* dir_list;
  TBrushBitmapFile* file_list;
  void SetLayoutWidth(int width) override;
};

class TTextureBitmapSelect : public sgui::TWinControl2 {
 public:
  explicit TTextureBitmapSelect(TComponent* owner);
  TTextureBitmapDir* dir_list;
  TTextureBitmapFile* file_list;
  void SetLayoutWidth(int width) override;
};

// The control for a parameter id, unparented: sliders for the slider ids, the lists of 8, 10, 15,
// 21, 22 and 25, check boxes for 11, 12, 23, 30, 33 and 34, a curve editor for any other id.
TControl* new_brush_param_ctrl(int id);
TBrushSlider* new_brush_slider(int id);
TBrushSlider2* new_brush_slider2(int id);
TControl* new_brush_check_box(int id);
TBrushSplineCtrl* new_brush_curve_ctrl(int id);

// Caption, range, display maximum and steps of the parameter's slider, then (except for the size)
// the binding; an id without a slider entry changes nothing.
void brush_slider_setup(TQVSlider* slider, int id);
// Caption, range, the parameter id and the current brush's value.
void brush_slider_bind(TQVSlider* slider, const AnsiString& caption, double lo, double hi, int id);
// A user's value for the parameter: the size through the brush (showing the size circle while
// dragging), any other id through the brush manager.
void brush_slider_apply(int id, double value, bool dragging);
void brush_slider_refresh(TQVSlider* slider, int id);
// Enabled exactly while the parameter applies to the current brush; repaints only on a change.
void brush_ctrl_refresh_enabled(TControl* control, int id);
void brush_curve_refresh(TBrushSplineCtrl* ctrl);
// The file list: the tip sources of the folder list's folder (every one for "all").
void brush_bitmap_files_fill(TBrushBitmapFile* files);

}  // namespace paint
