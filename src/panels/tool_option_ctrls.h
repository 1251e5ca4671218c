#pragma once
// The option controls of the panel columns: one control per tool family, built from widgets bound
// to the tool's settings and sub-modes.
//
// Protocol: every bound widget sits in the application's idle list from construction to
// destruction and reads its value back on every idle pass, so each place that shows a setting
// agrees with the others; a slider or check box held under the left button is left alone until
// the release. Writing back goes through the widgets' own change handling (the Tag holds the
// setting id), through TMenuList::Selected for the lists and through the tool data's sub-mode
// setters for the mode buttons. The option controls lay their children out from their own width
// in Resized; they own nothing but their children, which the platform frees with them.

#include "foundation/config.h"
#include "widgets/buttons.h"
#include "widgets/check_box.h"
#include "widgets/menu_list.h"
#include "widgets/slider.h"

namespace paint {

class TParamSlider : public TQVSlider {
 public:
  explicit TParamSlider(TComponent* owner);
  ~TParamSlider() override;

  c_d_param* d_param = nullptr;
  c_i_param* i_param = nullptr;
  // Stays 0: the setting is looked up again on every pass.
  unsigned char lookup_done = 0;

  void IdleUpdate() override;
};

// The same behaviour on the exponential scale (the size sliders).
class TParamSlider2 : public TQVSlider2 {
 public:
  explicit TParamSlider2(TComponent* owner);
  ~TParamSlider2() override;

  c_d_param* d_param = nullptr;
  c_i_param* i_param = nullptr;
  unsigned char lookup_done = 0;

  void IdleUpdate() override;
};

class TParamCheckBox : public TQVCheckBox {
 public:
  explicit TParamCheckBox(TComponent* owner);
  ~TParamCheckBox() override;

  c_b_param* b_param = nullptr;

  void IdleUpdate() override;
};

// A menu list in the idle list; the subclasses say what it follows and where a pick goes.
class TParamMenuList : public TMenuList {
 public:
  explicit TParamMenuList(TComponent* owner);
  ~TParamMenuList() override;
};

// The two pattern items ("なし", "ﾌﾞﾗｼﾃｸｽﾁｬ", both value 0), told apart by their text, following a
// text setting of the main settings file ("n<id>").
class c_pattern_list : public TParamMenuList {
 public:
  c_pattern_list(TComponent* owner, int setting_id);

  const int setting_id;
  // Found once, then kept: an Item lives as long as its file.
  c_config_file::Item* setting = nullptr;

  void IdleUpdate() override;
  void Selected() override;
};

class TLassoPatternList : public c_pattern_list {
 public:
  explicit TLassoPatternList(TComponent* owner) : c_pattern_list(owner, 10304) {}
};
class TShapePatternList : public c_pattern_list {
 public:
  explicit TShapePatternList(TComponent* owner) : c_pattern_list(owner, 10604) {}
};
class TBucketPatternList : public c_pattern_list {
 public:
  explicit TBucketPatternList(TComponent* owner) : c_pattern_list(owner, 10209) {}
};
class TMagicWandPatternList : public c_pattern_list {
 public:
  explicit TMagicWandPatternList(TComponent* owner) : c_pattern_list(owner, 10108) {}
};

// A list following a numbered int setting: a pick stores the item's value into it.
class c_setting_list : public TParamMenuList {
 public:
  c_setting_list(TComponent* owner, int setting_id);

  const int setting_id;

  void IdleUpdate() override;
  void Selected() override;
};

// "レイヤー" = 0, "チャンネル" = 1; starts at -1 and selects the setting's value at creation.
class TMagicWandTargetList : public c_setting_list {
 public:
  explicit TMagicWandTargetList(TComponent* owner);
};
class TBucketTargetList : public c_setting_list {
 public:
  explicit TBucketTargetList(TComponent* owner);
};
// "通常" = 1, "乗算" = 2, "スクリーン" = 3 (setting 10704).
class TGradBlendModeList : public c_setting_list {
 public:
  explicit TGradBlendModeList(TComponent* owner);
};
// "描画色から背景色" = 1, "描画色から透明" = 2 (setting 10703).
class TGradColorList : public c_setting_list {
 public:
  explicit TGradColorList(TComponent* owner);
};

// The eyedropper's source: 1 all layers, 2 the active layer, 4 the screen.
class TSpuitTargetList : public TParamMenuList {
 public:
  explicit TSpuitTargetList(TComponent* owner);

  void IdleUpdate() override;
  void Selected() override;
};

// A mode button: latched while its tool's sub-mode is its value; a click sets that sub-mode
// through the tool data.
class TQVToolModeButton : public TQVSpeedButton {
 public:
  TQVToolModeButton(TComponent* owner, unsigned char value);

  unsigned char value;

  virtual int current_mode() const = 0;
  virtual void set_mode() = 0;

  void IdleUpdate() override;
  void Click() override;
};

class TBrushModeButton : public TQVToolModeButton {
 public:
  using TQVToolModeButton::TQVToolModeButton;
  int current_mode() const override;
  void set_mode() override;
};
class TLassoModeButton : public TQVToolModeButton {
 public:
  using TQVToolModeButton::TQVToolModeButton;
  int current_mode() const override;
  void set_mode() override;
};
class TShapeModeButton : public TQVToolModeButton {
 public:
  using TQVToolModeButton::TQVToolModeButton;
  int current_mode() const override;
  void set_mode() override;
};
class TGradModeButton : public TQVToolModeButton {
 public:
  using TQVToolModeButton::TQVToolModeButton;
  int current_mode() const override;
  void set_mode() override;
};

class TToolOptionCtrl : public sgui::TWinControl2 {
 public:
  explicit TToolOptionCtrl(TComponent* owner);

  int mode_button_size = 22;

  TParamSlider* AddSlider(int id);
  TParamSlider2* AddSlider2(int id);
  TParamCheckBox* AddCheck(int id);

  void Draw() override;

 protected:
  // Places a child only when its bounds change.
  static void place(TControl* c, int left, int top, int width, int height);
  // Mode buttons side by side from left 2 at the given top.
  template <typename B>
  void place_buttons(B* const* buttons, int count, int top) {
    const int s = mode_button_size;
    for (int i = 0; i < count; ++i) place(buttons[i], 2 + i * s, top, s, s);
  }
  template <typename B>
  B* add_mode_button(const char* icon, unsigned char value) {
    auto* b = new B(this, value);
    b->SetParent(this);
    b->LoadIcon(icon);
    return b;
  }
};

// Tools 2, 3, 5 and 6 (each tool id gets a control of its own).
class TBrushOptionCtrl : public TToolOptionCtrl {
 public:
  explicit TBrushOptionCtrl(TComponent* owner);

  TBrushModeButton* buttons[6] = {};  // freehand, line, ellipse, rectangle, polyline, curve
  TParamSlider* pressure = nullptr;   // 10501
  TParamSlider* rot_symmetry = nullptr;  // 10503
  TParamCheckBox* symmetry = nullptr;    // 10502

  void Resized() override;
};

// The magic wand's and the bucket's shared rows; ids differ by tool.
class c_fill_option_ctrl : public TToolOptionCtrl {
 public:
  explicit c_fill_option_ctrl(TComponent* owner) : TToolOptionCtrl(owner) {}

  TParamCheckBox* all_layers = nullptr;
  TParamMenuList* target = nullptr;
  TParamCheckBox* aa = nullptr;
  TParamCheckBox* contiguous = nullptr;
  TParamSlider* tolerance = nullptr;
  TParamSlider* expand = nullptr;
  TParamCheckBox* use_size = nullptr;
  TParamSlider2* size = nullptr;
  c_pattern_list* pattern = nullptr;

 protected:
  void build(int all_layers_id, TParamMenuList* target_list, int aa_id, int contiguous_id, int tolerance_id,
             int expand_id, int use_size_id, int size_id);
  void place_shared_rows();
};

class TMagicWandOptionCtrl : public c_fill_option_ctrl {
 public:
  explicit TMagicWandOptionCtrl(TComponent* owner);

  TParamCheckBox* use_selection = nullptr;  // 10111
  TParamCheckBox* close_gaps = nullptr;     // 10109
  TParamSlider* gap_size = nullptr;         // 10110

  void Resized() override;
};

class TBucketOptionCtrl : public c_fill_option_ctrl {
 public:
  explicit TBucketOptionCtrl(TComponent* owner);

  TParamSlider* opacity = nullptr;  // 10205

  void Resized() override;
};

class TLassoOptionCtrl : public TToolOptionCtrl {
 public:
  explicit TLassoOptionCtrl(TComponent* owner);

  TLassoModeButton* buttons[2] = {};
  TParamSlider* fill_opacity = nullptr;   // 10301
  TParamSlider* erase_opacity = nullptr;  // 10302
  TParamCheckBox* aa = nullptr;           // 10303
  TParamCheckBox* add = nullptr;          // 10305
  TLassoPatternList* pattern = nullptr;

  void Resized() override;
};

class TShapeOptionCtrl : public TToolOptionCtrl {
 public:
  explicit TShapeOptionCtrl(TComponent* owner);

  TShapeModeButton* buttons[10] = {};  // row 1 then row 2, left to right
  TParamSlider* opacity = nullptr;        // 10601
  TParamSlider* erase_opacity = nullptr;  // 10605
  TParamCheckBox* aa = nullptr;           // 10602
  TShapePatternList* pattern = nullptr;

  void Resized() override;
};

class TGradOptionCtrl : public TToolOptionCtrl {
 public:
  explicit TGradOptionCtrl(TComponent* owner);

  TGradModeButton* buttons[2] = {};
  TGradBlendModeList* blend = nullptr;
  TGradColorList* colors = nullptr;
  TParamSlider* opacity = nullptr;  // 10701, shown 0..100

  void Resized() override;
};

class TSpuitOptionCtrl : public TToolOptionCtrl {
 public:
  explicit TSpuitOptionCtrl(TComponent* owner);

  TSpuitTargetList* target = nullptr;

  void Resized() override;
};

// The option control of a tool id; null for a tool without one.
TToolOptionCtrl* create_tool_option_ctrl(int tool, TComponent* owner);

}  // namespace paint
