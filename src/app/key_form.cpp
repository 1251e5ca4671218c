/*
 * Lets the user press a key and edit the command bound to it. A key press picks a record out of
 * the application's live tables, and the check boxes and buttons then write straight into that
 * record, so a change counts from the next press of the key and there is nothing to confirm or
 * cancel. The record belongs to the tables, and the window only borrows it. The window's place and
 * visibility go through the layout configuration, read at construction and written by
 * destroy_key_form.
 */
#include "app/key_form.h"

#include "app/app.h"
#include "app/brush_settings_text.h"
#include "app/color_mgr.h"
#include "app/key_cmd.h"
#include "app/key_cmd_lookup.h"
#include "document/layer.h"
#include "document/pic.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "platform/gui/application.h"
#include "platform/virtual_keys.h"
#include "widgets/check_box.h"

namespace paint {

TKeyForm* KeyForm = nullptr;

namespace {

struct key_name {
  int key;
  const char* name;
};

// Names for display only, and not unique: 110 and 190 both show as a full stop. A code listed here
// never reaches the plain character conversion in key_code_name.
constexpr key_name k_names[] = {
    {9, "Tab;"},       {8, "Backspace"}, {110, "."},      {190, "."},      {188, ","},        {191, "/"},
    {226, "\\"},       {220, "\\"},      {187, ";"},      {186, ":"},      {221, "]"},        {192, "@"},
    {219, "["},        {189, "-"},       {222, "^"},      {38, "↑"},       {37, "←"},         {39, "→"},
    {40, "↓"},         {45, "Insert"},   {46, "Delete"},  {36, "Home"},    {35, "End"},       {33, "PageUp"},
    {34, "PageDown"},  {13, "Enter"},    {107, "+"},      {109, "-"},      {106, "*"},        {111, "/"},
};

TQVCheckBox* make_box(TKeyForm* form, const char* caption, int left, int top, void (TKeyForm::*click)()) {
  auto* box = new TQVCheckBox(form);
  box->SetParent(form);
  box->SetCaption(caption);
  box->SetBounds(left, top, 100, 20);
  box->OnClick = [form, click](TObject*) { (form->*click)(); };
  return box;
}

// An empty hint leaves hints off, as for the layer button.
TSpeedButton* make_button(TKeyForm* form, const char* caption, const char* hint, int left, int width,
                          void (TKeyForm::*click)()) {
  auto* b = new TSpeedButton(form);
  b->SetParent(form);
  b->SetBounds(left, 69, width, 22);
  b->SetCaption(caption);
  if (*hint) {
    b->Hint = hint;
    b->ShowHint = true;
  }
  b->OnClick = [form, click](TObject*) { (form->*click)(); };
  return b;
}

}  // namespace

// The number pad and function key ranges are tried first, then the table, then the code itself as
// a character: 101 gives "num5", 115 gives "F4", 65 gives "A".
AnsiString key_code_name(int key) {
  // Appended rather than joined with +, which g++ 12 misreads as an overlapping copy.
  if (key >= 96 && key <= 105) {
    AnsiString name = "num";
    name += std::to_string(key - 96);
    return name;
  }
  if (key >= 112 && key <= 123) {
    AnsiString name = "F";
    name += std::to_string(key - 111);
    return name;
  }
  for (const key_name& n : k_names)
    if (n.key == key) return n.name;
  // Nothing is captured yet (0), or the code has no character.
  if (key <= 0 || key > 255) return AnsiString();
  return AnsiString(1, static_cast<char>(key));
}

TKeyForm::TKeyForm(TComponent* owner) : TForm(owner) {
  SetFormStyle(fsStayOnTop);
  SetClientWidth(273);
  SetClientHeight(99);
  OnKeyDown = [this](TObject*, WORD& k, TShiftState s) { FormKeyDown(k, s); };
  OnKeyUp = [this](TObject*, WORD& k, TShiftState s) { FormKeyUp(k, s); };
  SetCaption("キー設定2 設定するキーを押してください");
  Label1 = new TLabel(this);
  Label1->SetParent(this);
  Label1->SetBounds(40, 20, 0, 13);
  Label1->SetCaption("");
  set_brush_btn = make_button(this, "ブラシ", "ブラシを設定", 8, 41, &TKeyForm::set_brush_btnClick);
  set_color_btn = make_button(this, "色", "色を設定", 55, 33, &TKeyForm::set_color_btnClick);
  set_layer_btn = make_button(this, "ﾚｲﾔｰ", "", 94, 43, &TKeyForm::set_layer_btnClick);
  enabled_box = make_box(this, "有効", 10, 20, &TKeyForm::EnabledBoxClick);
  temporary_box = make_box(this, "一時的に変更", 60, 20, &TKeyForm::TemporaryBoxClick);
  brush_box = make_box(this, "ブラシ", 10, 40, &TKeyForm::BrushBoxClick);
  color_box = make_box(this, "色", 60, 40, &TKeyForm::ColorBoxClick);
  layer_box = make_box(this, "ﾚｲﾔｰ", 100, 40, &TKeyForm::LayerBoxClick);
  // Comes last because the size set above is the fallback for missing entries, and a stored
  // visible flag may show the window, which needs its controls by then.
  LoadBounds(get_layout_config());
}

TKeyForm::~TKeyForm() {
  if (KeyForm == this) KeyForm = nullptr;
}

// Shift, Ctrl and Alt only mark themselves as held. Any other key except Space copies those marks,
// so letting go of a modifier later changes neither the selection nor the caption. With Ctrl held,
// K (75) selects record 75 of table 1.
void TKeyForm::FormKeyDown(WORD& k, TShiftState) {
  const int code = k;
  if (code == VK_SHIFT) {
    held_shift = 1;
  } else if (code == VK_CONTROL) {
    held_ctrl = 1;
  } else if (code == VK_MENU) {
    held_alt = 1;
  } else if (code != VK_SPACE) {
    alt = held_alt;
    shift = held_shift;
    ctrl = held_ctrl;
    key = code;
    // Cleared first, so that when no record is found the boxes and buttons do nothing instead of
    // editing the previous key's record.
    selected = nullptr;
    c_paint_app* app = get_app();
    const int table = key_cmd_table_for(alt, shift, ctrl);
    if (app && code >= 0 && code < key_cmd_table_size && code < app->key_tables[table].size())
      selected = app->key_tables[table][code];
    show_record();
  }
  UpdateCaption();
}

void TKeyForm::FormKeyUp(WORD& k, TShiftState) {
  if (k == VK_SHIFT) held_shift = 0;
  if (k == VK_CONTROL) held_ctrl = 0;
  if (k == VK_MENU) held_alt = 0;
}

void TKeyForm::UpdateCaption() {
  // Before the first key there is nothing to name; the window keeps asking for one.
  if (key == 0) return;
  const char* prefix = ctrl ? "ctrl + " : shift ? "shift + " : alt ? "alt + " : "";
  SetCaption(prefix + key_code_name(key));
}

// Without a record the boxes keep the state they last showed.
void TKeyForm::show_record() {
  if (!selected) return;
  enabled_box->SetChecked(selected->enabled);
  brush_box->SetChecked(selected->apply_brush);
  color_box->SetChecked(selected->apply_color);
  temporary_box->SetChecked(selected->temporary);
  layer_box->SetChecked(selected->apply_layer);
}

// The window's present bounds stand in for missing entries, and without a stored visible flag it
// stays hidden.
void TKeyForm::LoadBounds(c_config_file* file) {
  if (!file) return;
  SetBoundsOnScreen(file->read_int("key2_form.form_left", Left()), file->read_int("key2_form.form_top", Top()),
                    file->read_int("key2_form.form_width", Width()), file->read_int("key2_form.form_height", Height()));
  SetVisible(file->read_int("key2_form.visible", 0) != 0);
}

// The entry names must match those LoadBounds reads.
void TKeyForm::SaveBounds(c_config_file* file) {
  if (!file) return;
  file->set_int("key2_form.form_left", Left());
  file->set_int("key2_form.form_top", Top());
  file->set_int("key2_form.form_width", Width());
  file->set_int("key2_form.form_height", Height());
  file->set_int("key2_form.visible", Visible() ? 1 : 0);
}

// Switching a record off keeps its other fields, but find_key_cmd then no longer returns it.
void TKeyForm::EnabledBoxClick() {
  if (selected) selected->enabled = enabled_box->GetChecked();
}

void TKeyForm::TemporaryBoxClick() {
  if (selected) selected->temporary = temporary_box->GetChecked();
}

// The stored colour survives unticking, so ticking again brings it back.
void TKeyForm::ColorBoxClick() {
  if (selected) selected->apply_color = color_box->GetChecked();
}

void TKeyForm::BrushBoxClick() {
  if (selected) selected->apply_brush = brush_box->GetChecked();
}

void TKeyForm::LayerBoxClick() {
  if (selected) selected->apply_layer = layer_box->GetChecked();
}

// Stores the settings as they are now; later brush changes don't reach the record. The record is
// enabled as well, so one click makes a working key.
void TKeyForm::set_brush_btnClick() {
  if (!selected) return;
  selected->brush_text = get_brush_settings_text();
  selected->enabled = true;
  selected->apply_brush = true;
  enabled_box->SetChecked(true);
  brush_box->SetChecked(true);
}

// Splits the colour lowest byte first, the order in which a key press packs it again: 0x1E140A
// becomes 10, 20, 30.
void TKeyForm::set_color_btnClick() {
  if (!selected) return;
  const uint32_t c = get_draw_color();
  selected->color[0] = static_cast<uint8_t>(c & 0xFF);
  selected->color[1] = static_cast<uint8_t>((c >> 8) & 0xFF);
  selected->color[2] = static_cast<uint8_t>((c >> 16) & 0xFF);
  selected->enabled = true;
  selected->apply_color = true;
  enabled_box->SetChecked(true);
  color_box->SetChecked(true);
}

// Keeps the layer's name rather than the layer, so the record also works in other pictures; a
// press takes the first layer whose name matches. Without a current layer the record stays
// untouched.
void TKeyForm::set_layer_btnClick() {
  if (!selected) return;
  CPicture* pic = get_current_cpicture();
  Layer* layer = pic ? pic->GetCurrentLayer() : nullptr;
  if (!layer) return;
  selected->layer_name = layer->name;
  selected->enabled = true;
  selected->apply_layer = true;
  enabled_box->SetChecked(true);
  layer_box->SetChecked(true);
}

TKeyForm* create_key_form() {
  // No owner: the platform application frees what it owns before the host form, which would take
  // the window before the application's shutdown saves its place.
  if (!KeyForm) KeyForm = create_object<TKeyForm>(nullptr);
  return KeyForm;
}

// The bounds are saved while the form still exists, and the pointer is cleared before the form is
// freed.
void destroy_key_form() {
  if (TKeyForm* form = KeyForm) {
    form->SaveBounds(get_layout_config());
    KeyForm = nullptr;
    form->Free();
  }
}

}  // namespace paint
