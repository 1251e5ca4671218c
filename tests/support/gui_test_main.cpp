// The window tests' main: Qt's offscreen platform unless another is asked for, a fresh data
// root, and the application object. No window test may wait for a person: a message box, file
// dialog or modal form that a test did not answer with its own hook fails that test and is
// answered with its cancelling choice; a popup menu nobody answered fails it and picks nothing.

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>

#include "platform/gui/application.h"
#include "platform/gui/dialogs/dialogs.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/process_setup.h"
#include "test_support.h"

namespace {

QtMessageHandler g_default_handler = nullptr;

// The offscreen platform says so whenever a window is raised or grabs the keyboard; that is
// expected there and only hides real warnings.
void quiet_offscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith("This plugin does not support")) return;
  if (g_default_handler) g_default_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  process_setup();
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qvtest::fresh_data_root root;
  const std::string runtime = root.path() + "/runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  g_default_handler = qInstallMessageHandler(quiet_offscreen);
  int rc = 0;
  {
    TApplication app(argc, argv);
    app.Title = "Quorvalin";
    message_box_hook.install([](const AnsiString& text, const AnsiString& caption, UINT flags) {
      ADD_FAILURE() << "unexpected message box [" << caption << "] " << text;
      return cancel_answer(flags);
    });
    file_dialog_hook.install([](file_dialog_request& r) {
      ADD_FAILURE() << "unexpected file dialog (filter " << r.filter << ")";
      return false;
    });
    modal_dialog_hook.install([](TCustomForm& form) {
      ADD_FAILURE() << "unexpected modal form " << form.Caption();
      return mrCancel;
    });
    popup_menu_hook.install([](TPopupMenu& menu, int x, int y) -> TMenuItem* {
      ADD_FAILURE() << "unexpected popup menu at (" << x << ", " << y << ") with " << menu.Items()->Count()
                    << " items";
      return nullptr;
    });
    rc = RUN_ALL_TESTS();
    popup_menu_hook.reset();
    message_box_hook.reset();
    file_dialog_hook.reset();
    modal_dialog_hook.reset();
  }
  return rc;
}
