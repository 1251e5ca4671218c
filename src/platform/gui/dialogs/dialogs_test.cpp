// Message boxes and file dialogs answered by hooks, without a window; the program's open and
// save dialogs with their remembered folders and proposed names.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>

#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/language.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs/dialogs.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
#include "test_support.h"

namespace {

// Counts the application's top-level widgets, hidden ones included. Tests compare the count before
// and after a call to show that a hook's answer left no window behind.
int windows() { return static_cast<int>(QApplication::topLevelWidgets().size()); }

TEST(MessageBoxes, AHookAnswersWithoutAWindow) {
  struct seen_box {
    AnsiString text, caption;
    UINT flags;
  };
  std::vector<seen_box> seen;
  // Records each call and answers No to both, so the one hook is seen to serve MessageBox and
  // ShowMessage alike.
  hook_scope<decltype(message_box_hook)> box(message_box_hook, [&](const AnsiString& t, const AnsiString& c, UINT f) {
    seen.push_back({t, c, f});
    return IDNO;
  });
  const int before = windows();
  EXPECT_EQ(MessageBox(nullptr, "保存しますか", "Quorvalin", MB_YESNOCANCEL | MB_ICONWARNING), IDNO);
  ShowMessage("done");
  EXPECT_EQ(windows(), before);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, "保存しますか");
  // The flags reach the hook unchanged: 0x03 for Yes, No and Cancel, joined with 0x30 for the
  // warning icon.
  EXPECT_EQ(seen[0].flags, 0x33u);
  // ShowMessage takes this caption from Application->Title, so the test needs a living application
  // object with that title; without one the caption would be empty.
  EXPECT_EQ(seen[1].caption, "Quorvalin") << "the application's title";
  EXPECT_EQ(seen[1].flags, MB_OK);
}

// cancel_answer looks at the low four bits only. The last row adds an icon to an OK box to show
// that the higher bits do not change the answer.
TEST(MessageBoxes, TheAnswerOfABoxClosedWithoutAChoice) {
  const std::pair<UINT, int> table[] = {
      {MB_OK, IDOK},         {MB_OKCANCEL, IDCANCEL},   {MB_YESNOCANCEL, IDCANCEL},
      {MB_YESNO, IDNO},      {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_OK | MB_ICONERROR, IDOK},
  };
  for (auto [flags, answer] : table) EXPECT_EQ(cancel_answer(flags), answer) << flags;
}

TEST(FileDialogs, FiltersBecomeQtNameFilters) {
  // The first list ends in a semicolon, whose empty last piece must add neither a pattern nor a
  // trailing space. The descriptions pass through as they are.
  EXPECT_EQ(qt_name_filters("すべてのﾌｧｲﾙ|*.qv;*.psd;*.apd;|psdﾌｧｲﾙ|*.psd"),
            (std::vector<AnsiString>{"すべてのﾌｧｲﾙ (*.qv *.psd *.apd)", "psdﾌｧｲﾙ (*.psd)"}));
  EXPECT_EQ(qt_name_filters("qvb|*.qvb"), (std::vector<AnsiString>{"qvb (*.qvb)"}));
  EXPECT_TRUE(qt_name_filters("").empty());
}

// Runs one dialog twice, since only a name without an extension may be extended. The hook holds
// answer by reference, so assigning it between the runs changes what the second run chooses.
TEST(FileDialogs, AHookChoosesAndTheDefaultExtensionIsAdded) {
  std::vector<file_dialog_request> asked;
  AnsiString answer = "/tmp/pictures/cat";
  hook_scope<decltype(file_dialog_hook)> fd(file_dialog_hook, [&](file_dialog_request& r) {
    // Copied before the answer is filled in, so asked shows the request as Execute built it.
    asked.push_back(r);
    r.chosen = answer;
    r.filter_index = 2;
    return true;
  });
  const int before = windows();
  TSaveDialog d(nullptr);
  d.Filter = "psd|*.psd|png|*.png";
  d.DefaultExt = "psd";
  d.InitialDir = "/tmp";
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName, "/tmp/pictures/cat.psd");
  // The hook's filter number comes back into the dialog's own field, which therefore starts the
  // second run at 2.
  EXPECT_EQ(d.FilterIndex, 2);
  answer = "/tmp/pictures/cat.png";
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName, "/tmp/pictures/cat.png") << "a typed extension is kept";
  EXPECT_EQ(windows(), before);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0].save);
  EXPECT_EQ(asked[0].initial_dir, "/tmp");
  EXPECT_EQ(asked[0].filter, "psd|*.psd|png|*.png");
}

// Execute returns before it writes any field when the hook says no, so the name set beforehand
// survives.
TEST(FileDialogs, ACancelledDialogChangesNothing) {
  hook_scope<decltype(file_dialog_hook)> fd(file_dialog_hook, [](file_dialog_request&) { return false; });
  TOpenDialog d(nullptr);
  d.FileName = "/tmp/before.psd";
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(d.FileName, "/tmp/before.psd");
}

// Gives the dialogs a configuration in memory and a hook in place of the user. A test sets answer
// to the path to be chosen; left empty, it makes the dialog a cancelled one. config_ is declared
// before the hook that hands out its address, so it is destroyed after that hook's scope has
// ended.
class QvDialogs : public ::testing::Test {
 protected:
  QvDialogs()
      : config_(700),
        main_config_(main_config_hook, [this] { return &config_; }),
        dialog_(file_dialog_hook, [this](file_dialog_request& r) {
          // Stored before the answer is decided, so a cancelled dialog can be inspected through
          // requests.back() too.
          requests.push_back(r);
          if (answer.IsEmpty()) return false;
          r.chosen = answer;
          return true;
        }) {}
  paint::c_config_file config_;
  hook_scope<decltype(main_config_hook)> main_config_;
  hook_scope<decltype(file_dialog_hook)> dialog_;
  std::vector<file_dialog_request> requests;
  AnsiString answer;
  qvtest::scratch_dir dir;
};

// The remembered folder belongs to the key and not to the dialog object: a choice in the save
// dialog moves the open dialog with the same key, while a third dialog with another key still
// starts at the default.
TEST_F(QvDialogs, FoldersAreRememberedPerKey) {
  paint::c_qv_save_dialog save("swatch_dialog");
  paint::c_qv_open_dialog open("swatch_dialog");
  paint::c_qv_open_dialog other("file_dialog3");
  answer = dir.file("colours.act");
  ASSERT_TRUE(save.execute("colours.act"));
  EXPECT_EQ(requests.back().initial_dir, qvtest::data_root()) << "the first time, the folder of the program";
  EXPECT_EQ(save.get_file_name(), dir.file("colours.act"));
  // The key's name with ".dir" appended is the configuration entry, and it holds the folder alone,
  // without the file's name.
  EXPECT_EQ(config_.get_string("swatch_dialog.dir", ""), dir.path());
  // From here on the fixture's hook cancels; the requests still show which folder each dialog
  // would have opened in.
  answer = "";
  EXPECT_FALSE(open.execute());
  EXPECT_EQ(requests.back().initial_dir, dir.path()) << "the same key opens where the last choice was";
  EXPECT_FALSE(other.execute());
  EXPECT_EQ(requests.back().initial_dir, qvtest::data_root()) << "another key keeps its own folder";
  EXPECT_EQ(save.get_file_name(), dir.file("colours.act")) << "a cancel keeps the last choice";
}

// The folder is written only after a choice. The test looks for the entry itself, because reading
// it with a default could not tell a missing entry from a stored one.
TEST_F(QvDialogs, ACancelStoresNoFolder) {
  paint::c_qv_save_dialog save("file_dialog2");
  EXPECT_FALSE(save.execute("a.png"));
  EXPECT_EQ(config_.find_item("file_dialog2.dir"), nullptr);
}

TEST_F(QvDialogs, TheSaveDialogProposesTheNameWithoutItsExtension) {
  paint::c_qv_save_dialog save("file_dialog");
  // Only the last extension goes, so "word.second.psd" leaves "word.second". The three empty
  // proposals hold a slash, a colon and a semicolon, each of which rejects the whole name instead
  // of being cut out.
  const std::pair<const char*, const char*> table[] = {
      {"word.second.psd", "word.second"}, {"name", "name"}, {"a/b.psd", ""},
      {"あ.psd", "あ"},                   {"c:x.psd", ""},  {"a;b.psd", ""},
  };
  for (auto [given, proposed] : table) {
    save.execute(given);
    EXPECT_EQ(requests.back().file_name, proposed) << given;
  }
  // Up to 255 bytes, the longest name of a file; a script's name of 16 MiB is not proposed.
  save.execute(std::string(251, 'n') + ".psd");
  EXPECT_EQ(requests.back().file_name, std::string(251, 'n'));
  // The limit applies to the name before its extension is cut: 251 + 4 = 255 bytes pass, while 252
  // + 4 = 256 do not, although the 252 bytes left after the cut would fit.
  save.execute(std::string(252, 'n') + ".psd");
  EXPECT_EQ(requests.back().file_name, "");
  save.execute(std::string(16u << 20, 'n') + ".psd");
  EXPECT_TRUE(requests.back().file_name.empty());
  EXPECT_TRUE(requests.back().options & ofOverwritePrompt);
  EXPECT_TRUE(requests.back().options & ofHideReadOnly);
}

// The filter and extension live in the dialog object held by save, and execute renews only the
// folder, the proposed name and the options. Setting them once must therefore serve the second run
// as well.
TEST_F(QvDialogs, FilterAndDefaultExtensionStayBetweenRuns) {
  paint::c_qv_save_dialog save("file_dialog");
  save.set_filter("qeﾌｧｲﾙ|*.qe");
  save.set_default_ext("qe");
  answer = dir.file("strokes");
  ASSERT_TRUE(save.execute(""));
  EXPECT_EQ(save.get_file_name(), dir.file("strokes.qe"));
  save.execute("");
  EXPECT_EQ(requests.back().filter, "qeﾌｧｲﾙ|*.qe");
  EXPECT_EQ(requests.back().default_ext, "qe");
}

// The scope's constructor sends false and its destructor true. As answer is empty here, execute
// leaves by its early return, which shows that a cancel restores the topmost state too.
TEST_F(QvDialogs, TheModalScopeTurnsTopmostOffAndOn) {
  std::vector<bool> calls;
  hook_scope<decltype(paint::app_topmost_hook)> topmost(paint::app_topmost_hook, [&](bool v) { calls.push_back(v); });
  paint::c_qv_open_dialog open("file_dialog");
  open.execute();
  EXPECT_EQ(calls, (std::vector<bool>{false, true}));
}

TEST(StripExtension, CutsBeforeTheLastDot) {
  EXPECT_EQ(paint::strip_extension_sjis("a.b.psd"), "a.b");
  EXPECT_EQ(paint::strip_extension_sjis("noext"), "noext");
  EXPECT_EQ(paint::strip_extension_sjis("日本語.png"), "日本語");
  // The dot at position 0 counts as the last one, so nothing stands before it and the result is
  // empty.
  EXPECT_EQ(paint::strip_extension_sjis(".hidden"), "");
}

}  // namespace

namespace {

// The default hooks, with the window closed by a click from the event loop.
template <typename F>
void answer_later(F&& click) {
  // A zero timer fires once an event loop runs, here the one inside the dialog's exec. It must be
  // set before the call that opens the dialog, as that call does not return until the window
  // closes. The ASSERT leaves only this lambda, not the test.
  QTimer::singleShot(0, qApp, [click = std::forward<F>(click)] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    click(w);
  });
}

TEST(RealDialogs, TheMessageBoxShowsThePlatformsButtons) {
  // Installing null brings back the default, which shows a real box; the hook that was there is
  // kept and put back at the end, so later tests are answered as before.
  auto saved = message_box_hook.install(nullptr);
  // Zero selects the Japanese captions, which the click below depends on: it finds its button by
  // the full text, ampersand included.
  g_language_english = 0;
  std::vector<QString> texts;
  answer_later([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons()) texts.push_back(b->text());
    for (QAbstractButton* b : box->buttons())
      if (b->text() == QString::fromUtf8("いいえ(&N)")) b->click();
  });
  const int answer = MessageBox(nullptr, "text", "caption", MB_YESNOCANCEL);
  g_language_english = 1;
  message_box_hook.install(saved);
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(texts.size(), 3u);
}

// What the offscreen screen (800 x 800) cannot hold on one line: a path of 300 bytes without a space.
const std::string long_path = "/tmp/qv-home-0123456789/auto_save/auto_save_" + std::string(246, 'z') + ".psd";

// The path breaks inside the box: in either language every line of the text lies within the label,
// the label within the box and the box within the screen, and nothing of the text is lost.
TEST(RealDialogs, ALongPathBreaksInsideTheBox) {
  // The first member is the language flag for the run, 1 for English and 0 for Japanese, so both
  // wordings around the path are laid out.
  const std::pair<unsigned char, std::string> texts[] = {
      {1, "Cannot create file \"" + long_path + "\": the name is too long."},
      {0, "ファイル \"" + long_path + "\" を作成できません: 名前が長すぎます。"},
  };
  auto saved = message_box_hook.install(nullptr);
  for (const auto& [english, text] : texts) {
    qvtest::language_scope language(english);
    answer_later([&, text = text](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      QApplication::processEvents();  // the box as it is shown, sized for its text
      const QLabel* label = box->findChild<QLabel*>("qt_msgbox_label");
      ASSERT_NE(label, nullptr);
      const int room = label->contentsRect().width();
      // Repeats the layout at the label's width. With wrapping at words only, a path without break
      // marks would form one line whose natural width exceeds room, and the check in the loop
      // would fail.
      QTextLayout lines(label->text(), label->font());
      QTextOption wrap;
      wrap.setWrapMode(QTextOption::WordWrap);  // the label's, breaking its lines at words only
      lines.setTextOption(wrap);
      lines.beginLayout();
      for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
        line.setLineWidth(room);
        EXPECT_LE(line.naturalTextWidth(), room) << "the line from character " << line.textStart();
      }
      lines.endLayout();
      // Text that needs more height than the label has would be cut off at the bottom.
      EXPECT_LE(label->heightForWidth(label->width()), label->height());
      // The label's geometry is relative to the box, the box's own to the screen, hence the two
      // different rectangles.
      EXPECT_TRUE(box->rect().contains(label->geometry()));
      EXPECT_TRUE(box->screen()->availableGeometry().contains(box->geometry()));
      // U+200B is the mark the box inserts where a line may break. With the marks removed the text
      // must equal the original, so it was neither shortened nor altered.
      EXPECT_EQ(label->text().remove(QChar(0x200B)).toStdString(), text);
      box->close();
    });
    MessageBox(nullptr, text, "Quorvalin", MB_OK | MB_ICONERROR);
  }
  message_box_hook.install(saved);
}

// The box's text selected and copied (Ctrl+C) is as it was given, without the places where its
// lines may break. Only on X11: there the program knows a copy as its own, and leaves any other
// program's alone.
TEST(RealDialogs, TextCopiedOutOfTheBoxHasNoBreaks) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "a clipboard of its own only on X11";
  auto saved = message_box_hook.install(nullptr);
  const std::string text = "Cannot create file \"" + long_path + "\": the name is too long.";
  QString copied;
  answer_later([&](QWidget* w) {
    QApplication::processEvents();
    auto* label = w->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    // Selects by the label's own length, which counts the break marks, so the copy would contain
    // them if the box did not remove them.
    label->setSelection(0, static_cast<int>(label->text().size()));
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    // sendEvent returns only after the label has handled the key, so the copy is already made when
    // the clipboard is read on the next line.
    QApplication::sendEvent(label, &copy);
    copied = QGuiApplication::clipboard()->text();
    w->close();
  });
  MessageBox(nullptr, text, "Quorvalin", MB_OK | MB_ICONERROR);
  message_box_hook.install(saved);
  EXPECT_EQ(copied.toStdString(), text);
}

TEST(RealDialogs, TheFileDialogIsQtsOwn) {
  auto saved = file_dialog_hook.install(nullptr);
  qvtest::scratch_dir dir;
  // Both flags start at the value that fails, so the test cannot pass if the lambda never reaches
  // the dialog.
  bool native = true;
  bool on_top = false;
  answer_later([&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    native = !dlg->testOption(QFileDialog::DontUseNativeDialog);
    on_top = (dlg->windowHandle()->flags() & Qt::WindowStaysOnTopHint) != 0;
    dlg->selectFile(QString::fromStdString(dir.file("picture")));
    // accept is protected in QFileDialog but public in QDialog. The call through the base is
    // virtual, so the file dialog's own checks still run.
    static_cast<QDialog*>(dlg)->accept();
  });
  TSaveDialog d(nullptr);
  d.Filter = "psd|*.psd";
  d.DefaultExt = "psd";
  d.InitialDir = dir.path();
  const bool chosen = d.Execute();
  file_dialog_hook.install(saved);
  EXPECT_TRUE(chosen);
  EXPECT_FALSE(native);
  EXPECT_TRUE(on_top) << "above the program's stay-on-top windows";
  // The extension appears once, although DefaultExt is given to Qt as its suffix and also checked
  // by Execute, which adds it only to a path that has none.
  EXPECT_EQ(d.FileName, dir.file("picture.psd"));
}

}  // namespace
