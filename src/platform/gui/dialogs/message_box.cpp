#include "platform/gui/dialogs/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

#include "foundation/language.h"
#include "platform/gui/application.h"
#include "platform/gui/forms.h"
#include "platform/gui/qt_bridge.h"
#include "platform/shown_text.h"

namespace {

struct button_def {
  int id;
  const char* en;
  const char* ja;
};

constexpr button_def ok_b{IDOK, "OK", "OK"};
constexpr button_def cancel_b{IDCANCEL, "Cancel", "キャンセル"};
constexpr button_def yes_b{IDYES, "&Yes", "はい(&Y)"};
constexpr button_def no_b{IDNO, "&No", "いいえ(&N)"};
constexpr button_def abort_b{IDABORT, "&Abort", "中止(&A)"};
constexpr button_def retry_b{IDRETRY, "&Retry", "再試行(&R)"};
constexpr button_def ignore_b{IDIGNORE, "&Ignore", "無視(&I)"};

std::vector<button_def> buttons_of(UINT flags) {
  switch (flags & 0xF) {
    case MB_OKCANCEL: return {ok_b, cancel_b};
    case MB_ABORTRETRYIGNORE: return {abort_b, retry_b, ignore_b};
    case MB_YESNOCANCEL: return {yes_b, no_b, cancel_b};
    case MB_YESNO: return {yes_b, no_b};
    case MB_RETRYCANCEL: return {retry_b, cancel_b};
    default: return {ok_b};
  }
}

bool can_show_box() {
  return qApp && Application && !Application->Terminated() && !QApplication::startingUp() &&
         !QApplication::closingDown();
}

int show_qt_box(const AnsiString& whole_text, const AnsiString& whole_caption, UINT flags) {
  const AnsiString text = shown_text(whole_text, shown_text_bytes);
  const AnsiString caption = shown_text(whole_caption, shown_text_bytes);
  if (!can_show_box()) {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return cancel_answer(flags);
  }
  QMessageBox box;
  box.setWindowTitle(qstr(caption));
  box.setText(qstr(text));
  switch (flags & 0xF0) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  const std::vector<button_def> defs = buttons_of(flags);
  const bool english = g_language_english != 0;
  std::vector<std::pair<QPushButton*, int>> made;
  for (const button_def& d : defs) {
    const QMessageBox::ButtonRole role =
        d.id == IDCANCEL || d.id == IDNO ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
    QPushButton* b = box.addButton(qstr(english ? d.en : d.ja), role);
    made.emplace_back(b, d.id);
  }
  const size_t def = std::min<size_t>((flags >> 8) & 0xF, made.size() - 1);
  box.setDefaultButton(made[def].first);
  const int cancel = cancel_answer(flags);
  for (auto& [b, id] : made)
    if (id == cancel) box.setEscapeButton(b);
  {
    c_modal_window_scope above(&box);
    box.exec();
  }
  for (auto& [b, id] : made)
    if (box.clickedButton() == b) return id;
  return cancel;
}

}  // namespace

hook<int(const AnsiString&, const AnsiString&, UINT)> message_box_hook(show_qt_box);

int cancel_answer(UINT flags) {
  switch (flags & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

int MessageBox(HWND, const AnsiString& text, const AnsiString& caption, UINT flags) {
  return message_box_hook(text, caption, flags);
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT flags) {
  return MessageBox(owner, AnsiString(text), AnsiString(caption), flags);
}

void ShowMessage(const AnsiString& text) {
  MessageBox(nullptr, text, Application ? Application->Title : AnsiString(), MB_OK);
}
