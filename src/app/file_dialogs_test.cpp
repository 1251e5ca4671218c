/*
 * Runs the document commands of the application against a scratch folder, with hooks standing in
 * for the file dialog and the message box. A test queues the names and buttons the user would
 * give, calls a command, then checks the recorded dialog requests and box texts, the bytes on
 * disk, and the picture's name, folder and saved state. Answers are consumed in the order they
 * were queued, so they must be queued before the command that needs them. The language flag is a
 * global shared with other tests, so a test that changes it keeps the old value and puts it back.
 * The progress window test at the end stands outside the fixture because it must begin without an
 * application.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/quorvalin_form.h"
#include "brush/engine/brush_engine.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "commands/layer_commands.h"
#include "document/layer.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "files/file_ui_hooks.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "files/psd_form.h"
#include "platform/file_system.h"
#include "platform/gui/dialogs/dialogs.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/forms.h"
#include "platform/language.h"
#include "test_support.h"
#include "view/doc_view.h"

namespace paint {
namespace {

// One message box as the hook received it, so that a test can compare the exact wording and the
// button and icon flags afterwards.
struct box_record {
  AnsiString text, caption;
  UINT flags;
};

// The order of the members matters. Each hook's lambda works on vectors declared above it, so
// these exist before the hook is installed and are destroyed after it. The constructor's body runs
// once all of them are in place.
class FileDialogsTest : public ::testing::Test {
 protected:
  FileDialogsTest() { app.recent_files = std::make_unique<TStringList>(); }

  // The next dialog answers with this name (in the scratch folder); "" cancels it.
  void answer(const std::string& name) { answers.push_back(name); }

  // Two layers is the smallest number that makes saving to PNG, BMP or JPG ask about merging,
  // since the question needs a count above 1. The picture has neither folder nor file name, so a
  // plain save of it turns into save as.
  Pic* picture_with_two_layers() {
    Pic* pic = app.new_picture(32, 32, 72, "");
    pic->NewLayer(1);
    return pic;
  }

  // Declared before the application so that the pools are still there while the application and
  // its pictures are being destroyed.
  tile_pools_scope pools;
  c_paint_app app;
  qvtest::scratch_dir dir;
  // Documents only: no document views.
  hook_scope<decltype(new_document_view)> no_views{new_document_view, [](Pic*) -> c_view* { return nullptr; }};
  // Each request is copied in before the hook fills in the chosen file, so these hold what the
  // command asked for and not what was answered.
  std::vector<file_dialog_request> requests;
  std::vector<std::string> answers;
  std::vector<box_record> boxes;
  // A dialog with no answer queued fails the test and counts as cancelled, so an unexpected
  // question is reported instead of reading from an empty queue.
  hook_scope<decltype(file_dialog_hook)> dialogs{file_dialog_hook, [this](file_dialog_request& r) {
                                                   requests.push_back(r);
                                                   if (answers.empty()) {
                                                     ADD_FAILURE() << "dialog not expected";
                                                     return false;
                                                   }
                                                   const std::string name = answers.front();
                                                   // The answer is removed before the cancel check, so
                                                   // that a cancelled dialog uses up its entry too. The
                                                   // name was copied first because erasing destroys the
                                                   // element.
                                                   answers.erase(answers.begin());
                                                   if (name.empty()) return false;
                                                   // The name is handed over as queued, without an
                                                   // extension. That "drawing" ends up as drawing.psd
                                                   // therefore shows the default extension being
                                                   // applied after the hook.
                                                   r.chosen = dir.file(name);
                                                   return true;
                                                 }};
  // The boxes answer with these, in turn, then OK.
  std::vector<int> box_answers;
  // A flattening question that finds no queued answer gets OK, which is neither Yes nor No, so the
  // command treats it as Cancel and writes nothing.
  hook_scope<decltype(message_box_hook)> box{message_box_hook,
                                             [this](const AnsiString& text, const AnsiString& caption, UINT flags) {
                                               boxes.push_back({text, caption, flags});
                                               // The cast gives both returns the type int, which
                                               // the lambda's deduced return type requires.
                                               if (box_answers.empty()) return static_cast<int>(IDOK);
                                               const int a = box_answers.front();
                                               box_answers.erase(box_answers.begin());
                                               return a;
                                             }};
};

// The filters are spelled out here a second time on purpose of comparison: label and pattern
// alternate, separated by bars, and any change to the application's strings must be repeated here.
const char* const open_filter_ja =
    "すべてのﾌｧｲﾙ|*.qv;*.psd;*.apd;*.bmp;*.jpg;*.jpeg;*.png|psdﾌｧｲﾙ|*.psd|apdﾌｧｲﾙ|*.apd|bmpﾌｧｲﾙ|*.bmp|jpgﾌｧｲﾙ|*.jpg;*.jpeg";
const char* const open_filter_en = "all formats|*.qv;*.psd;*.apd;*.bmp;*.jpg;*.jpeg;*.png|psd|*.psd|apd|*.apd|bmp|*.bmp|jpg|*.jpg;*.jpeg";
const char* const save_filter_ja = "psdﾌｧｲﾙ|*.psd|apdﾌｧｲﾙ|*.apd|bmpﾌｧｲﾙ|*.bmp|jpegﾌｧｲﾙ|*.jpg|pngﾌｧｲﾙ|*.png";
const char* const save_filter_en = "psd|*.psd|apd|*.apd|bmp|*.bmp|jpeg|*.jpg|png|*.png";

// Both dialogs are cancelled in each language, so only the setup of the dialogs is under test. The
// filters are set again on each command, which is why switching the language between passes is
// enough to change them.
TEST_F(FileDialogsTest, TheDocumentDialogsCarryTheirFiltersInEachLanguage) {
  const unsigned char language = g_language_english;
  for (int english = 0; english < 2; ++english) {
    g_language_english = static_cast<unsigned char>(english);
    // Emptied on each pass so that index 0 is the open dialog and index 1 the save dialog of the
    // current language.
    requests.clear();
    answer("");
    answer("");
    EXPECT_FALSE(app.open_file_dialog());
    // The cancelled dialog ends the command before any path is known, so the two layers raise no
    // question and no box is expected at the end.
    EXPECT_FALSE(app.save_picture_as(picture_with_two_layers()));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ(requests[0].filter, english ? open_filter_en : open_filter_ja);
    // Only the save dialog is given a default extension; the open dialog leaves it empty.
    EXPECT_EQ(requests[0].default_ext, "");
    EXPECT_TRUE(requests[1].save);
    EXPECT_EQ(requests[1].filter, english ? save_filter_en : save_filter_ja);
    EXPECT_EQ(requests[1].default_ext, "psd");
  }
  g_language_english = language;
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FileDialogsTest, OpenOpensTheChosenFile) {
  Pic* source = picture_with_two_layers();
  // Saving directly to a path needs no dialog, so the single queued answer is left for the open
  // command.
  ASSERT_TRUE(app.save_file(source, dir.file("doc.psd")));
  answer("doc.psd");
  EXPECT_TRUE(app.open_file_dialog());
  // The source picture stays open at index 0, and the opened document is added after it.
  ASSERT_EQ(app.pictures.size(), 2);
  EXPECT_EQ(app.pictures[1]->file_name, "doc.psd");
}

TEST_F(FileDialogsTest, ANameWithoutExtensionSavesPsdAndThePictureTakesItsName) {
  Pic* pic = picture_with_two_layers();
  answer("drawing");
  ASSERT_TRUE(app.save_picture(pic));  // no folder yet: save as
  // "8BPS" is the signature at the start of a PSD file, so this checks the format written and not
  // just the name.
  EXPECT_EQ(qvtest::read_file(dir.file("drawing.psd")).substr(0, 4), "8BPS");
  // The remembered folder ends in a slash, which the plain save relies on when it joins folder and
  // name.
  EXPECT_EQ(pic->folder, dir.path() + "/");
  EXPECT_EQ(pic->file_name, "drawing.psd");
  EXPECT_TRUE(pic_is_saved(pic));
  // The next save goes to the same file without asking.
  pic->NewLayer(2);
  // With the file gone, its presence after the next save proves that the save wrote it.
  ASSERT_TRUE(delete_file(dir.file("drawing.psd")));
  EXPECT_TRUE(app.save_picture(pic));
  EXPECT_TRUE(file_exists(dir.file("drawing.psd")));
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(FileDialogsTest, SaveAsPngExportsAndRenamesSoThePlainSaveExportsAgain) {
  Pic* pic = picture_with_two_layers();
  pic->file_name = "old.psd";
  answer("flat.png");
  box_answers = {IDNO};  // save flattened
  ASSERT_TRUE(app.save_picture_as(pic));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file_name, "old");  // proposed without its extension
  EXPECT_TRUE(file_exists(dir.file("flat.png")));
  EXPECT_EQ(pic->file_name, "flat.png");
  // A flat export gives the picture its new name but does not count as saving it, since the layers
  // are not in the file.
  EXPECT_FALSE(pic_is_saved(pic));
  ASSERT_TRUE(delete_file(dir.file("flat.png")));
  // The two layers are merged into it: asked first, answered "save flattened".
  box_answers = {IDNO};
  EXPECT_TRUE(app.save_picture(pic));
  EXPECT_TRUE(file_exists(dir.file("flat.png")));
  // One question for each of the two saves: agreeing to flatten once is not remembered, even for
  // the same file.
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(FileDialogsTest, SaveAsIntoAFlatFileAsksFirstAndCancelWritesNothing) {
  c_config_file settings(0);
  // Answering Yes stores the flat file's folder in the main settings for the next dialog to start
  // in, so the test supplies settings of its own. They are declared before the hook and so outlive
  // it.
  hook_scope<decltype(main_config_hook)> main_settings{main_config_hook, [&] { return &settings; }};
  const unsigned char language = g_language_english;
  g_language_english = 1;
  Pic* pic = picture_with_two_layers();
  pic->file_name = "drawing.psd";
  const AnsiString question =
      "\"first.png\" has 2 layers, and a PNG file holds one image only: saving it there merges the layers.\n\n"
      "Yes: save as PSD, keeping the layers.\nNo: save \"first.png\" flattened.\nCancel: do not save.";
  struct row {
    const char* name;
    const char* format;
  };
  // Cancel: no file, and the picture keeps its name and its unsaved state.
  for (const row& r : {row{"first.png", "PNG"}, row{"first.bmp", "BMP"}, row{"first.jpg", "JPG"}}) {
    boxes.clear();
    box_answers = {IDCANCEL};
    answer(r.name);
    // The file dialog comes first and the question second. Cancelling the question returns before
    // the path is remembered, so the folder stays empty although a file was chosen.
    EXPECT_FALSE(app.save_picture_as(pic)) << r.name;
    ASSERT_EQ(boxes.size(), 1u) << r.name;
    // The format in the text is the extension without its dot, in capitals: ".png" becomes "png"
    // and then "PNG".
    EXPECT_NE(boxes[0].text.find(std::string("a ") + r.format + " file holds one image only"), std::string::npos);
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING));
    EXPECT_FALSE(file_exists(dir.file(r.name))) << r.name;
    EXPECT_EQ(pic->folder, "");
    EXPECT_EQ(pic->file_name, "drawing.psd");
    EXPECT_FALSE(pic_is_saved(pic));
  }
  boxes.clear();
  box_answers = {IDCANCEL};
  answer("first.png");
  EXPECT_FALSE(app.save_picture_as(pic));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, question);

  // Yes: the dialog again, proposing the PSD name in the folder chosen; the layers go into it.
  requests.clear();
  box_answers = {IDYES};
  answer("first.png");
  answer("first.psd");
  EXPECT_TRUE(app.save_picture_as(pic));
  // The save command calls itself for the PSD, which makes two dialogs. The second path ends in
  // .psd and raises no question, so one Yes is enough.
  ASSERT_EQ(requests.size(), 2u);
  // The name proposed is "first.psd"; the request carries it without the extension, which is
  // passed separately as the default.
  EXPECT_EQ(requests[1].file_name, "first");
  EXPECT_EQ(requests[1].default_ext, "psd");
  EXPECT_EQ(requests[1].initial_dir, dir.path());
  EXPECT_FALSE(file_exists(dir.file("first.png")));
  EXPECT_EQ(qvtest::read_file(dir.file("first.psd")).substr(0, 4), "8BPS");
  // The inner save remembers the PSD path, and the outer one returns its result without touching
  // the name again.
  EXPECT_EQ(pic->file_name, "first.psd");
  EXPECT_TRUE(pic_is_saved(pic));

  // One layer has nothing to merge: written at once.
  Pic* single = app.new_picture(32, 32, 72, "");
  boxes.clear();
  answer("single.png");
  EXPECT_TRUE(app.save_picture_as(single));
  EXPECT_TRUE(boxes.empty());
  // The hex escape ends at 89 because P is not a hex digit, so the literal is the four bytes that
  // open a PNG file.
  EXPECT_EQ(qvtest::read_file(dir.file("single.png")).substr(0, 4), "\x89PNG");
  g_language_english = language;
}

// The plain save needs both folder and name to build a path; either one missing leads to the
// dialog.
TEST_F(FileDialogsTest, AFolderWithoutANameAsksWhereToSave) {
  Pic* pic = picture_with_two_layers();
  pic->folder = dir.path() + "/";
  answer("");
  EXPECT_FALSE(app.save_picture(pic));
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(pic->file_name, "");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FileDialogsTest, AFailedSaveSaysSoAndKeepsNameAndState) {
  const unsigned char language = g_language_english;
  Pic* pic = picture_with_two_layers();
  // The subfolder does not exist, so writing fails in the file system while the extension itself
  // is acceptable.
  pic->folder = dir.path() + "/missing/";
  pic->file_name = "a.psd";
  const AnsiString a = dir.path() + "/missing/a.psd";
  std::vector<AnsiString> want;
  for (unsigned char english : {1, 0}) {
    g_language_english = english;
    EXPECT_FALSE(app.save_picture(pic));
    // This one fails for another reason: .jpeg can be opened but not saved. It is not among the
    // extensions that ask about merging either, so the error is the only box.
    answer("b.jpeg");
    EXPECT_FALSE(app.save_picture_as(pic));
    if (english) {
      want.push_back("Cannot save \"" + a + "\": no such file or folder.");
      want.push_back("Cannot save \"" + dir.file("b.jpeg") +
                     "\": its extension is not one this program saves (.psd, .apd, .bmp, .jpg, .png).");
    } else {
      want.push_back("\"" + a + "\" を保存できません: ファイルまたはフォルダがありません。");
      want.push_back(dir.quoted("b.jpeg") +
                     " を保存できません: 拡張子がこのプログラムの保存する種類（.psd、.apd、.bmp、.jpg、.png）ではありません。");
    }
  }
  g_language_english = language;
  std::vector<AnsiString> texts;
  for (const box_record& b : boxes) {
    texts.push_back(b.text);
    EXPECT_EQ(b.caption, "Quorvalin");
    // The mask keeps the icon bits of the flags and leaves the buttons out of the comparison.
    EXPECT_EQ(b.flags & 0xF0u, static_cast<UINT>(MB_ICONERROR));
  }
  EXPECT_EQ(texts, want);
  // The path is remembered only after a successful write, so two failures under each language
  // leave the old name in place.
  EXPECT_EQ(pic->folder, dir.path() + "/missing/");
  EXPECT_EQ(pic->file_name, "a.psd");
  EXPECT_FALSE(pic_is_saved(pic));
  EXPECT_FALSE(file_exists(dir.file("b.jpeg")));
}

TEST_F(FileDialogsTest, LayerPngExportWritesTheFileAndSaysWhenItCannot) {
  Pic* pic = picture_with_two_layers();
  EXPECT_FALSE(app.export_layer_png(pic, nullptr));
  EXPECT_FALSE(app.export_layer_png(nullptr, pic->GetLayer(0)));
  answer("layer");
  EXPECT_TRUE(app.export_layer_png(pic, pic->GetLayer(1)));
  // The two calls with a null argument returned before any dialog, so the only request is the one
  // for "layer".
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].filter, "pngﾌｧｲﾙ|*.png");
  EXPECT_EQ(requests[0].default_ext, "png");
  EXPECT_EQ(requests[0].file_name, "");
  EXPECT_TRUE(file_exists(dir.file("layer.png")));
  EXPECT_TRUE(boxes.empty());

  const unsigned char language = g_language_english;
  g_language_english = 1;
  answer("missing/layer.png");
  EXPECT_FALSE(app.export_layer_png(pic, pic->GetLayer(1)));
  g_language_english = language;
  // The export reports its own failure and the command adds nothing, which would otherwise give a
  // second box.
  ASSERT_EQ(boxes.size(), 1u) << "one message";
  const AnsiString missing = dir.file("missing/layer.png");
  EXPECT_EQ(boxes.back().text, "Cannot write the image file \"" + missing + "\". Cannot save \"" + missing +
                                   "\": no such file or folder.");
  answer("");
  const size_t shown = boxes.size();
  EXPECT_FALSE(app.export_layer_png(pic, pic->GetLayer(1)));
  EXPECT_EQ(boxes.size(), shown);  // a cancelled dialog says nothing
}

TEST_F(FileDialogsTest, PenStrokeFilesAreQeFilesWrittenAndReadBack) {
  Pic* pic = picture_with_two_layers();
  answer("strokes");
  EXPECT_TRUE(app.export_vector_layer(pic, pic->GetLayer(1)));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].filter, "qeﾌｧｲﾙ|*.qe");
  EXPECT_EQ(requests[0].default_ext, "qe");
  EXPECT_EQ(qvtest::read_file(dir.file("strokes.qe")).substr(0, 4), "qvec");

  const unsigned char language = g_language_english;
  g_language_english = 0;
  // The import goes directly above the current layer. With the bottom layer selected it lands at
  // index 1, and the old second layer moves up to index 2.
  pic->SetCurrentLayer(pic->GetLayer(0));
  answer("strokes.qe");
  app.import_vector_layer(pic);
  g_language_english = language;
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].filter, "すべてのﾌｧｲﾙ|*.qe;");
  ASSERT_EQ(pic->GetLayerCount(), 3);
  EXPECT_EQ(pic->GetCurrentLayer(), pic->GetLayer(1));  // above the current one
  EXPECT_EQ(pic->GetLayer(1)->vector, 1);
  EXPECT_EQ(pic->GetLayer(1)->pen_stroke, 1);
  EXPECT_TRUE(boxes.empty());

  answer("missing/strokes.qe");
  g_language_english = 1;
  // The writer gives no reason, so the command works one out from the path; the absent folder
  // yields "no such file or folder".
  EXPECT_FALSE(app.export_vector_layer(pic, pic->GetLayer(1)));
  g_language_english = language;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot save \"" + dir.file("missing/strokes.qe") + "\": no such file or folder.");
}

// A loaded vector layer is the kind a new one is: a pen-stroke layer, whose strokes the vector
// tools edit and which "save vector layer" (enabled by that flag) writes again as it was read.
TEST_F(FileDialogsTest, ALoadedVectorLayerIsAPenStrokeLayerThatSavesAgain) {
  c_brush_mgr brushes;  // loaded strokes are drawn with their brushes through the engine
  auto* current = new c_brush;
  brushes.tool_brushes.push_back(current);
  brushes.select_brush(current, false);
  BrushEngine engine;
  Pic* pic = picture_with_two_layers();
  Layer* source = new_pen_stroke_layer(pic, pic->GetLayer(1));
  ASSERT_NE(source, nullptr);
  auto* stroke = new c_pen_points;
  // The points run from (4, 10) to (22, 13), inside the 32 x 32 picture, and the last two values
  // differ at every point, so mixed-up points would show in the comparison.
  for (int i = 0; i < 4; ++i) stroke->add_point(4 + 6 * i, 10 + i, 0.5 + 0.1 * i, 10.0 * i);
  stroke->brush = new c_brush;
  stroke->color = {0, 0x6100, 0xff00};
  source->pen_strokes.push_back(stroke);
  answer("strokes");
  ASSERT_TRUE(app.export_vector_layer(pic, source));
  const std::string written = qvtest::read_file(dir.file("strokes.qe"));

  pic->SetCurrentLayer(pic->GetLayer(0));
  answer("strokes.qe");
  app.import_vector_layer(pic);
  EXPECT_TRUE(boxes.empty());
  // The two original layers, the source layer and the loaded one.
  ASSERT_EQ(pic->GetLayerCount(), 4);
  Layer* loaded = pic->GetCurrentLayer();
  EXPECT_EQ(loaded, pic->GetLayer(1));  // above the layer that was current
  EXPECT_EQ(loaded->vector, 1);
  EXPECT_EQ(loaded->pen_stroke, 1);
  ASSERT_EQ(loaded->pen_strokes.size(), 1);
  EXPECT_NE(loaded->pen_strokes[0]->image_object, nullptr);  // drawn, so the vector tools reach it

  answer("again");
  ASSERT_TRUE(app.export_vector_layer(pic, loaded));
  // The same header (one stroke from a 32 x 32 picture) and the same recorded points; drawing the
  // stroke on loading made its sample points afresh.
  const size_t header_and_points = 20 + 4 + 4 * 13;
  EXPECT_EQ(qvtest::read_file(dir.file("again.qe")).substr(0, header_and_points), written.substr(0, header_and_points));
}

TEST_F(FileDialogsTest, AFailedImportLeavesNoLayerAndTheHistoryAsItWas) {
  Pic* pic = picture_with_two_layers();
  pic->NewLayer(2);
  pic->Undo();  // one step to redo
  ASSERT_TRUE(pic->CanRedo());
  Layer* current = pic->GetCurrentLayer();
  // Taken after the undo, so that every failed import can be held against the same number of
  // steps.
  const int undo_steps = pic->undo_stack.size();
  // The right magic and version, then a width of 0.
  qvtest::write_file(dir.file("bad.qe"), std::string("qvec\1\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0", 20));
  // Long enough for the header check, but its first four bytes are not the expected magic.
  qvtest::write_file(dir.file("other.qe"), "not a pen-stroke file");
  // The magic matches but the version is 2, which is newer than the reader accepts.
  qvtest::write_file(dir.file("newer.qe"), std::string("qvec\2\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0", 20));
  const unsigned char language = g_language_english;
  g_language_english = 1;
  const AnsiString not_strokes = "it is not a pen-stroke file this program reads.";
  struct row {
    const char* name;
    AnsiString message;
  };
  // Only bad.qe passes the check at the start of the file, so it alone reaches the stage where a
  // layer has been made and must be undone again. The others are refused before the history is
  // touched. The message for absent.qe is worded differently because its reason comes from the
  // exception thrown on opening.
  const row rows[] = {
      {"bad.qe", "Cannot open \"" + dir.file("bad.qe") + "\": " + not_strokes},
      {"absent.qe", "Cannot open file \"" + dir.file("absent.qe") + "\": no such file or folder."},
      {"other.qe", "Cannot open \"" + dir.file("other.qe") + "\": " + not_strokes},
      {"newer.qe", "Cannot open \"" + dir.file("newer.qe") + "\": " + not_strokes},
  };
  // All rows use the same picture, so each one also starts from the history its predecessor left
  // behind.
  for (const row& r : rows) {
    const char* name = r.name;
    boxes.clear();
    answer(name);
    app.import_vector_layer(pic);
    EXPECT_EQ(pic->GetLayerCount(), 2) << name;
    EXPECT_EQ(pic->GetCurrentLayer(), current) << name;
    EXPECT_EQ(pic->undo_stack.size(), undo_steps) << name;
    EXPECT_TRUE(pic->CanRedo()) << name;
    ASSERT_EQ(boxes.size(), 1u) << name;
    EXPECT_EQ(boxes[0].text, r.message);
  }
  g_language_english = language;
  answer("");
  app.import_vector_layer(pic);  // cancelled: nothing
  // No answer is queued here, so a dialog opened for a null picture would fail the test in the
  // hook.
  app.import_vector_layer(nullptr);
  EXPECT_EQ(pic->GetLayerCount(), 2);
  EXPECT_TRUE(pic->CanRedo());
}

TEST_F(FileDialogsTest, SavingLayersIntoAFlatFileAsksFirst) {
  // The dialogs remember their folders in the main settings.
  c_config_file settings(0);
  hook_scope<decltype(main_config_hook)> main_settings{main_config_hook, [&] { return &settings; }};
  const unsigned char language = g_language_english;
  g_language_english = 1;
  Pic* source = app.new_picture(32, 32, 72, "");
  ASSERT_TRUE(app.save_file(source, dir.file("photo.png")));
  const std::string original = qvtest::read_file(dir.file("photo.png"));
  Pic* pic = app.open_document(dir.file("photo.png"));
  ASSERT_NE(pic, nullptr);
  // One layer: nothing to merge, nothing asked.
  EXPECT_TRUE(app.save_picture(pic));
  EXPECT_TRUE(boxes.empty());

  pic->NewLayer(1);
  const AnsiString question =
      "\"photo.png\" has 2 layers, and a PNG file holds one image only: saving it there merges the layers.\n\n"
      "Yes: save as PSD, keeping the layers.\nNo: save \"photo.png\" flattened.\nCancel: do not save.";
  // Cancel: nothing written, nothing asked further.
  qvtest::write_file(dir.file("photo.png"), original);
  box_answers = {IDCANCEL};
  EXPECT_FALSE(app.save_picture(pic));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, question);
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING));
  // Comparing the bytes shows that Cancel did not rewrite the file, which its mere existence could
  // not show.
  EXPECT_EQ(qvtest::read_file(dir.file("photo.png")), original);
  EXPECT_TRUE(requests.empty());

  // No: the flattened picture goes into the file, which keeps its name.
  qvtest::write_file(dir.file("photo.png"), "to be replaced");
  boxes.clear();
  box_answers = {IDNO};
  EXPECT_TRUE(app.save_picture(pic));
  EXPECT_EQ(boxes.size(), 1u);
  // The file held plain text just before, so the PNG signature can only come from this save.
  EXPECT_EQ(qvtest::read_file(dir.file("photo.png")).substr(0, 4), "\x89PNG");
  EXPECT_EQ(pic->file_name, "photo.png");
  EXPECT_TRUE(requests.empty());

  // Yes: the save dialog proposes the PSD name; the layers go into it and the picture follows.
  boxes.clear();
  box_answers = {IDYES};
  answer("photo.psd");
  EXPECT_TRUE(app.save_picture(pic));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file_name, "photo");
  EXPECT_EQ(requests[0].default_ext, "psd");
  EXPECT_EQ(requests[0].initial_dir, dir.path());
  EXPECT_EQ(pic->file_name, "photo.psd");
  EXPECT_TRUE(pic_is_saved(pic));
  EXPECT_EQ(qvtest::read_file(dir.file("photo.psd")).substr(0, 4), "8BPS");

  // Yes, then a cancelled dialog: not saved, and closing does not go on.
  pic->file_name = "photo.png";
  pic->NewLayer(2);
  requests.clear();
  boxes.clear();
  // The first Yes answers the close prompt and the second the flattening question that the save
  // then raises. The empty dialog name cancels the PSD.
  box_answers = {IDYES, IDYES};
  answer("");
  // Starts as true so that the prompt has to clear it for the check below to pass.
  bool ok = true;
  confirm_save(pic, ok);  // the close prompt's Yes
  EXPECT_FALSE(ok);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "\"photo.png\" has 3 layers, and a PNG file holds one image only: saving it there merges "
                           "the layers.\n\nYes: save as PSD, keeping the layers.\nNo: save \"photo.png\" flattened.\n"
                           "Cancel: do not save.");
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_FALSE(pic_is_saved(pic));
  g_language_english = language;
}

TEST_F(FileDialogsTest, SaveAsOntoTheFileOfAnotherOpenPictureIsRefused) {
  const unsigned char language = g_language_english;
  g_language_english = 1;
  Pic* a = picture_with_two_layers();
  Pic* b = picture_with_two_layers();
  answer("a.psd");
  ASSERT_TRUE(app.save_picture_as(a));
  answer("b.psd");
  ASSERT_TRUE(app.save_picture_as(b));
  const std::string a_bytes = qvtest::read_file(dir.file("a.psd"));
  // The new layer makes the second picture unsaved again, so the refused save can be seen to leave
  // that state alone.
  b->NewLayer(2);
  answer("a.psd");
  // The check for another open picture comes before the flattening question and before writing, so
  // the refusal is the only box and the first picture's file keeps its bytes.
  EXPECT_FALSE(app.save_picture_as(b));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "\"" + dir.file("a.psd") + "\" was not saved: it is the file of the open picture \"a.psd w=32 "
                           "h=32 72dpi\". Close that picture first, or choose another name.");
  EXPECT_EQ(qvtest::read_file(dir.file("a.psd")), a_bytes);
  EXPECT_EQ(b->file_name, "b.psd");
  EXPECT_FALSE(pic_is_saved(b));
  // Its own file is fine.
  answer("b.psd");
  // The search for an open picture on this path now finds the picture being saved, which is
  // allowed.
  EXPECT_TRUE(app.save_picture_as(b));
  EXPECT_TRUE(pic_is_saved(b));
  g_language_english = language;
}

TEST_F(FileDialogsTest, TheFileWritersGetTheDocumentSaveDialog) {
  answer("chosen");
  EXPECT_EQ(document_save_dialog("page.psd"), dir.file("chosen.psd"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file_name, "page");
  answer("");
  // A cancelled dialog is reported as an empty path, which is how a caller tells it from a chosen
  // file.
  EXPECT_EQ(document_save_dialog("page.psd"), "");
}

TEST(ProgressWindow, IsAToolWindowShownForTheLifeOfTheReaderOrWriter) {
  // Looks the window up among the open forms by its caption. The cast on the null result lets both
  // returns have one pointer type.
  auto find = [] {
    for (int i = 0; i < form_count(); ++i)
      if (form_at(i)->Caption() == "読み込み中") return form_at(i);
    return static_cast<TCustomForm*>(nullptr);
  };
  {
    PsdForm none;  // without an application there is no window
    none.SetCaption("読み込み中");
    EXPECT_EQ(find(), nullptr);
  }
  tile_pools_scope pools;
  c_paint_app app;
  {
    PsdForm form;
    form.SetCaption("読み込み中");
    form.SetLabel("layer 1");
    form.SetMax(4);
    // Position 4 of a maximum of 4, the end of the range.
    form.SetPosition(4);
    form.RepaintBar();
    TCustomForm* window = find();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Width(), 330);
    EXPECT_EQ(window->Height(), 100);
    EXPECT_EQ(window->BorderStyle(), bsToolWindow);
  }
  // The application is still alive here, so it is the end of the form's own scope that removed the
  // window.
  EXPECT_EQ(find(), nullptr);
}

}  // namespace
}  // namespace paint
