#pragma once
// The standard controls of the platform library: push buttons, labels, edit lines, memos,
// combo boxes, group boxes and panels. Buttons, edit lines, memos and combo boxes are Qt's own
// widgets (keyboard, selection, input methods), with their input routed through WndProc first;
// labels, group boxes and panels draw themselves.
//
// Change events: an edit line's or memo's OnChange follows every change of its text, also one
// made by the program (as the platform's); a combo box's OnChange follows the user's changes
// only (typing or picking an item), never Text or ItemIndex set by the program.

#include "platform/gui/controls.h"
#include "platform/text_list.h"

class QPushButton;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);
  void SetText(const AnsiString& s) override;
  // Sets the form's modal result (when not 0), then runs OnClick.
  void Click() override;
  TModalResult ModalResult = mrNone;
  bool Default = false;  // pressed by Enter in its form
  bool Cancel = false;   // pressed by Esc in its form

 private:
  QPushButton* button_;
};

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);
  void SetText(const AnsiString& s) override;
  void FontChanged() override;
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool v);
  TAlignment Alignment = taLeftJustify;
  TTextLayout Layout = tlTop;
  bool Transparent = false;
  bool WordWrap = false;

 protected:
  void Paint() override;

 private:
  void adjust_size();
  bool auto_size_ = true;
};

// A list of text lines shown by a control (a memo's lines, a combo box's items).
class TStrings {
 public:
  virtual ~TStrings() = default;
  virtual int Count() const = 0;
  virtual AnsiString Strings(int i) const = 0;
  AnsiString operator[](int i) const { return Strings(i); }
  virtual int Add(const AnsiString& s) = 0;
  virtual void Clear() = 0;
  virtual void Delete(int i) = 0;
  virtual void Insert(int i, const AnsiString& s) = 0;
  int IndexOf(const AnsiString& s) const;
  // Every line followed by CR LF.
  AnsiString Text() const;
  void SetText(const AnsiString& text);
  void Assign(const TStringList& list);
  // Throws EFOpenError when the file cannot be read; writes through a checked stream.
  void LoadFromFile(const AnsiString& path);
  void SaveToFile(const AnsiString& path) const;
};

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* owner);
  AnsiString Text() const override;
  void SetText(const AnsiString& s) override;
  int MaxLength() const;
  void SetMaxLength(int n);
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  void SelectAll();
  TNotifyEvent OnChange;

 private:
  QLineEdit* edit_;
};

class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* owner);
  ~TMemo() override;
  AnsiString Text() const override;
  void SetText(const AnsiString& s) override;
  TStrings* Lines() { return lines_.get(); }
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  void SetWordWrap(bool v);
  void SetWantTabs(bool v);
  // Keeps at most n lines (0: no limit): a line added past them drops the first one. A memo that
  // keeps so many lines has no undo.
  void SetMaxLines(int n);
  TNotifyEvent OnChange;
  QPlainTextEdit* editor() const { return editor_; }

 private:
  QPlainTextEdit* editor_;
  std::unique_ptr<TStrings> lines_;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* owner);
  ~TComboBox() override;
  AnsiString Text() const override;
  void SetText(const AnsiString& s) override;
  TStrings* Items() { return items_.get(); }
  int ItemIndex() const;
  void SetItemIndex(int i);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle s);
  void SetDropDownCount(int n);
  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  QComboBox* combo() const { return combo_; }

 private:
  void connect_edit();
  QComboBox* combo_;
  std::unique_ptr<TStrings> items_;
  TComboBoxStyle style_ = csDropDown;
  bool setting_ = false;
};

class TGroupBox : public TCustomControl {
 public:
  explicit TGroupBox(TComponent* owner);

 protected:
  void Paint() override;
};

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public TCustomControl {
 public:
  explicit TPanel(TComponent* owner);
  TBevelCut BevelOuter = bvRaised;
  TBevelCut BevelInner = bvNone;
  int BevelWidth = 1;
  TAlignment Alignment = taCenter;
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
};

// A one-pixel bevel: the top and left edges in one colour, the right and bottom in the other.
void draw_bevel(TCanvas* canvas, const TRect& r, TBevelCut cut);
