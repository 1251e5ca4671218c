// The layout page: the desktop of miniatures and the editors of windows and columns.

#include "panels/layout_editor.h"

#include "app/app.h"
#include "app/quorvalin_form.h"
#include "panels/panel_column.h"
#include "panels/tool_form.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/forms.h"
#include "platform/language.h"
#include "widgets/idle_registry.h"

namespace paint {

namespace {

// Turns the live windows and columns into clickable miniatures, and the selected one into an
// editor whose checks write straight back to the live objects. A click on a miniature goes through
// Select, which creates the editor on first use and shows it; a click on a check flips a flag on
// the window, column, group or control and repaints. Nothing is copied from the live objects but
// captions and the enabled state, so checked states are read anew at each paint. Since the
// pointers held are not owned, clicks, check painting and idle polling first look the window or
// column up in the application's lists.
constexpr TColor selected_fill = 0xFA9696;
constexpr TColor disabled_ink = 0x808080;
constexpr int check_width = 200;
constexpr int check_height = 16;

const char* const tick_rows[8] = {"00000000", "00000011", "00000111", "01001110",
                                  "11111100", "01111000", "00110000", "00000000"};

// Integer division drops the remainder: 1000 becomes 166, and 5 becomes 0.
int sixth(int v) { return v / layout_miniature_scale; }

}  // namespace

void draw_check_row(TCanvas* c, const AnsiString& caption, bool checked, bool enabled) {
  const TColor ink = enabled ? clBlack : disabled_ink;
  c->Pen->SetWidth(1);
  c->Pen->SetColor(ink);
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(enabled ? clWhite : clBtnFace);
  c->RoundRect(0, 0, 12, 12, 2, 2);
  c->Font->SetColor(ink);
  // The box needed a solid brush; the caption is written with a clear one so that no filled
  // background appears behind the text.
  c->Brush->SetStyle(bsClear);
  c->TextOut(16, 0, caption);
  if (checked)
    for (int row = 0; row < 8; ++row) draw_pattern_row(c, 2, 2 + row, tick_rows[row], enabled);
}

// Only compares addresses and never dereferences the argument, so it may be called with a pointer
// to a window already gone.
bool layout_form_exists(const TQuorvalinForm* form) {
  for (int i = 0; i < main_form_count(); ++i)
    if (main_form_at(i) == form) return true;
  return false;
}

// Like the form lookup, compares addresses only. It walks from the live windows down to their
// columns, so a column is found only while a listed window or tool window still holds it.
bool layout_column_exists(const TQVPanel* column) {
  for (int i = 0; i < main_form_count(); ++i) {
    TQuorvalinForm* f = main_form_at(i);
    if (!f->pages) continue;
    for (TQVPanel2* c : f->pages->columns)
      if (c == column) return true;
  }
  if (c_paint_app* app = get_app())
    for (TToolForm* form : app->tool_forms)
      if (form->column && form->column == column) return true;
  return false;
}

// --- the page ----------------------------------------------------------------------------------

TLayoutCtrl::TLayoutCtrl(TComponent* owner) : sgui::TWinControl2(owner) {
  desktop = new TLayoutDesktop(nullptr, this);
  desktop->SetParent(this);
  desktop->Build();
}

// Selecting the current miniature again, or null, changes nothing. The previous editor is hidden,
// not destroyed, because its miniature keeps the pointer and shows it again on the next selection.
void TLayoutCtrl::Select(LQVCtrl* m) {
  if (!m || m == selected) return;
  if (selected) {
    selected->selected = 0;
    selected->Invalidate();
    if (editor) editor->Hide();
  }
  selected = m;
  m->selected = 1;
  m->Invalidate();
  if (!m->editor) m->editor = m->CreateEditor();
  editor = m->editor;
  editor->SetParent(this);
  editor->Show();
  // Only the shown editor follows a resize, so one that was hidden meanwhile gets its bounds here.
  Arrange();
}

void TLayoutCtrl::Arrange() {
  const int w = ClientWidth(), h = ClientHeight();
  desktop->SetBounds(0, 0, w, h / 2);
  // The editor takes what the halving leaves, so an odd height loses no pixel: of 301, the desktop
  // gets 150 and the editor 151.
  if (editor) editor->SetBounds(0, desktop->Height(), w, h - desktop->Height());
}

void TLayoutCtrl::Resized() {
  sgui::TWinControl2::Resized();
  Arrange();
}

TLayoutDesktop::TLayoutDesktop(TComponent* owner, TLayoutCtrl* layout_ctrl)
    : sgui::TWinControl2(owner), layout_ctrl(layout_ctrl) {}

void TLayoutDesktop::Build() {
  for (int i = 0; i < main_form_count(); ++i) {
    TQuorvalinForm* form = main_form_at(i);
    auto* m = new LQVForm(nullptr, layout_ctrl, form);
    m->SetParent(this);
    m->SetBounds(sixth(form->Left()), sixth(form->Top()), sixth(form->Width()), sixth(form->Height()));
    miniatures.push_back(m);
    // Called after the window's own miniature is stored, which keeps each window ahead of its
    // columns in the list.
    m->AddColumns(this);
  }
  // The tool windows that hold a column (the panel-2 window) show that column alone.
  if (c_paint_app* app = get_app())
    for (TToolForm* form : app->tool_forms) {
      if (!form->column || !form->Visible()) continue;
      auto* m = new LQVPanel(nullptr, layout_ctrl, form->column);
      m->SetParent(this);
      // The bounds are those of the whole tool window, not of the column within it.
      m->SetBounds(sixth(form->Left()), sixth(form->Top()), sixth(form->Width()), sixth(form->Height()));
      miniatures.push_back(m);
    }
}

void TLayoutDesktop::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, Width(), Height()));
  draw_sunken_frame(c, 0, 0, Width(), Height());
}

// --- miniatures ----------------------------------------------------------------------------------

LQVCtrl::LQVCtrl(TComponent* owner, TLayoutCtrl* layout_ctrl) : sgui::TWinControl2(owner), layout_ctrl(layout_ctrl) {}

void LQVCtrl::LeftDown(int, int, WPARAM) {
  // The check must come before Select, since creating a column's editor reads the column's groups.
  if (Alive()) layout_ctrl->Select(this);
}

void LQVCtrl::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(selected ? selected_fill : clBtnFace);
  c->FillRect(TRect(0, 0, Width(), Height()));
  draw_raised_frame(c, 0, 0, Width(), Height());
}

LQVForm::LQVForm(TComponent* owner, TLayoutCtrl* layout_ctrl, TQuorvalinForm* form)
    : LQVCtrl(owner, layout_ctrl), form(form) {}

void LQVForm::AddColumns(TLayoutDesktop* desktop) {
  TQVPages* pages = form->pages;
  if (!pages) return;
  const TPoint origin = form->ClientOrigin();
  // Strip and column positions count from the client area, while the miniature stands for the
  // whole window with its border and title. The difference is added before scaling, so rounding
  // happens once: with dx 8, strip at 0 and column at 52, the left is 60 / 6 = 10, where separate
  // divisions would give 1 + 8 = 9.
  const int dx = origin.x - form->Left(), dy = origin.y - form->Top();
  for (TQVPanel2* column : pages->columns) {
    if (!column || !column->Visible()) continue;
    auto* m = new LQVPanel(nullptr, layout_ctrl, column);
    m->SetParent(this);
    m->SetBounds(sixth(pages->Left() + dx + column->Left()), sixth(pages->Top() + dy + column->Top()),
                 sixth(column->Width()), sixth(column->Height()));
    desktop->miniatures.push_back(m);
  }
}

TCtrlLayoutCtrl* LQVForm::CreateEditor() {
  auto* e = new TFormLayoutCtrl(nullptr, form);
  e->AddRow(new TLayoutHideTabsCheck(nullptr, form));
  e->Stack();
  return e;
}

void LQVForm::Draw() {
  LQVCtrl::Draw();
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsClear);
  c->Font->SetColor(clBlack);
  c->TextOut(Width() / 2 - 30, Height() / 2 - 10, tr("canvas", "キャンバス"));
}

LQVPanel::LQVPanel(TComponent* owner, TLayoutCtrl* layout_ctrl, TQVPanel* column)
    : LQVCtrl(owner, layout_ctrl), column(column) {}

TCtrlLayoutCtrl* LQVPanel::CreateEditor() {
  auto* e = new TPanelLayoutCtrl(nullptr, column);
  e->AddRow(new TLayoutHidePanelCheck(nullptr, column));
  for (c_ctrl_list* group : column->groups) e->AddGroupRow(group);
  e->Stack();
  return e;
}

// --- editors -------------------------------------------------------------------------------------

TCtrlLayoutCtrl::TCtrlLayoutCtrl(TComponent* owner) : TQVScrollBox(owner) {}

void TCtrlLayoutCtrl::AddRow(sgui::TWinControl2* row) {
  row->SetParent(body);
  children.push_back(row);
  rows.push_back(row);
}

// Uses each row's present height, so rows must have their final size before this runs. With a 16
// high check first, the second row starts at 18; if that is 52 high, the third starts at 70.
void TCtrlLayoutCtrl::Stack() {
  int y = 2;
  for (sgui::TWinControl2* row : rows) {
    SetChildBounds(row, 2, y, row->Width(), row->Height());
    y += row->Height();
  }
  Relayout();
}

TFormLayoutCtrl::TFormLayoutCtrl(TComponent* owner, TQuorvalinForm* form) : TCtrlLayoutCtrl(owner), form(form) {}

TPanelLayoutCtrl::TPanelLayoutCtrl(TComponent* owner, TQVPanel* column) : TCtrlLayoutCtrl(owner), column(column) {}

void TPanelLayoutCtrl::AddGroupRow(c_ctrl_list* group) {
  auto* row = new TLayoutCtrlList(nullptr, group, column);
  row->check = new TLayoutCtrlListCheck(nullptr, group, column);
  row->check->SetParent(row);
  for (c_ctrl_info* entry : group->controls) {
    auto* info = new TLayoutCtrlInfo(nullptr, entry, column);
    info->SetParent(row);
    row->infos.push_back(info);
  }
  // Gives the row its height from its checks, which Stack later relies on.
  row->Arrange();
  AddRow(row);
}

// --- group rows ----------------------------------------------------------------------------------

TLayoutCtrlList::TLayoutCtrlList(TComponent* owner, c_ctrl_list* group, TQVPanel* column)
    : sgui::TWinControl2(owner), group(group), column(column) {
  SetBounds(0, 0, check_width, 20);
  add_idle_win_control(this);
}

// Takes the row off the idle list it joined in the constructor, so that it is not polled after
// destruction.
TLayoutCtrlList::~TLayoutCtrlList() { remove_idle_win_control(this); }

// The control checks start at 20, below the group's check, and the row ends at the last one. Two
// controls of height 16 sit at 20 and 36, making the row 52 high; a group without controls is as
// high as its check, 16.
void TLayoutCtrlList::Arrange() {
  int bottom = 0;
  if (check) {
    check->SetBounds(0, 0, Width(), check->Height());
    bottom = check->Height();
  }
  int y = 20;
  for (TLayoutCtrlInfo* info : infos) {
    info->SetBounds(20, y, Width(), info->Height());
    y += info->Height();
    bottom = y;
  }
  SetBounds(Left(), Top(), Width(), bottom);
}

void TLayoutCtrlList::IdleUpdate() {
  // Must precede any use of the group, which is reached through a pointer that may outlive its
  // column.
  if (!layout_column_exists(column)) return;
  const bool on = group->visible != 0;
  for (TLayoutCtrlInfo* info : infos) {
    // Only checks whose state differs are repainted, so an idle pass without a change draws
    // nothing.
    if (info->enabled == on) continue;
    info->enabled = on;
    info->Invalidate();
  }
}

// --- checks --------------------------------------------------------------------------------------

TLayoutCheck::TLayoutCheck(TComponent* owner) : sgui::TWinControl2(owner) { SetBounds(0, 0, check_width, check_height); }

void TLayoutCheck::Draw() {
  TCanvas* c = Canvas();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, Width(), Height()));
  const bool alive = Alive();
  // The short circuit keeps IsChecked, which reads the live object, from running once that object
  // is gone. The caption is the check's own member and can still be drawn, in grey.
  draw_check_row(c, caption, alive && IsChecked(), alive && enabled);
}

TLayoutCtrlListCheck::TLayoutCtrlListCheck(TComponent* owner, c_ctrl_list* group, TQVPanel* column)
    : TLayoutCheck(owner), group(group), column(column) {
  caption = group->caption;
}

bool TLayoutCtrlListCheck::IsChecked() const { return group->visible != 0; }

void TLayoutCtrlListCheck::LeftDown(int, int, WPARAM) {
  if (!Alive()) return;
  group->set_visible(group->visible == 0);
  // Stacking comes after the visibility change so that the column is laid out with the new set.
  // The control checks below are not touched here; they follow at the next idle pass.
  column->StackGroups();
  Invalidate();
}

TLayoutCtrlInfo::TLayoutCtrlInfo(TComponent* owner, c_ctrl_info* entry, TQVPanel* column)
    : TLayoutCheck(owner), entry(entry), column(column) {
  caption = get_control_caption(entry->control_id);
  // Taken from the group at once, so the first paint is right without waiting for an idle pass.
  enabled = entry->group->visible != 0;
}

bool TLayoutCtrlInfo::IsChecked() const { return entry->visible != 0; }

void TLayoutCtrlInfo::LeftDown(int, int, WPARAM) {
  if (!enabled || !Alive()) return;
  entry->set_visible(entry->visible == 0);
  column->StackGroups();
  Invalidate();
}

TLayoutHideTabsCheck::TLayoutHideTabsCheck(TComponent* owner, TQuorvalinForm* form) : TLayoutCheck(owner), form(form) {
  caption = tr("Tab key -> hide Tabs", "タブをTabキーで隠す");
}

// The check is the inverse of the flag: ticked means show_tabs_always is 0. A window without a
// page strip shows unticked, and clicks on it are ignored.
bool TLayoutHideTabsCheck::IsChecked() const { return form->pages && form->pages->show_tabs_always == 0; }

void TLayoutHideTabsCheck::LeftDown(int, int, WPARAM) {
  if (!Alive() || !form->pages) return;
  form->pages->show_tabs_always = form->pages->show_tabs_always ? 0 : 1;
  Invalidate();
}

TLayoutHidePanelCheck::TLayoutHidePanelCheck(TComponent* owner, TQVPanel* column) : TLayoutCheck(owner), column(column) {
  caption = tr("Tab key -> hide", "Tabキーで隠す");
}

bool TLayoutHidePanelCheck::IsChecked() const { return column->show_always == 0; }

void TLayoutHidePanelCheck::LeftDown(int, int, WPARAM) {
  if (!Alive()) return;
  // Any nonzero value becomes 0 and 0 becomes 1. The tick, being the inverse, appears when the
  // flag drops to 0.
  column->show_always = column->show_always ? 0 : 1;
  Invalidate();
}

}  // namespace paint
