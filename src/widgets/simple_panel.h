#pragma once
// The colour page control and the simple panels.
//
// s_page_ctrl_col: the three colour pickers on tabs ("hsv", "hsv s", "rgb").
// TSimplePanel1B: a compact brush panel of two parts, the main brush controls (part 1) and a
// tabbed block with the rest (part 2); TSimplePanel1 adds the colour pages on top. Each part can
// be hidden; Relayout stacks the shown parts at their own sizes (142 wide, part 2 230 high), and
// a column's SetLayoutWidth stretches the colour part and part 2 to its width, 170 high each.
// Which parts are shown is kept under "panel1_color_visible", "panel1_brush1_visible" and
// "panel1_brush2_visible" by the panel-1 tool window, whose panel is the application-wide simple
// panel that the window commands of the three parts toggle and tick.

#include "foundation/ptrvector.h"
#include "widgets/control_bases.h"
#include "widgets/page_ctrl.h"

namespace paint {

class c_config_file;
class s_brush_slider;
class s_brush_check_box;
class s_brush_menu_list;
class TPanel2;

class s_page_ctrl_col : public s_page_ctrl {
 public:
  explicit s_page_ctrl_col(TComponent* owner);

  // W x 170.
  void SetLayoutWidth(int width) override;
};

// Adds the "hsv" (the HSV picker's host, its picker 120 less twice the host's margin on a side),
// "hsv s" and "rgb" pages and selects the first.
void add_color_pages(s_page_ctrl* pages);

class TSimplePanel1B : public sgui::TWinControl2 {
 public:
  explicit TSimplePanel1B(TComponent* owner);
  ~TSimplePanel1B() override;

  s_page_ctrl* color_part = nullptr;  // only in TSimplePanel1
  TPanel2* brush_part1 = nullptr;
  s_page_ctrl* brush_part2 = nullptr;
  ptrvector<s_brush_slider> sliders;
  ptrvector<s_brush_check_box> check_boxes;
  ptrvector<s_brush_menu_list> menu_lists;

  virtual void Relayout();
  void SetLayoutWidth(int width) override;

  // A missing key shows its part.
  void LoadVisibility(c_config_file* file);
  void SaveVisibility(c_config_file* file);

 protected:
  // Gives every bound control its value from the current brush.
  void first_update();

 private:
  s_brush_slider* slider(TWinControl* parent, int id, int left, int top, int width);
  s_brush_check_box* check_box(TWinControl* parent, int id, int left, int top, int width);
  template <class List>
  List* menu_list(TWinControl* parent, int left, int top, int width);
  void build_part1();
  void build_part2();
};

class TSimplePanel1 : public TSimplePanel1B {
 public:
  explicit TSimplePanel1(TComponent* owner);
};

// The application-wide simple panel (the panel-1 tool window's), or null. A panel that goes
// stops being it.
TSimplePanel1B* app_simple_panel();
void set_app_simple_panel(TSimplePanel1B* panel);

// For the window commands 0x8D70 (colour part), 0x8D71 (brush part 1), 0x8D72 (brush part 2):
// whether the application-wide simple panel shows the part, and showing or hiding it (then
// Relayout). Other ids, and every id without such a panel: false, nothing.
bool simple_panel_part_visible(int command_id);
void set_simple_panel_part_visible(int command_id, bool visible);

}  // namespace paint
