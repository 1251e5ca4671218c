/*
 * Builds the tool window from constant tables of member pointers and keeps it in step with the
 * commands and the layout settings. The constructor makes the buttons, binds them to their
 * commands, gives them a first normal layout and only then applies the saved settings, which may
 * turn or shrink the box. A click goes out through the command dispatcher; the tool selection and
 * the enabled state come back through SelectToolButton and RefreshButtons. Geometry comes from one
 * routine, layout, which reads the direction and the strip's visibility, so both must be set
 * before it runs. The free functions at the end reach the box through a global pointer and do
 * nothing while it is null.
 */
#include "app/tool_box.h"

#include <algorithm>

#include "app/app.h"
#include "app/key_routing.h"
#include "commands/cmd_info_list.h"
#include "commands/command_dispatch.h"
#include "commands/command_ids.h"
#include "commands/command_services.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/key_names.h"
#include "foundation/tool_kinds.h"
#include "platform/data_root.h"
#include "platform/gui/control_helpers.h"
#include "platform/gui/screen.h"
#include "platform/gui/win_messages.h"
#include "widgets/color_sliders.h"

namespace paint {

namespace {

// Set at the start of the constructor and cleared by the destructor; it does not own the form.
TToolBoxForm* g_tool_box = nullptr;

// The bound buttons: command, tool, icon file.
struct button_row {
  // A pointer to member rather than to a button, so the table can be constant and is applied to a
  // box with this->*.
  TSpeedButton* TToolBoxForm::*button;
  int command;
  int tool;
  const char* icon;
};

// Each bound button has one row. A button added to k_bind_order needs a row here too, because the
// constructor uses the result of row_of without a null check. The glyphs, the pressed state and
// the enabled state are also driven from these rows.
constexpr button_row k_buttons[] = {
    {&TToolBoxForm::brush_btn, cmd_tool_brush, tool_id::brush, "brush.bmp"},
    {&TToolBoxForm::erase_btn, cmd_tool_eraser, tool_id::eraser, "erase.bmp"},
    {&TToolBoxForm::select_brush_btn, cmd_tool_selection_brush, tool_id::selection_brush, "sel_brush.bmp"},
    {&TToolBoxForm::select_erase_btn, cmd_tool_selection_eraser, tool_id::selection_eraser, "sel_erase.bmp"},
    {&TToolBoxForm::spuit_btn, cmd_tool_eyedropper, tool_id::eyedropper, "spuit.bmp"},
    {&TToolBoxForm::bucket_btn, cmd_tool_bucket, tool_id::bucket, "bucket.bmp"},
    {&TToolBoxForm::magic_wand_btn, cmd_tool_magic_wand, tool_id::magic_wand, "magic_wand.bmp"},
    {&TToolBoxForm::lasso_btn, cmd_tool_lasso, tool_id::lasso, "lasso.bmp"},
    {&TToolBoxForm::shape_btn, cmd_tool_rect_select, tool_id::shape, "rect_sel.bmp"},
    {&TToolBoxForm::grad_btn, cmd_tool_gradation, tool_id::gradation, "gradation.bmp"},
    {&TToolBoxForm::hand_btn, cmd_tool_hand, tool_id::hand, "hand.bmp"},
    {&TToolBoxForm::zoom_btn, cmd_tool_zoom, tool_id::zoom, "zoom.bmp"},
    {&TToolBoxForm::rotate_btn, cmd_tool_rotate, tool_id::rotate, "rotate.bmp"},
    {&TToolBoxForm::move_btn, cmd_tool_move, tool_id::move, "move.bmp"},
};

// The seven pairs along the strip, first and second across it.
constexpr TSpeedButton* TToolBoxForm::*k_pairs[7][2] = {
    {&TToolBoxForm::lasso_btn, &TToolBoxForm::shape_btn},
    {&TToolBoxForm::erase_btn, &TToolBoxForm::brush_btn},
    {&TToolBoxForm::select_erase_btn, &TToolBoxForm::select_brush_btn},
    {&TToolBoxForm::bucket_btn, &TToolBoxForm::magic_wand_btn},
    {&TToolBoxForm::grad_btn, &TToolBoxForm::spuit_btn},
    {&TToolBoxForm::rotate_btn, &TToolBoxForm::move_btn},
    {&TToolBoxForm::hand_btn, &TToolBoxForm::zoom_btn},
};

// The order in which the constructor binds them.
constexpr TSpeedButton* TToolBoxForm::*k_bind_order[14] = {
    &TToolBoxForm::lasso_btn,        &TToolBoxForm::shape_btn,        &TToolBoxForm::hand_btn,
    &TToolBoxForm::zoom_btn,         &TToolBoxForm::rotate_btn,       &TToolBoxForm::move_btn,
    &TToolBoxForm::magic_wand_btn,   &TToolBoxForm::bucket_btn,       &TToolBoxForm::select_brush_btn,
    &TToolBoxForm::select_erase_btn, &TToolBoxForm::brush_btn,        &TToolBoxForm::erase_btn,
    &TToolBoxForm::spuit_btn,        &TToolBoxForm::grad_btn,
};

// Finds the row by comparing member pointers, so it works before the button itself exists. Null
// means the button is not bound, as with path_btn and vector_btn.
const button_row* row_of(TSpeedButton* TToolBoxForm::*button) {
  for (const button_row& row : k_buttons)
    if (row.button == button) return &row;
  return nullptr;
}

// The along offset of pair i: a gap of 2 after the first, third and fifth pair.
int pair_offset(int i, int s) { return i * s + (i + 1) / 2 * 2; }

}  // namespace

TToolBoxForm* get_tool_box() { return g_tool_box; }

TToolBoxForm::TToolBoxForm(TComponent* owner) : TForm(owner) {
  g_tool_box = this;
  SetBorderIcons(0);
  SetBorderStyle(bsToolWindow);
  SetFormStyle(fsStayOnTop);
  Position = poDefault;
  SetClientWidth(67);
  SetClientHeight(275);
  OnCreate = [this](TObject*) { FormCreate(); };
  OnDestroy = [this](TObject*) { FormDestroy(); };
  OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnKeyUp = [this](TObject*, WORD& key, TShiftState shift) { FormKeyUp(key, shift); };
  // The form and the panel share one handler, so an Alt click works on the bare window area as
  // well as between the buttons.
  OnMouseDown = [this](TObject* sender, TMouseButton b, TShiftState s, int x, int y) {
    Panel1MouseDown(sender, b, s, x, y);
  };

  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->BevelOuter = bvNone;
  Panel1->SetBounds(0, 0, 67, 183);
  Panel1->OnMouseDown = [this](TObject* sender, TMouseButton b, TShiftState s, int x, int y) {
    Panel1MouseDown(sender, b, s, x, y);
  };
  // Every button must exist before binding and layout, which dereference these members. The panel
  // is both owner and parent. Sixteen are made but fourteen are bound: path_btn and vector_btn
  // have no command and are hidden below.
  for (TSpeedButton* TToolBoxForm::*member :
       {&TToolBoxForm::lasso_btn, &TToolBoxForm::shape_btn, &TToolBoxForm::erase_btn, &TToolBoxForm::brush_btn,
        &TToolBoxForm::select_erase_btn, &TToolBoxForm::select_brush_btn, &TToolBoxForm::bucket_btn,
        &TToolBoxForm::magic_wand_btn, &TToolBoxForm::grad_btn, &TToolBoxForm::spuit_btn, &TToolBoxForm::rotate_btn,
        &TToolBoxForm::move_btn, &TToolBoxForm::hand_btn, &TToolBoxForm::zoom_btn, &TToolBoxForm::path_btn,
        &TToolBoxForm::vector_btn}) {
    auto* b = new TSpeedButton(Panel1);
    b->SetParent(Panel1);
    b->SetBounds(0, 0, 25, 25);
    this->*member = b;
  }

  SetWidth(60);
  SetHeight(Panel1->Height() + 70);
  SetCaption("");
  Panel1->SetAlign(alTop);
  size = 3;
  // The binding order is also the order of the buttons in controls; the colour strip follows them
  // as the last entry.
  for (TSpeedButton* TToolBoxForm::*member : k_bind_order) BindButton(this->*member, row_of(member)->command);
  vector_btn->SetVisible(false);
  path_btn->SetVisible(false);
  color_strip = new TFBColorControl(this);
  color_strip->SetParent(this);
  color_strip->SetBounds(6, Panel1->Top() + Panel1->Height() + 2, color_strip->Width(), color_strip->Height());
  controls.push_back(color_strip);
  // The buttons stand where the normal layout puts them before the saved settings apply.
  LayoutNormal();
  // A box that was never placed stands at the right edge of the screen, clear of the document
  // window's menu and tabs at the top left.
  c_config_file* layout = get_layout_config();
  // Looks for the key itself, since a default value could not tell a missing position from a saved
  // one. This comes before LoadSettings, which takes the current position as its default. The
  // lower bound of 0 keeps the left edge on a screen narrower than the box.
  if (Screen && !(layout && layout->find_item("tool_box_form.form_left")))
    SetBounds(std::max(0, Screen->Width() - Width() - 4), 100, Width(), Height());
  LoadSettings(layout);
  // The saved width may be too small for the buttons. zoom_btn stands in the second column of a
  // vertical box and ends the strip of a horizontal one, so its right edge is the limit: with
  // normal icons running down, 25 + 25 + 2 = 52.
  if (ClientWidth() < control_right(zoom_btn) + 2) SetClientWidth(control_right(zoom_btn) + 2);
}

TToolBoxForm::~TToolBoxForm() {
  // The check keeps a box made later registered when an older one goes.
  if (g_tool_box == this) g_tool_box = nullptr;
}

// The settings are written while the form is being destroyed, so the last position and layout are
// kept without a separate save call.
void TToolBoxForm::FormDestroy() { SaveSettings(get_layout_config()); }

// Keys pressed while the tool box has the focus go to the program's shared key routing, so
// shortcuts work here too. Only the low byte of the shift state is passed on.
void TToolBoxForm::FormKeyDown(WORD& key, TShiftState shift) { route_key_down(key, shift & 0xFF); }

void TToolBoxForm::FormKeyUp(WORD& key, TShiftState shift) { route_key_up(key, shift & 0xFF); }

void TToolBoxForm::Panel1MouseDown(TObject*, TMouseButton, TShiftState shift, int, int) {
  if (shift & ssAlt) ToggleColorStrip();
}

void TToolBoxForm::WndProc(TMessage& msg) {
  // Asks for the arrow and Tab keys as ordinary key input; otherwise they would be taken for
  // moving between controls and would not reach the key routing.
  if (msg.Msg == WM_GETDLGCODE) {
    msg.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
    return;
  }
  TForm::WndProc(msg);
}

void TToolBoxForm::BindButton(TSpeedButton* button, int command_id) {
  button->GroupIndex = 1;
  button->Tag = command_id;
  // The command is read from Tag at the click, the same field RefreshButtons uses, so the two stay
  // in agreement.
  button->OnClick = [button](TObject*) { exec_command(button->Tag); };
  // A command without an entry in the list leaves the button working but without a hint. With a
  // key the hint reads like "Name(K)"; without one the brackets are left out.
  if (c_cmd_info* info = find_cmd_info(command_id)) {
    AnsiString hint = info->name;
    const AnsiString keys = key_combo_to_text(info->combo1);
    if (!keys.empty()) hint += "(" + keys + ")";
    button->Hint = hint;
    button->ShowHint = true;
  }
  button->SetLeft(button->Left() + 2);
  controls.push_back(button);
}

void TToolBoxForm::SelectToolButton(int tool) {
  // The buttons share group 1, so pressing this one releases the one that was down.
  for (const button_row& row : k_buttons)
    if (row.tool == tool) {
      (this->*row.button)->SetDown(true);
      return;
    }
}

void TToolBoxForm::RefreshButtons() {
  if (command_services().is_active_view_left_down()) return;
  for (const button_row& row : k_buttons) {
    TSpeedButton* b = this->*row.button;
    // Relies on the Tag set by BindButton, so it must not run on a box whose buttons are not yet
    // bound.
    set_control_enabled(b, is_command_enabled(b->Tag));
  }
}

// Places the buttons, the panel and the strip for button size s and sets the client size to fit.
// It does not record the size mode; the two callers do that afterwards. A width given by
// resize_tool_box or the settings is replaced here.
void TToolBoxForm::layout(int s, const char* icon_folder, int strip_size) {
  const AnsiString folder = get_exe_dir() + "/icon/" + icon_folder + "/";
  for (const button_row& row : k_buttons) load_button_glyph(this->*row.button, folder + row.icon);
  // The last pair starts at 6s + 6 and ends at 7s + 6, and 2 are left after it: 183 for s = 25,
  // 134 for s = 18.
  const int length = 7 * s + 8;
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 2; ++j) {
      // For s = 25 the pairs start at 0, 27, 52, 79, 104, 131 and 156 along the strip.
      const int along = pair_offset(i, s), across = j * s;
      TSpeedButton* b = this->*k_pairs[i][j];
      if (vert)
        b->SetBounds(across, along, s, s);
      else
        b->SetBounds(along, across, s, s);
    }
  color_strip->SetSize(strip_size);
  // A hidden strip takes no room but is still positioned below, so showing it later needs only a
  // larger window. A normal vertical box has a client height of 183 + 45 = 228 with the strip and
  // 183 without.
  const int strip_room = color_strip->Visible() ? strip_size + 5 : 0;
  // The panel runs along the strip: at the top of a vertical box, at the left of a horizontal one.
  Panel1->SetAlign(vert ? alTop : alLeft);
  if (vert) {
    Panel1->SetHeight(length);
    SetClientWidth(2 * s + 2);
    color_strip->SetBounds(6, length + 2, strip_size, strip_size);
    SetClientHeight(length + strip_room);
  } else {
    Panel1->SetWidth(length);
    SetClientHeight(2 * s + 2);
    color_strip->SetBounds(length + 2, 6, strip_size, strip_size);
    SetClientWidth(length + strip_room);
  }
}

void TToolBoxForm::LayoutSmall() {
  layout(18, "small", 28);
  size = 1;
}

void TToolBoxForm::LayoutNormal() {
  layout(25, "normal", 40);
  size = 3;
}

void TToolBoxForm::ToggleColorStrip() {
  // The window changes only along the strip's direction, so the buttons stay where they are.
  const int delta = (vert ? color_strip->Height() : color_strip->Width()) + 6;
  const bool show = !color_strip->Visible();
  color_strip->SetVisible(show);
  if (vert)
    SetHeight(Height() + (show ? delta : -delta));
  else
    SetWidth(Width() + (show ? delta : -delta));
}

void TToolBoxForm::ToggleIconSize() {
  if (size == 1)
    LayoutNormal();
  else
    LayoutSmall();
}

void TToolBoxForm::ToggleVertical() {
  // The direction changes first because layout reads it. A normal box with the strip shown goes
  // from a client area of 52 by 228 to 228 by 52.
  vert = vert ? 0 : 1;
  if (size == 1)
    LayoutSmall();
  else
    LayoutNormal();
}

// Counts as hidden while the strip has not been made yet.
bool TToolBoxForm::IsColorStripVisible() const { return color_strip && color_strip->Visible(); }

// The height is not written, since it follows from the size mode, the direction and the strip.
void TToolBoxForm::SaveSettings(c_config_file* file) {
  if (!file) return;
  file->set_int("tool_box_form.form_left", Left());
  file->set_int("tool_box_form.form_top", Top());
  file->set_int("tool_box_form.form_width", Width());
  file->set_int("tbcol_visible", IsColorStripVisible() ? 1 : 0);
  file->set_int("tool_box_form.size", size);
  file->set_int("tool_box_form.vert", vert);
}

// Each missing key falls back to the current value, or to a visible strip. The strip's visibility
// is settled before any layout below, because layout reserves room by it.
void TToolBoxForm::LoadSettings(c_config_file* file) {
  if (!file) return;
  SetLeft(file->read_int("tool_box_form.form_left", Left()));
  SetTop(file->read_int("tool_box_form.form_top", Top()));
  SetWidth(file->read_int("tool_box_form.form_width", Width()));
  const unsigned char was_vert = vert;
  // Any value other than 0 means vertical.
  vert = file->read_int("tool_box_form.vert", vert) != 0 ? 1 : 0;
  const int strip = file->read_int("tbcol_visible", 1);
  const int strip_height = color_strip->Height() + 6;
  if (strip == 1 && !color_strip->Visible()) {
    color_strip->SetVisible(true);
    // This height change suits a vertical box. A horizontal one is always laid out again below,
    // which sets its client size anew.
    SetHeight(Height() + strip_height);
  } else if (strip == 0 && color_strip->Visible()) {
    color_strip->SetVisible(false);
    SetHeight(Height() - strip_height);
  }
  const int d = file->read_int("tool_box_form.size", size);
  // A box turned by the settings stands in the new direction before the size applies, so that
  // its buttons never lie across a direction they do not have.
  if (vert != was_vert) {
    if (size == 1)
      LayoutSmall();
    else
      LayoutNormal();
  }
  // In the constructor's call a vertical box already has the normal layout, so only the small one
  // needs work and a saved width survives otherwise. A horizontal box is laid out in either case,
  // with any size other than 1 taken as normal.
  if (vert) {
    if (d == 1 && d != size) LayoutSmall();
  } else if (d == 1) {
    LayoutSmall();
  } else {
    LayoutNormal();
  }
  // Comes last, when the layout has settled the width and height.
  SetBoundsOnScreen(Left(), Top(), Width(), Height());
}

void toggle_tool_box_size() {
  if (TToolBoxForm* box = get_tool_box()) box->ToggleIconSize();
}

void toggle_tool_box_color_strip() {
  if (TToolBoxForm* box = get_tool_box()) box->ToggleColorStrip();
}

void toggle_tool_box_direction() {
  if (TToolBoxForm* box = get_tool_box()) box->ToggleVertical();
}

void resize_tool_box(int delta) {
  // A negative delta narrows the box. The new width lasts until the next layout and is saved with
  // the settings.
  if (TToolBoxForm* box = get_tool_box()) box->SetWidth(box->Width() + delta);
}

}  // namespace paint
