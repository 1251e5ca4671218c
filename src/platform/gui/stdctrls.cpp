#include "platform/gui/stdctrls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

#include "platform/gui/control_widget.h"
#include "platform/gui/forms.h"
#include "platform/gui/guard.h"
#include "platform/gui/qt_bridge.h"

// --- TStrings ----------------------------------------------------------------------------------

int TStrings::IndexOf(const AnsiString& s) const {
  for (int i = 0; i < Count(); ++i)
    if (Strings(i) == s) return i;
  return -1;
}

AnsiString TStrings::Text() const {
  AnsiString t;
  for (int i = 0; i < Count(); ++i) t += Strings(i) + "\r\n";
  return t;
}

void TStrings::SetText(const AnsiString& text) {
  TStringList l;
  l.SetText(text);
  Assign(l);
}

void TStrings::Assign(const TStringList& list) {
  Clear();
  for (int i = 0; i < list.Count(); ++i) Add(list[i]);
}

void TStrings::LoadFromFile(const AnsiString& path) {
  TStringList l;
  l.LoadFromFile(path);
  Assign(l);
}

void TStrings::SaveToFile(const AnsiString& path) const {
  TStringList l;
  for (int i = 0; i < Count(); ++i) l.Add(Strings(i));
  l.SaveToFile(path);
}

// --- TButton -----------------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TWinControl(owner), button_(new QPushButton) {
  // The click comes from the button itself (mouse or Space), not from the press and release.
  ControlStyle = csDoubleClicks;
  tab_stop_ = true;
  create_widget(button_);
  button_->setAutoDefault(false);
  QObject::connect(button_, &QPushButton::clicked, button_, [this] { guarded([&] { Click(); }, this); });
  SetBounds(0, 0, 75, 25);
}

void TButton::SetText(const AnsiString& s) {
  TWinControl::SetText(s);
  button_->setText(qstr(s));
}

void TButton::Click() {
  if (ModalResult != mrNone)
    if (TCustomForm* f = GetParentForm()) f->SetModalResult(ModalResult);
  TWinControl::Click();
}

// --- TLabel ------------------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
  SetBounds(0, 0, 65, 17);
}

void TLabel::SetText(const AnsiString& s) {
  TGraphicControl::SetText(s);
  adjust_size();
}

void TLabel::FontChanged() {
  adjust_size();
  TGraphicControl::FontChanged();
}

void TLabel::SetAutoSize(bool v) {
  auto_size_ = v;
  adjust_size();
}

void TLabel::adjust_size() {
  if (!auto_size_ || WordWrap) return;
  c_gdi_font f(font_);
  c_font_cache& fc = f.cache();
  const QString s = qstr(text_);
  SetBounds(left_, top_, fc.metrics->horizontalAdvance(s), fc.metrics->height());
}

void TLabel::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  if (!Transparent) {
    c->Brush->SetColor(color_);
    c->FillRect(r);
  }
  c->Brush->SetStyle(bsClear);
  if (!enabled_) c->Font->SetColor(clGrayText);
  const int tw = c->TextWidth(text_), th = c->TextHeight(text_);
  int x = 0, y = 0;
  if (Alignment == taRightJustify) x = r.Width() - tw;
  else if (Alignment == taCenter) x = (r.Width() - tw) / 2;
  if (Layout == tlBottom) y = r.Height() - th;
  else if (Layout == tlCenter) y = (r.Height() - th) / 2;
  c->TextRect(r, x, y, text_);
}

// --- TEdit -------------------------------------------------------------------------------------

TEdit::TEdit(TComponent* owner) : TWinControl(owner), edit_(new QLineEdit) {
  color_ = clWindow;
  tab_stop_ = true;
  create_widget(edit_);
  QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this](const QString& t) {
    text_ = astr(t);
    guarded([&] {
      if (OnChange) OnChange(this);
    }, this);
  });
  SetBounds(0, 0, 121, 21);
}

AnsiString TEdit::Text() const { return astr(edit_->text()); }

void TEdit::SetText(const AnsiString& s) {
  text_ = s;
  if (edit_->text() != qstr(s)) edit_->setText(qstr(s));
}

int TEdit::MaxLength() const { return edit_->maxLength() == 32767 ? 0 : edit_->maxLength(); }
void TEdit::SetMaxLength(int n) { edit_->setMaxLength(n <= 0 ? 32767 : n); }
bool TEdit::ReadOnly() const { return edit_->isReadOnly(); }
void TEdit::SetReadOnly(bool v) { edit_->setReadOnly(v); }
void TEdit::SelectAll() { edit_->selectAll(); }

// --- TMemo -------------------------------------------------------------------------------------

namespace {

// The memo's lines are the document's blocks, less the empty one after a final line break. Each
// operation touches only its own line: the document is never rebuilt, so adding or counting a line
// costs the same whatever the memo holds.
class c_memo_lines : public TStrings {
 public:
  explicit c_memo_lines(QPlainTextEdit* e) : e_(e) {}
  int Count() const override {
    // An empty memo has no lines; a final line break does not start one.
    const QTextDocument* d = e_->document();
    if (d->isEmpty()) return 0;
    int n = d->blockCount();
    if (n > 1 && d->lastBlock().length() == 1) --n;
    return n;
  }
  AnsiString Strings(int i) const override {
    if (i < 0 || i >= Count()) throw std::out_of_range("line index");
    return astr(e_->document()->findBlockByNumber(i).text());
  }
  int Add(const AnsiString& s) override {
    const int n = Count();
    Insert(n, s);
    return n;
  }
  void Clear() override { e_->clear(); }
  void Delete(int i) override {
    if (i < 0 || i >= Count()) throw std::out_of_range("line index");
    QTextDocument* d = e_->document();
    const QTextBlock line = d->findBlockByNumber(i);
    QTextCursor c(line);
    // The line with the break after it; the last one keeps the break before it, which ends the
    // line above.
    if (line.next().isValid()) c.setPosition(line.next().position(), QTextCursor::KeepAnchor);
    else c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
  }
  void Insert(int i, const AnsiString& s) override {
    const int n = Count();
    i = std::clamp(i, 0, n);
    QTextDocument* d = e_->document();
    if (i < n) {
      QTextCursor c(d->findBlockByNumber(i));
      c.insertText(qstr(s));
      c.insertBlock();
    } else if (n > 0 && d->lastBlock().length() == 1) {
      // Into the empty block that a final line break left.
      QTextCursor c(d->lastBlock());
      c.insertText(qstr(s));
    } else {
      // A log's way in: the view follows the end while it shows the end. The editor follows by
      // itself only while the last line fits in the view: after a line taller than the view, it
      // stops a row short of the end and stays there. So the view is taken to the end here, once
      // the lines are laid out (the end is known only then).
      QScrollBar* bar = e_->verticalScrollBar();
      const bool at_end = bar->value() >= bar->maximum();
      e_->appendPlainText(qstr(s));
      if (at_end) QTimer::singleShot(0, e_, [bar] { bar->setValue(bar->maximum()); });
    }
    keep_last_lines();
  }

  // Drops the first lines past max_lines (0: none). Not the document's own block limit: that
  // walks the cursor over each line it drops, laying every one of them out first.
  void keep_last_lines() {
    QTextDocument* d = e_->document();
    if (max_lines <= 0 || d->blockCount() <= max_lines) return;
    QTextCursor c(d);
    // Inside an edit block the cursor places itself without laying its line out.
    c.beginEditBlock();
    c.setPosition(d->findBlockByNumber(d->blockCount() - max_lines).position(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.endEditBlock();
  }

  int max_lines = 0;

 private:
  QPlainTextEdit* e_;
};

}  // namespace

TMemo::TMemo(TComponent* owner) : TWinControl(owner), editor_(new QPlainTextEdit) {
  color_ = clWindow;
  tab_stop_ = true;
  create_widget(editor_);
  watch_native_child(editor_->viewport());
  editor_->setTabChangesFocus(true);
  lines_ = std::make_unique<c_memo_lines>(editor_);
  QObject::connect(editor_, &QPlainTextEdit::textChanged, editor_, [this] {
    guarded([&] {
      if (OnChange) OnChange(this);
    }, this);
  });
  SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() = default;

AnsiString TMemo::Text() const {
  AnsiString t = astr(editor_->toPlainText());
  // The platform's memo separates lines with CR LF.
  AnsiString out;
  for (char c : t) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

void TMemo::SetText(const AnsiString& s) {
  AnsiString t;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      t += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      t += s[i];
    }
  }
  editor_->setPlainText(qstr(t));
}

bool TMemo::ReadOnly() const { return editor_->isReadOnly(); }
void TMemo::SetReadOnly(bool v) { editor_->setReadOnly(v); }
void TMemo::SetWordWrap(bool v) { editor_->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); }
void TMemo::SetWantTabs(bool v) { editor_->setTabChangesFocus(!v); }
void TMemo::SetMaxLines(int n) {
  auto& lines = static_cast<c_memo_lines&>(*lines_);
  lines.max_lines = std::max(n, 0);
  // Dropped lines are not for undoing, and a document that undoes nothing frees their text.
  if (n > 0) editor_->setUndoRedoEnabled(false);
  lines.keep_last_lines();
}

// --- TComboBox ---------------------------------------------------------------------------------

namespace {

class c_combo_items : public TStrings {
 public:
  explicit c_combo_items(QComboBox* c, bool* setting) : c_(c), setting_(setting) {}
  int Count() const override { return c_->count(); }
  AnsiString Strings(int i) const override {
    if (i < 0 || i >= Count()) throw std::out_of_range("item index");
    return astr(c_->itemText(i));
  }
  int Add(const AnsiString& s) override {
    keep_text([&] { c_->addItem(qstr(s)); });
    return Count() - 1;
  }
  void Clear() override {
    keep_text([&] { c_->clear(); });
  }
  void Delete(int i) override {
    if (i < 0 || i >= Count()) throw std::out_of_range("item index");
    keep_text([&] { c_->removeItem(i); });
  }
  void Insert(int i, const AnsiString& s) override {
    keep_text([&] { c_->insertItem(std::clamp(i, 0, Count()), qstr(s)); });
  }

 private:
  // Changing the items changes neither the shown text nor the selection, as on the platform.
  template <typename F>
  void keep_text(F f) {
    *setting_ = true;
    const QString text = c_->currentText();
    const bool editable = c_->isEditable();
    f();
    if (editable) {
      c_->setCurrentIndex(-1);
      c_->setEditText(text);
    }
    *setting_ = false;
  }
  QComboBox* c_;
  bool* setting_;
};

}  // namespace

namespace {

// A list opened from a press takes the pointer: the release goes to the list, so a capture the
// press set would stay with the combo box, and the next click anywhere would reach it instead.
class c_combo_widget : public QComboBox {
 public:
  void showPopup() override {
    ReleaseCapture();
    QComboBox::showPopup();
  }
};

}  // namespace

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner), combo_(new c_combo_widget) {
  color_ = clWindow;
  tab_stop_ = true;
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);
  create_widget(combo_);
  items_ = std::make_unique<c_combo_items>(combo_, &setting_);
  connect_edit();
  // A pick from the list is a user change.
  QObject::connect(combo_, &QComboBox::activated, combo_, [this](int) {
    guarded([&] {
      text_ = astr(combo_->currentText());
      if (OnSelect) OnSelect(this);
      if (OnChange) OnChange(this);
    }, this);
  });
  SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() = default;

void TComboBox::connect_edit() {
  if (QLineEdit* e = combo_->lineEdit()) {
    watch_native_child(e);
    // textEdited follows typing only, never text the program sets.
    QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString& t) {
      if (setting_) return;
      guarded([&] {
        text_ = astr(t);
        if (OnChange) OnChange(this);
      }, this);
    });
  }
}

AnsiString TComboBox::Text() const { return astr(combo_->currentText()); }

void TComboBox::SetText(const AnsiString& s) {
  setting_ = true;
  text_ = s;
  if (combo_->isEditable()) {
    const int i = combo_->findText(qstr(s));
    combo_->setCurrentIndex(i);
    combo_->setEditText(qstr(s));
  } else {
    combo_->setCurrentIndex(combo_->findText(qstr(s)));
  }
  setting_ = false;
}

int TComboBox::ItemIndex() const {
  const int i = combo_->currentIndex();
  if (i >= 0 && combo_->isEditable() && combo_->itemText(i) != combo_->currentText()) return -1;
  return i;
}

void TComboBox::SetItemIndex(int i) {
  setting_ = true;
  combo_->setCurrentIndex(i);
  if (i < 0 && combo_->isEditable()) combo_->setEditText(QString());
  text_ = astr(combo_->currentText());
  setting_ = false;
}

void TComboBox::SetStyle(TComboBoxStyle s) {
  style_ = s;
  setting_ = true;
  combo_->setEditable(s != csDropDownList);
  setting_ = false;
  connect_edit();
}

void TComboBox::SetDropDownCount(int n) { combo_->setMaxVisibleItems(std::max(n, 1)); }

// --- group box and panel -----------------------------------------------------------------------

void draw_bevel(TCanvas* c, const TRect& r, TBevelCut cut) {
  if (cut == bvNone || cut == bvSpace || r.IsEmpty()) return;
  const TColor light = clBtnHighlight, dark = clBtnShadow;
  const TColor tl = cut == bvRaised ? light : dark, br = cut == bvRaised ? dark : light;
  c->Pen->SetStyle(psSolid);
  c->Pen->SetWidth(1);
  c->Pen->SetColor(tl);
  c->MoveTo(r.Left, r.Bottom - 1);
  c->LineTo(r.Left, r.Top);
  c->LineTo(r.Right - 1, r.Top);
  c->Pen->SetColor(br);
  c->LineTo(r.Right - 1, r.Bottom - 1);
  c->LineTo(r.Left, r.Bottom - 1);
}

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetBounds(0, 0, 185, 105);
}

void TGroupBox::Paint() {
  TCanvas* c = Canvas();
  const int th = c->TextHeight("0");
  const TRect frame(0, th / 2, width_, height_);
  draw_bevel(c, frame, bvLowered);
  draw_bevel(c, TRect(frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom), bvRaised);
  if (!text_.IsEmpty()) {
    c->Brush->SetColor(color_);
    c->Font->SetColor(enabled_ ? font_.Color() : clGrayText);
    c->TextOut(8, 0, text_);
  }
}

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetBounds(0, 0, 185, 41);
}

void TPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  for (int i = 0; i < BevelWidth; ++i) {
    draw_bevel(c, r, BevelOuter);
    if (BevelOuter != bvNone) r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  for (int i = 0; i < BevelWidth; ++i) {
    draw_bevel(c, r, BevelInner);
    if (BevelInner != bvNone) r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  if (!text_.IsEmpty()) {
    c->Brush->SetStyle(bsClear);
    c->Font->SetColor(enabled_ ? font_.Color() : clGrayText);
    const int tw = c->TextWidth(text_), th = c->TextHeight(text_);
    int x = r.Left;
    if (Alignment == taCenter) x = (width_ - tw) / 2;
    else if (Alignment == taRightJustify) x = r.Right - tw;
    c->TextRect(r, x, (height_ - th) / 2, text_);
  }
  if (OnPaint) OnPaint(this);
}
