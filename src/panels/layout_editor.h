#pragma once
// The layout page: what the panel columns show. Its upper half is a desktop of miniatures, one
// sixth of the screen size, of every document window with its visible side columns and of each
// tool window that has a column; its lower half is the editor of the selected miniature. A
// window's editor has the "hide tabs" check; a column's the "hide" check and one row per control
// group with a check for the group and one per control. Each click changes the live column at
// once (controls created or released, the column stacked again).
//
// The desktop is built once, when the page is made; windows opened or moved later show when the
// page is opened again. Editors are made on first selection and live as long as the page. The
// miniatures and editors only refer to the windows and columns they stand for: a window closed
// while the page is open leaves its miniature and checks inert (drawn empty, clicks ignored,
// nothing polled), since they must not reach what went with it.

#include <vector>

#include "widgets/control_bases.h"
#include "widgets/scroll_box.h"

class TCanvas;
class TToolForm;

namespace paint {

class TQuorvalinForm;
class TQVPanel;
class c_ctrl_list;
class c_ctrl_info;
class TLayoutDesktop;
class TCtrlLayoutCtrl;
class LQVCtrl;

// The scale of the desktop's miniatures.
constexpr int layout_miniature_scale = 6;

// A check of the layout page: a 12 x 12 rounded box, white when enabled, button face when not,
// its outline and caption black (grey 0x808080 when disabled), the caption at (16, 0), and the
// tick when checked.
void draw_check_row(TCanvas* canvas, const AnsiString& caption, bool checked, bool enabled);

// Whether the document window, or the column, still exists.
bool layout_form_exists(const TQuorvalinForm* form);
bool layout_column_exists(const TQVPanel* column);

class TLayoutCtrl : public sgui::TWinControl2 {
 public:
  explicit TLayoutCtrl(TComponent* owner);

  LQVCtrl* selected = nullptr;
  TLayoutDesktop* desktop = nullptr;
  TCtrlLayoutCtrl* editor = nullptr;  // the one shown

  void Select(LQVCtrl* m);
  void Arrange();
  void Resized() override;
};

class TLayoutDesktop : public sgui::TWinControl2 {
 public:
  TLayoutDesktop(TComponent* owner, TLayoutCtrl* layout_ctrl);

  TLayoutCtrl* layout_ctrl;
  std::vector<LQVCtrl*> miniatures;  // children, in building order (columns after their window)

  void Build();
  void Draw() override;
};

class LQVCtrl : public sgui::TWinControl2 {
 public:
  LQVCtrl(TComponent* owner, TLayoutCtrl* layout_ctrl);

  unsigned char selected = 0;
  TCtrlLayoutCtrl* editor = nullptr;
  TLayoutCtrl* layout_ctrl;

  virtual TCtrlLayoutCtrl* CreateEditor() = 0;
  virtual bool Alive() const = 0;
  void LeftDown(int x, int y, WPARAM keys) override;
  void Draw() override;
};

class LQVForm : public LQVCtrl {
 public:
  LQVForm(TComponent* owner, TLayoutCtrl* layout_ctrl, TQuorvalinForm* form);

  TQuorvalinForm* form;

  // A miniature inside this one for each visible column of the window's page strip.
  void AddColumns(TLayoutDesktop* desktop);
  TCtrlLayoutCtrl* CreateEditor() override;
  bool Alive() const override { return layout_form_exists(form); }
  void Draw() override;
};

class LQVPanel : public LQVCtrl {
 public:
  LQVPanel(TComponent* owner, TLayoutCtrl* layout_ctrl, TQVPanel* column);

  TQVPanel* column;

  TCtrlLayoutCtrl* CreateEditor() override;
  bool Alive() const override { return layout_column_exists(column); }
};

// An editor: a scrolling list of rows.
class TCtrlLayoutCtrl : public TQVScrollBox {
 public:
  explicit TCtrlLayoutCtrl(TComponent* owner);

  std::vector<sgui::TWinControl2*> rows;  // children of the body, in order

  void AddRow(sgui::TWinControl2* row);
  // Rows at content (2, y), y from 2 down; then the box places them.
  void Stack();
};

class TFormLayoutCtrl : public TCtrlLayoutCtrl {
 public:
  TFormLayoutCtrl(TComponent* owner, TQuorvalinForm* form);
  TQuorvalinForm* form;
};

class TPanelLayoutCtrl : public TCtrlLayoutCtrl {
 public:
  TPanelLayoutCtrl(TComponent* owner, TQVPanel* column);
  TQVPanel* column;

  void AddGroupRow(c_ctrl_list* group);
};

class TLayoutCtrlListCheck;
class TLayoutCtrlInfo;

// One group's row: its check and the checks of its controls, which are enabled only while the
// group is shown (polled at idle time).
class TLayoutCtrlList : public sgui::TWinControl2 {
 public:
  TLayoutCtrlList(TComponent* owner, c_ctrl_list* group, TQVPanel* column);
  ~TLayoutCtrlList() override;

  std::vector<TLayoutCtrlInfo*> infos;  // children
  c_ctrl_list* group;
  TQVPanel* column;
  TLayoutCtrlListCheck* check = nullptr;

  void Arrange();
  void IdleUpdate() override;
};

class TLayoutCheck : public sgui::TWinControl2 {
 public:
  explicit TLayoutCheck(TComponent* owner);

  AnsiString caption;
  bool enabled = true;

  virtual bool IsChecked() const = 0;
  // Whether what the check stands for still exists.
  virtual bool Alive() const = 0;
  void Draw() override;
};

class TLayoutCtrlListCheck : public TLayoutCheck {
 public:
  TLayoutCtrlListCheck(TComponent* owner, c_ctrl_list* group, TQVPanel* column);
  c_ctrl_list* group;
  TQVPanel* column;
  bool IsChecked() const override;
  bool Alive() const override { return layout_column_exists(column); }
  void LeftDown(int x, int y, WPARAM keys) override;
};

class TLayoutCtrlInfo : public TLayoutCheck {
 public:
  TLayoutCtrlInfo(TComponent* owner, c_ctrl_info* entry, TQVPanel* column);
  c_ctrl_info* entry;
  TQVPanel* column;
  bool IsChecked() const override;
  bool Alive() const override { return layout_column_exists(column); }
  // Ignored while disabled.
  void LeftDown(int x, int y, WPARAM keys) override;
};

class TLayoutHideTabsCheck : public TLayoutCheck {
 public:
  TLayoutHideTabsCheck(TComponent* owner, TQuorvalinForm* form);
  TQuorvalinForm* form;
  bool IsChecked() const override;
  bool Alive() const override { return layout_form_exists(form); }
  void LeftDown(int x, int y, WPARAM keys) override;
};

class TLayoutHidePanelCheck : public TLayoutCheck {
 public:
  TLayoutHidePanelCheck(TComponent* owner, TQVPanel* column);
  TQVPanel* column;
  bool IsChecked() const override;
  bool Alive() const override { return layout_column_exists(column); }
  void LeftDown(int x, int y, WPARAM keys) override;
};

}  // namespace paint
