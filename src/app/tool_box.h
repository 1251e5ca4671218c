#pragma once
// The tool box: a small stay-on-top tool window with one speed button per canvas tool and the
// drawing/background colour strip below the buttons (vertical) or beside them (horizontal).
//
// The fourteen bound buttons run their tool commands, are pressed when their tool becomes current
// (SelectToolButton) and take the commands' enabled state on every idle pass (RefreshButtons),
// except while the left button is held on the active canvas, so that a stroke never flickers them.
// The buttons stand in seven pairs along a strip of length L = 7s + 8, s being the button size
// (25 with normal icons, size mode 3; 18 with small ones, size mode 1), with a gap of 2 after the
// first, third and fifth pair. Placement, size mode, direction and the strip's visibility live in
// the layout file under "tool_box_form.*" and "tbcol_visible".

#include "foundation/ptrvector.h"
#include "platform/gui/buttons.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"

class TFBColorControl;

namespace paint {

class c_config_file;

class TToolBoxForm : public TForm {
 public:
  explicit TToolBoxForm(TComponent* owner);
  ~TToolBoxForm() override;

  void FormCreate() {}
  void FormDestroy();
  void FormKeyDown(WORD& key, TShiftState shift);
  void FormKeyUp(WORD& key, TShiftState shift);
  void Panel1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void WndProc(TMessage& msg) override;

  // Group 1, Tag = the command, the click runs it; the hint is the command's name with its key.
  void BindButton(TSpeedButton* button, int command_id);
  // Presses the button of the tool; tools without a button do nothing.
  void SelectToolButton(int tool);
  void RefreshButtons();
  void LayoutSmall();
  void LayoutNormal();
  void ToggleColorStrip();
  void ToggleIconSize();
  void ToggleVertical();
  bool IsColorStripVisible() const;
  void SaveSettings(c_config_file* file);
  void LoadSettings(c_config_file* file);

  TPanel* Panel1 = nullptr;
  TSpeedButton* lasso_btn = nullptr;
  TSpeedButton* shape_btn = nullptr;
  TSpeedButton* erase_btn = nullptr;
  TSpeedButton* brush_btn = nullptr;
  TSpeedButton* select_erase_btn = nullptr;
  TSpeedButton* select_brush_btn = nullptr;
  TSpeedButton* bucket_btn = nullptr;
  TSpeedButton* magic_wand_btn = nullptr;
  TSpeedButton* grad_btn = nullptr;
  TSpeedButton* spuit_btn = nullptr;
  TSpeedButton* rotate_btn = nullptr;
  TSpeedButton* move_btn = nullptr;
  TSpeedButton* hand_btn = nullptr;
  TSpeedButton* zoom_btn = nullptr;
  TSpeedButton* path_btn = nullptr;
  TSpeedButton* vector_btn = nullptr;

  int size = 3;            // 3 normal icons, 1 small icons
  unsigned char vert = 1;  // 1 two columns running down, 0 two rows running right
  TFBColorControl* color_strip = nullptr;
  ptrvector<TControl> controls;  // the bound buttons and the colour strip, not owned

 private:
  void layout(int s, const char* icon_folder, int strip_size);
};

// The application's tool box; null when none.
TToolBoxForm* get_tool_box();

// The tool box commands (0x8D60 size, 0x8D61 colour strip, 0x8D62 direction); nothing without a
// tool box.
void toggle_tool_box_size();
void toggle_tool_box_color_strip();
void toggle_tool_box_direction();
// Adds delta to the tool box's width.
void resize_tool_box(int delta);

}  // namespace paint
