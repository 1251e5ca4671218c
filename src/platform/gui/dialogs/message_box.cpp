#include "platform/gui/dialogs/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <algorithm>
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

// A place where the text may break its line, unseen.
constexpr QChar line_break_chance(0x200B);

// text with a line_break_chance inside each word (what lies between two places the line may break)
// wider than width, so that no piece of it is wider.
QString breakable(const QString& text, const QFontMetrics& metrics, int width) {
  QString out;
  QTextBoundaryFinder words(QTextBoundaryFinder::Line, text);
  for (qsizetype from = 0, to = 0; from < text.size(); from = to) {
    to = words.toNextBoundary();
    if (to < 0) to = text.size();
    const QString word = text.mid(from, to - from);
    if (metrics.horizontalAdvance(word.trimmed()) <= width) {
      out += word;
      continue;
    }
    // Between characters only, never inside one (a surrogate pair, a letter and its accent).
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
    qsizetype piece = 0;
    for (qsizetype at = 0, next = 0; (next = characters.toNextBoundary()) > 0; at = next) {
      if (at > piece && metrics.horizontalAdvance(word.mid(piece, next - piece)) > width) {
        out += word.mid(piece, at - piece) + line_break_chance;
        piece = at;
      }
    }
    out += word.mid(piece);
  }
  return out;
}

// The size the window system's frame adds to the box: its own where known already, else the
// active window's (the box is framed as the program's windows are).
QSize frame_of(const QWidget* box) {
  for (const QWidget* w : {box, static_cast<const QWidget*>(QApplication::activeWindow())})
    if (w && w->frameGeometry().size() != w->size()) return w->frameGeometry().size() - w->size();
  return QSize();
}

// Qt sizes a box to its widest word, within limits of its own (the whole screen's width on a small
// screen, its frame left out), and lets a wider word (a path, a long name) run past the box's edge:
// its own break of such a word anywhere is undone when the label lays its text out again. So once
// Qt has sized the box, such a word is broken into pieces no wider than the label, and the box
// takes the height of the text so broken, within the screen with its frame; a text that would
// stand taller than that is cut shorter, marked as cut. Whatever is copied out of the box (Ctrl+C,
// the text selected) is without those breaks.
class breaking_box final : public QMessageBox {
 public:
  explicit breaking_box(const AnsiString& whole_text) : whole_text_(whole_text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::changed, this, [clipboard](QClipboard::Mode mode) {
      // Another program's text is never asked for: that would wait on the program.
      const bool ours = mode == QClipboard::Clipboard   ? clipboard->ownsClipboard()
                        : mode == QClipboard::Selection ? clipboard->ownsSelection()
                                                        : false;
      if (!ours) return;
      if (const QString copied = clipboard->text(mode); copied.contains(line_break_chance))
        clipboard->setText(QString(copied).remove(line_break_chance), mode);
    });
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QMessageBox::showEvent(e);
    auto* label = findChild<QLabel*>("qt_msgbox_label");
    if (!label || !layout()->hasHeightForWidth()) return;  // a text on one line, within Qt's limits
    const QRect screen_room = screen()->availableGeometry();
    const QSize frame = frame_of(this);
    const int box_width = std::min(width(), screen_room.width() - frame.width());
    const int room = label->contentsRect().width() - (width() - box_width);
    int box_height = height();
    for (size_t bytes = shown_text_bytes;; bytes /= 2) {
      label->setText(breakable(qstr(shown_text(whole_text_, bytes)), label->fontMetrics(), room));
      box_height = layout()->totalHeightForWidth(box_width);
      if (bytes < 64 || box_height <= screen_room.height() - frame.height()) break;
    }
    setFixedSize(box_width, box_height);
    // Placed for the size Qt gave it: moved back within the screen where the new size passes it.
    const QSize whole = size() + frame;
    move(std::clamp(x(), screen_room.left(), std::max(screen_room.left(), screen_room.right() + 1 - whole.width())),
         std::clamp(y(), screen_room.top(), std::max(screen_room.top(), screen_room.bottom() + 1 - whole.height())));
  }

 private:
  AnsiString whole_text_;
};

int show_qt_box(const AnsiString& whole_text, const AnsiString& whole_caption, UINT flags) {
  const AnsiString text = shown_text(whole_text, shown_text_bytes);
  const AnsiString caption = shown_text(whole_caption, shown_text_bytes);
  if (!can_show_box()) {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return cancel_answer(flags);
  }
  breaking_box box(whole_text);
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
