#pragma once
// The brush parameter panel: every setting of the current brush (type, blend mode, tip, size,
// opacity, spacing, texture, colour mixing, rotation, pressure, the switches, lattice and border)
// in one column of controls grouped under five foldable separators. The column is stacked from
// the top; the panel's parent takes the stacked height (unless it is a folded tool window).
//
// Every change goes straight into the current brush of the brush manager; the panel listens to
// the manager and shows any change of the brush, wherever it comes from. The brush manager must
// outlive the panel.
//
// Fold states are kept under "<key>.n<fold number>" ("n<fold number>" with an empty key):
// texture 30102, mix 30103, pressure 30104, rotation 30105, lattice 30106.

#include <memory>
#include <vector>

#include "brush/library/brush_mgr.h"
#include "panels/ui_object.h"

class TControl;
class TLabel;
class TMenuList;
class TPanel;
class TQVCheckBox;
class TQVSeparator;
class TQVSlider;
class TQVSlider2;
class TWinControl;

namespace paint {
class c_config_file;
class TBrushSlider;
}  // namespace paint

class TBrushCtrl1ObjectBase : public TQVUIObject {
 public:
  TBrushCtrl1ObjectBase();
  ~TBrushCtrl1ObjectBase() override;

  TPanel* main_panel = nullptr;
  TQVSlider2* size_slider = nullptr;
  TQVSlider* opacity_slider = nullptr;
  TQVSlider2* spacing_slider = nullptr;
  TMenuList* blend_list = nullptr;
  TMenuList* prs_list = nullptr;
  TQVSlider* texture_slider = nullptr;
  TMenuList* tip_list = nullptr;
  TMenuList* texture_list = nullptr;
  TQVSlider* mix_slider = nullptr;
  TQVSlider2* supplement_slider = nullptr;
  TLabel* image_label = nullptr;
  TLabel* prs_label = nullptr;
  TMenuList* mix_mode_list = nullptr;
  TQVSlider* supplement_s_slider = nullptr;
  TQVSlider* correct_slider = nullptr;
  TQVSlider* mix_blur_slider = nullptr;
  TLabel* blend_label = nullptr;
  TLabel* texture_image_label = nullptr;
  TLabel* mix_label = nullptr;
  TQVSeparator* texture_separator = nullptr;
  TQVSeparator* mix_separator = nullptr;
  TQVSeparator* prs_separator = nullptr;
  TQVSlider* mix_s_slider = nullptr;
  TQVSlider* blur_slider = nullptr;
  TLabel* texture_effect_label = nullptr;
  TMenuList* texture_effect_list = nullptr;
  TLabel* type_label = nullptr;
  TMenuList* type_list = nullptr;
  TQVSlider2* jitter_slider = nullptr;
  TMenuList* rot_mode_list = nullptr;
  TLabel* rot_label = nullptr;
  TQVSeparator* rot_separator = nullptr;
  TQVSlider* rand_min_size_slider = nullptr;
  TQVSlider* rand_rot_slider = nullptr;
  TQVSlider* min_size_slider = nullptr;
  TQVSlider* min_opacity_slider = nullptr;
  TQVSlider* rot_slider = nullptr;
  TMenuList* texture_folder_list = nullptr;
  TQVSlider* rot_point_slider = nullptr;
  TMenuList* tip_folder_list = nullptr;
  TQVCheckBox* aa_box = nullptr;
  TQVCheckBox* curve_interp_box = nullptr;
  TQVCheckBox* spray_box = nullptr;
  TQVCheckBox* invert_box = nullptr;
  TQVCheckBox* circle_box = nullptr;
  TQVCheckBox* correct_box = nullptr;
};

class TBrushCtrl1Object : public TBrushCtrl1ObjectBase {
 public:
  class c_brush_ctrl_ui : public paint::c_brush_ui {
   public:
    explicit c_brush_ctrl_ui(TBrushCtrl1Object* p) : panel(p) {}
    void on_cur_brush_changed(paint::c_brush* new_brush, paint::c_brush* old_brush) override;
    void on_brush_changed(paint::c_brush* brush, int id) override;
    TBrushCtrl1Object* panel;
  };

  // A slider of the panel and the parameter it edits.
  struct bound_slider {
    TQVSlider* slider;
    int id;
  };

  // The key is the owning tool window's ("" for the predefined brush window).
  explicit TBrushCtrl1Object(const AnsiString& key);
  ~TBrushCtrl1Object() override;

  c_brush_ctrl_ui listener{this};
  AnsiString key;
  std::vector<bound_slider> sliders;  // not owning
  TQVSlider* lattice_slider = nullptr;
  TQVSlider* lattice_snap_slider = nullptr;
  TQVSlider* border_size_slider = nullptr;
  TQVSlider* border_slider = nullptr;
  TQVSlider* mix_a1_slider = nullptr;
  TQVSlider* mix_a2_slider = nullptr;
  TQVSlider* erase_slider = nullptr;
  TQVSlider* mix_layer_slider = nullptr;
  TQVSlider* jitter_h_slider = nullptr;
  TQVSlider* jitter_s_slider = nullptr;
  TQVSlider* jitter_v_slider = nullptr;
  paint::TBrushSlider* ps_opacity_slider = nullptr;
  TQVSeparator* lattice_separator = nullptr;

  // Shows the brush's value of the parameter (all of them for 999); nothing without a brush.
  void UpdateFromBrush(paint::c_brush* brush, int id);
  // Stacks the visible controls from y = 2 (moving them unless no_move) and gives the parent the
  // stacked height.
  void Arrange(bool no_move);
  void SaveFoldStates(paint::c_config_file* file);
  // Reads the five fold states (open where a key is missing), then arranges.
  void LoadFoldStates(paint::c_config_file* file);
  // The owning window passes on "texture_folder_changed"; the panel has nothing to do.
  void OnTextureFolderChanged(const AnsiString& folder);

  virtual void PlaceRow(TControl* control);
  virtual void PlaceLabeledList(TMenuList* list, TLabel* label);
  virtual void PlaceListPair(TMenuList* list, TMenuList* folder_list);
  virtual void PlaceCheckBox(TQVCheckBox* box);
  virtual bool PlaceSeparator(TQVSeparator* separator);

  // The key of a group's fold state.
  AnsiString fold_key(int fold_number) const;
  // The stacked height of the last arrangement.
  int stacked_height = 0;

 private:
  void bind(TQVSlider* slider, const char* en, const char* ja, int id, double lo, double hi, double display, int steps);
  void fill_textures(bool broadcast_change);
  void fill_tips(bool broadcast_change);
  void place(TControl* c, int left, int top, int width, int height);
  void set_shown(TControl* c, bool shown);

  int y_ = 0;
  int w_ = 0;
  bool no_move_ = false;
  bool arranging_ = false;
  // The controls of the group being placed are shown while it is open.
  bool group_open_ = true;
};

// Builds the brush parameter panel into the parent (its main panel fills the parent's client
// area, and the parent's client height follows the column). In a scroll pane, the main panel is
// the pane's content, as tall as the column, scrolled where the pane is lower; the pane's parent
// takes the column's height when it is a tool window. The caller deletes the panel before the
// parent.
std::unique_ptr<TBrushCtrl1Object> create_brush_ctrl1(TWinControl* parent, const AnsiString& key);
