/*
 * Builds compact brush panels from sliders, check boxes and menu lists bound to brush parameters,
 * and stacks their parts from the top down. The builders record each bound control in a list as
 * they create it, and first_update walks those lists to load the current brush's values, so
 * building has to come first. There are two layouts: Relayout uses fixed part sizes and leaves the
 * panel's own bounds alone, while SetLayoutWidth stretches parts and resizes the panel too. One
 * file-level pointer names the application's panel, and the functions at the end reach its parts
 * by command id.
 */
#include "widgets/simple_panel.h"

#include "brush/library/brush_mgr.h"
#include "commands/command_ids.h"
#include "foundation/config_file.h"
#include "widgets/brush_menu_list.h"
#include "widgets/color_sliders.h"
#include "widgets/hsv_picker.h"
#include "widgets/param_controls.h"
#include "widgets/small_widgets.h"

namespace paint {

namespace {

constexpr int part_width = 142;
constexpr int part1_height = 174;
constexpr int part2_height = 230;
// Used for the colour part in both layouts, but for part 2 only in a column. The 173 in both
// layout methods is 3 + this height, so the two must change together.
constexpr int column_part_height = 170;
constexpr int slider_height = 15;

// Not an owning pointer: the panel's destructor clears it, so it does not outlive the panel it
// names.
TSimplePanel1B* g_simple_panel = nullptr;

const char* const key_color = "panel1_color_visible";
const char* const key_brush1 = "panel1_brush1_visible";
const char* const key_brush2 = "panel1_brush2_visible";

// The page control owns the page, but no parent is set here; build_part2 fills the page first and
// hands it to add_page at the end.
TPanel2* new_page(s_page_ctrl* pages) {
  auto* page = new TPanel2(pages);
  return page;
}

// The group is a sibling of the controls it surrounds, not their parent, so their coordinates stay
// relative to the page: a slider at 3, 135 wide, ends at 138 inside a frame of 142.
void frame(TWinControl* parent, int left, int top, int width, int height) {
  auto* g = new s_group(parent);
  g->SetParent(parent);
  g->SetBounds(left, top, width, height);
}

// Null for an unknown id and also for the colour part of a plain TSimplePanel1B; callers treat
// both alike.
TControl* part_of(TSimplePanel1B* p, int command_id) {
  switch (command_id) {
    case cmd_window_panel1_colour: return p->color_part;
    case cmd_window_panel1_brush_1: return p->brush_part1;
    case cmd_window_panel1_brush_2: return p->brush_part2;
    default: return nullptr;
  }
}

}  // namespace

// --- the colour pages --------------------------------------------------------------------------

void add_color_pages(s_page_ctrl* pages) {
  auto* host = new THSVControl(pages);
  if (host->picker) {
    // The margins come off the side and are added back below: with a margin of 5 the picker gets
    // 110 and the host 120.
    host->picker->SetSide(120 - 2 * host->margin);
    host->remembered_width = host->picker->Width() + 2 * host->margin;
    host->remembered_height = host->picker->Height() + 2 * host->margin;
    host->SetBounds(0, 0, host->remembered_width, host->remembered_height);
  }
  s_page_ctrl::s_tab* first = pages->add_page("hsv", host, 25);
  pages->add_page("hsv s", new THSVSliders(pages), 30);
  pages->add_page("rgb", new TRGBControl(pages), 25);
  pages->select_tab(first);
}

// A virtual call made during construction runs this class's own SetLayoutWidth, so a class derived
// from this one would not have its override used here.
s_page_ctrl_col::s_page_ctrl_col(TComponent* owner) : s_page_ctrl(owner) {
  add_color_pages(this);
  SetLayoutWidth(150);
}

void s_page_ctrl_col::SetLayoutWidth(int width) {
  SetBounds(Left(), Top(), width, column_part_height);
  relayout();
}

// --- the simple panels -------------------------------------------------------------------------

TSimplePanel1B::TSimplePanel1B(TComponent* owner) : sgui::TWinControl2(owner) {
  focus_on_click = false;
  build_part1();
  build_part2();
  Relayout();
  // Runs after both builders, since it reaches only controls already in the lists.
  first_update();
  if (!brush_part2->tabs.empty()) brush_part2->select_tab(brush_part2->tabs[0]);
}

TSimplePanel1B::~TSimplePanel1B() {
  // Only the registered panel clears the pointer; destroying another one leaves the registration
  // in place.
  if (g_simple_panel == this) g_simple_panel = nullptr;
}

// The order of calls fixes a slider's index in the list, which the tests rely on: part 1 adds
// seven and the mix page nine, so the first rotation slider is number 16.
s_brush_slider* TSimplePanel1B::slider(TWinControl* parent, int id, int left, int top, int width) {
  auto* s = new s_brush_slider(parent);
  s->SetParent(parent);
  s->bind_param(id);
  s->SetBounds(left, top, width, slider_height);
  sliders.push_back(s);
  return s;
}

s_brush_check_box* TSimplePanel1B::check_box(TWinControl* parent, int id, int left, int top, int width) {
  auto* b = new s_brush_check_box(parent);
  b->SetParent(parent);
  b->bind_param(id);
  b->SetBounds(left, top, width, slider_height);
  check_boxes.push_back(b);
  return b;
}

// Takes no parameter id, unlike slider and check_box; first_update reads the id the list object
// already carries. List must convert to s_brush_menu_list to be recorded.
template <class List>
List* TSimplePanel1B::menu_list(TWinControl* parent, int left, int top, int width) {
  auto* l = new List(parent);
  l->SetParent(parent);
  l->SetBounds(left, top, width, 18);
  menu_lists.push_back(l);
  return l;
}

void TSimplePanel1B::build_part1() {
  TPanel2* p = brush_part1 = new TPanel2(this);
  p->SetParent(this);
  p->SetBounds(0, 0, part_width, part1_height);
  menu_list<s_brush_blend_mode_list>(p, 0, 3, 75);
  menu_list<s_brush_type_list>(p, 80, 3, 60);
  slider(p, 1, 0, 25, 142);
  slider(p, 2, 0, 46, 142);
  slider(p, 48, 0, 67, 142);
  slider(p, 3, 0, 88, 142);
  // This row is shared: the slider ends at 77 and the check box starts at 82, two pixels lower.
  slider(p, 6, 0, 109, 77);
  check_box(p, 30, 82, 111, 60);
  slider(p, 16, 0, 130, 67);
  check_box(p, 34, 72, 132, 70);
  slider(p, 45, 0, 153, 142);
}

void TSimplePanel1B::build_part2() {
  s_page_ctrl* pages = brush_part2 = new s_page_ctrl(this);
  pages->SetParent(this);
  pages->SetBounds(0, 0, part_width, part2_height);

  TPanel2* mix = new_page(pages);
  frame(mix, 0, 0, 142, 209);
  menu_list<s_brush_mix_mode_list>(mix, 3, 5, 80);
  // Ids and tops pair up by index and the loop count is written out, so a new slider needs an
  // entry in both arrays and a higher count. The last one ends at 189 + 15 = 204, inside the frame
  // of 209.
  const int mix_ids[] = {4, 5, 13, 14, 18, 49, 50, 51, 52};
  const int mix_tops[] = {27, 47, 67, 87, 109, 129, 149, 169, 189};
  for (int i = 0; i < 9; ++i) slider(mix, mix_ids[i], 3, mix_tops[i], 135);

  TPanel2* rotation = new_page(pages);
  frame(rotation, 0, 0, 142, 87);
  menu_list<s_brush_rot_mode_list>(rotation, 3, 5, 77);
  slider(rotation, 31, 3, 27, 135);
  slider(rotation, 32, 3, 47, 135);
  slider(rotation, 27, 3, 67, 135);

  TPanel2* pressure = new_page(pages);
  menu_list<s_brush_prs_mode_list>(pressure, 0, 2, 80);
  slider(pressure, 28, 0, 24, 87);
  slider(pressure, 29, 0, 44, 87);

  TPanel2* random = new_page(pages);
  const int random_ids[] = {26, 24, 53, 54, 55};
  for (int i = 0; i < 5; ++i) slider(random, random_ids[i], 0, 2 + 20 * i, 135);

  TPanel2* other = new_page(pages);
  frame(other, 0, 0, 142, 45);
  slider(other, 35, 3, 5, 135);
  slider(other, 36, 3, 25, 135);
  frame(other, 0, 49, 142, 45);
  slider(other, 37, 3, 54, 135);
  slider(other, 38, 3, 74, 135);
  check_box(other, 11, 0, 100, 75);
  check_box(other, 23, 80, 100, 70);
  check_box(other, 12, 0, 120, 75);
  check_box(other, 33, 80, 120, 70);

  // The tab widths add up to 141 of the control's 142, so a wider or further tab needs room taken
  // from the others. The first page added is the one the constructor selects.
  pages->add_page("混色", mix, 30);
  pages->add_page("回転", rotation, 30);
  pages->add_page("筆圧", pressure, 30);
  pages->add_page("ﾗﾝﾀﾞﾑ", random, 35);
  pages->add_page("他", other, 16);
}

void TSimplePanel1B::first_update() {
  c_brush* brush = get_cur_brush();
  if (!brush) return;
  // A parameter the manager has no entry for keeps the control as it is.
  for (s_brush_slider* s : sliders) {
    // The try sits inside the loop so that one throwing slider does not stop the ones after it, or
    // the constructor that called this.
    try {
      s->brush_param_changed(brush, s->param_id);
    } catch (...) {
    }
  }
  for (s_brush_check_box* b : check_boxes) {
    try {
      b->brush_param_changed(brush, b->param_id);
    } catch (...) {
    }
  }
  for (s_brush_menu_list* l : menu_lists) l->brush_param_changed(brush, l->param_id);
}

// Hidden parts take no room: with all shown the tops are 3, 173 and 347; without the colour part,
// brush part 1 moves to 3 and part 2 to 177. Widths and heights stretched by SetLayoutWidth go
// back to the fixed ones.
void TSimplePanel1B::Relayout() {
  int y = 3;
  if (color_part && color_part->Visible()) {
    color_part->SetBounds(0, 3, part_width, column_part_height);
    y = 173;
  }
  if (brush_part1->Visible()) {
    brush_part1->SetTop(y);
    y += brush_part1->Height();
  }
  if (brush_part2->Visible()) brush_part2->SetBounds(0, y, part_width, part2_height);
}

void TSimplePanel1B::SetLayoutWidth(int width) {
  int y = 3;
  if (color_part && color_part->Visible()) {
    color_part->SetBounds(0, 3, width, column_part_height);
    color_part->relayout();
    y = 173;
  }
  if (brush_part1->Visible()) {
    // Part 1 only moves; its width stays 142 whatever the column's, as its controls have fixed
    // places.
    brush_part1->SetTop(y);
    y += brush_part1->Height();
  }
  if (brush_part2->Visible()) {
    brush_part2->SetBounds(0, y, width, column_part_height);
    brush_part2->relayout();
    y += column_part_height;
  }
  // y is now the bottom of the last shown part, so the panel shrinks when parts are hidden: 3 +
  // 170 + 174 + 170 = 517 with all three.
  SetBounds(Left(), Top(), width, y);
}

void TSimplePanel1B::LoadVisibility(c_config_file* file) {
  if (color_part) color_part->SetVisible(config_read_int(file, key_color, 1) != 0);
  brush_part1->SetVisible(config_read_int(file, key_brush1, 1) != 0);
  brush_part2->SetVisible(config_read_int(file, key_brush2, 1) != 0);
  Relayout();
}

void TSimplePanel1B::SaveVisibility(c_config_file* file) {
  // Without a colour part the key is left untouched, so a value already stored in the file is
  // kept.
  if (color_part) config_set_int(file, key_color, color_part->Visible() ? 1 : 0);
  config_set_int(file, key_brush1, brush_part1->Visible() ? 1 : 0);
  config_set_int(file, key_brush2, brush_part2->Visible() ? 1 : 0);
}

// The base constructor has already laid out and filled the brush parts while color_part was null,
// so a second Relayout is needed to push them down below the new part.
TSimplePanel1::TSimplePanel1(TComponent* owner) : TSimplePanel1B(owner) {
  color_part = new s_page_ctrl(this);
  color_part->SetParent(this);
  color_part->SetBounds(0, 3, part_width, column_part_height);
  add_color_pages(color_part);
  Relayout();
}

// --- the application-wide panel ----------------------------------------------------------------

TSimplePanel1B* app_simple_panel() { return g_simple_panel; }

// Replaces any earlier panel without freeing it; null unregisters.
void set_app_simple_panel(TSimplePanel1B* panel) { g_simple_panel = panel; }

bool simple_panel_part_visible(int command_id) {
  if (!g_simple_panel) return false;
  TControl* part = part_of(g_simple_panel, command_id);
  return part && part->Visible();
}

void set_simple_panel_part_visible(int command_id, bool visible) {
  if (!g_simple_panel) return;
  TControl* part = part_of(g_simple_panel, command_id);
  if (!part) return;
  part->SetVisible(visible);
  // Moves the remaining parts up or down, but the panel's height stays until the next
  // SetLayoutWidth.
  g_simple_panel->Relayout();
}

}  // namespace paint
