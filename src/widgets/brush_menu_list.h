#pragma once
// Menu lists bound to one parameter of the current brush. Each list shows the current brush's
// value, writes a pick into the brush through the brush manager and follows every notice of the
// manager (999: every parameter may have changed); it is enabled while the parameter applies to
// the current brush. Lists go by the item's value, except the blend-mode and pressure-mode lists,
// which go by caption. The rotation list re-reads on every notice, whatever parameter it names.
// Without a current brush nothing is read or written.

#include "brush/library/brush_mgr.h"
#include "widgets/menu_list.h"

namespace paint {

class s_brush_menu_list : public TMenuList {
 public:
  class c_brush_ctrl_ui : public c_brush_ui {
   public:
    explicit c_brush_ctrl_ui(s_brush_menu_list* l) : list(l) {}
    void on_cur_brush_changed(c_brush* new_brush, c_brush* old_brush) override;
    void on_brush_changed(c_brush* brush, int id) override;
    s_brush_menu_list* list;
  };

  explicit s_brush_menu_list(TComponent* owner);
  ~s_brush_menu_list() override;

  short param_id = 0;
  c_brush_ctrl_ui listener{this};

  virtual void brush_changed(c_brush* new_brush, c_brush* old_brush);
  virtual void brush_param_changed(c_brush* brush, int id);
  void Selected() override;
  void update_enabled();
};

class s_brush_blend_mode_list : public s_brush_menu_list {
 public:
  explicit s_brush_blend_mode_list(TComponent* owner);
  void brush_param_changed(c_brush* brush, int id) override;
  void Selected() override;
};

class s_brush_type_list : public s_brush_menu_list {
 public:
  explicit s_brush_type_list(TComponent* owner);
};

class s_brush_prs_mode_list : public s_brush_menu_list {
 public:
  explicit s_brush_prs_mode_list(TComponent* owner);
  void brush_param_changed(c_brush* brush, int id) override;
  void Selected() override;
};

class s_brush_mix_mode_list : public s_brush_menu_list {
 public:
  explicit s_brush_mix_mode_list(TComponent* owner);
};

class s_brush_rot_mode_list : public s_brush_menu_list {
 public:
  explicit s_brush_rot_mode_list(TComponent* owner);
  void brush_param_changed(c_brush* brush, int id) override;
};

}  // namespace paint
