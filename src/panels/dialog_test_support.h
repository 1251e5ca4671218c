#pragma once
// What the dialog tests share: a person at the keyboard stood in by the modal hook (the dialog's
// form object is reached through its wrapper while the hook runs), typing and picking in combo
// boxes the way the platform reports them, the error boxes collected, the layout settings held
// in memory, and a data root of the test's own.

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "platform/hook.h"
#include "test_support.h"

namespace dialog_test {

// The user types the text into the combo's field (replacing what it held).
inline void type_into(TComboBox* combo, const std::string& text) {
  QLineEdit* e = combo->combo()->lineEdit();
  const QString t = QString::fromStdString(text);
  e->setText(t);
  Q_EMIT e->textEdited(t);
}

// The user picks item i from the combo's list.
inline void pick(TComboBox* combo, int i) {
  combo->combo()->setCurrentIndex(i);
  Q_EMIT combo->combo()->activated(i);
}

// Answers every modal form with act (which sees the form and returns its modal result), collects
// the captions shown, the error boxes' texts, and keeps the layout settings in memory.
class user {
 public:
  user()
      : modal_(modal_dialog_hook,
               [this](TCustomForm& f) {
                 captions.push_back(f.Caption());
                 return act ? act(f) : static_cast<int>(mrCancel);
               }),
        boxes_(message_box_hook,
               [this](const AnsiString& text, const AnsiString&, UINT) {
                 boxes.push_back(text);
                 return 1;
               }),
        layout_scope_(layout_config_hook, [this] { return &layout; }) {}

  std::function<int(TCustomForm&)> act;
  std::vector<AnsiString> captions;
  std::vector<AnsiString> boxes;
  paint::c_config_file layout{702};

 private:
  hook_scope<decltype(modal_dialog_hook)> modal_;
  hook_scope<decltype(message_box_hook)> boxes_;
  hook_scope<decltype(layout_config_hook)> layout_scope_;
};

// A data root of the test's own, with its config folder, for the life of the object.
class own_data_root {
 public:
  own_data_root() : old_(std::getenv("QUORVALIN_HOME") ? std::getenv("QUORVALIN_HOME") : "") {
    std::filesystem::create_directories(std::string(dir.file("config")));
    ::setenv("QUORVALIN_HOME", dir.path().c_str(), 1);
  }
  ~own_data_root() {
    if (old_.empty()) ::unsetenv("QUORVALIN_HOME");
    else ::setenv("QUORVALIN_HOME", old_.c_str(), 1);
  }
  own_data_root(const own_data_root&) = delete;
  own_data_root& operator=(const own_data_root&) = delete;

  qvtest::scratch_dir dir;

 private:
  std::string old_;
};

}  // namespace dialog_test
