#pragma once
// Controls bound to values held elsewhere.
//
// Setting-bound: the bind functions copy a numbered setting's caption, range and value into a
// slider, check box or menu list and put its id into the control's Tag; the controls' own change
// handling writes the value back. An id the store does not know changes only the Tag.
//
// Brush-bound: s_brush_slider and s_brush_check_box show one parameter of the current brush,
// write changes through the brush (size, antialiasing) or the brush manager, and follow the brush
// manager's notices (id 999: every parameter may have changed), greying out while the parameter
// does not apply to the current brush.

#include "brush/library/brush_mgr.h"
#include "platform/hook.h"
#include "widgets/check_box.h"
#include "widgets/menu_list.h"
#include "widgets/slider.h"

void bind_slider_param(TQVSlider* slider, int id);
void bind_check_box_param(TQVCheckBox* box, int id);
// The items must be in the list before.
void bind_menu_list_param(TMenuList* list, int id);

namespace paint {

// Shows the brush size circle on the current canvas view while a size slider is dragged, and
// hides it with the final set of a release (dragging false): by default on the active canvas
// view (show_active_brush_size_circle).
extern hook<void(double size, bool dragging)> show_brush_size_circle;

class s_brush_slider : public s_slider {
 public:
  // Tells the slider the brush manager's notices.
  class c_brush_ctrl_ui : public c_brush_ui {
   public:
    explicit c_brush_ctrl_ui(s_brush_slider* c) : control(c) {}
    void on_cur_brush_changed(c_brush* new_brush, c_brush* old_brush) override;
    void on_brush_changed(c_brush* brush, int id) override;
    s_brush_slider* control;
  };

  explicit s_brush_slider(TComponent* owner);
  ~s_brush_slider() override;

  int param_id = 0;
  c_brush_ctrl_ui listener{this};

  // Takes the parameter's caption, range, display scale and colour; the value comes with the
  // next notice.
  void bind_param(int id);
  virtual void brush_changed(c_brush* brush);
  virtual void brush_param_changed(c_brush* brush, int id);
  void set_value(double v) override;
  void update_enabled();
};

class s_brush_check_box : public TQVCheckBox {
 public:
  class c_brush_ctrl_ui : public c_brush_ui {
   public:
    explicit c_brush_ctrl_ui(s_brush_check_box* c) : control(c) {}
    void on_cur_brush_changed(c_brush* new_brush, c_brush* old_brush) override;
    void on_brush_changed(c_brush* brush, int id) override;
    s_brush_check_box* control;
  };

  explicit s_brush_check_box(TComponent* owner);
  ~s_brush_check_box() override;

  int param_id = 0;
  c_brush_ctrl_ui listener{this};

  // Takes the caption and reads the state from the current brush.
  void bind_param(int id);
  virtual void brush_changed(c_brush* brush);
  virtual void brush_param_changed(c_brush* brush, int id);
  void Changed() override;
  void Draw() override;
  void update_enabled();
};

}  // namespace paint
