/*
 * Checks making, opening and saving pictures through the application object, with real files in a
 * scratch folder and no document views. A fixture replaces the view factory and the message box,
 * so a test can compare the exact texts a user would have seen. Many tests first save a picture
 * they made and then open that file; this really reads it, because save_file leaves the picture's
 * folder empty and the search for open pictures skips it. Failures come from damaged files,
 * read-only files or a fault hook that makes one step of the safe save fail. The usual checks
 * afterwards are the files left on the disk, the list of recent files and whether the picture
 * counts as saved.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "files/psd_form.h"
#include "foundation/safe_save.h"
#include "platform/file_system.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/language.h"
#include "test_support.h"
#include "view/doc_view.h"

namespace paint {
namespace {

// What the progress windows of the readers and writers were told, window by window.
struct progress_log {
  // The starting maximum of -1 marks a window whose bar was never set. reached_maximum stays true
  // once set, even if the bar is moved back later.
  struct window {
    std::vector<AnsiString> captions;
    int position = 0, maximum = -1;
    bool reached_maximum = false;
    bool open = true;
  };
  std::vector<window> windows;
  // Adds up the open flags, each counting as 0 or 1.
  int open_count() const {
    int n = 0;
    for (const window& w : windows) n += w.open;
    return n;
  }
};

// Writes what it is told into one entry of the log. It keeps an index and not a pointer, because
// the vector may move its entries when another window is added; the log has to outlive the window.
class recording_window : public i_progress_window {
 public:
  recording_window(progress_log& log, size_t index) : log_(log), index_(index) {}
  // The entry stays in the log after the window is gone and is only marked closed, so a test can
  // still read its captions.
  ~recording_window() override { log_.windows[index_].open = false; }
  void set_caption(const AnsiString& text) override { log_.windows[index_].captions.push_back(text); }
  void set_label(const AnsiString&) override {}
  void set_bar(int position, int, int maximum) override {
    progress_log::window& w = log_.windows[index_];
    w.position = position;
    w.maximum = maximum;
    // A maximum of 0 does not count as reached, or a bar set to 0 of 0 would pass for a finished
    // read.
    if (maximum > 0 && position >= maximum) w.reached_maximum = true;
  }
  void repaint_bar() override {}
  void repaint_label() override {}
  void repaint() override {}

 private:
  progress_log& log_;
  size_t index_;
};

// Holds an application with an empty recent list and no main form. The pools come before the
// application so that they outlive its pictures, and the text list comes before the hook that
// fills it.
class DocumentsTest : public ::testing::Test {
 protected:
  DocumentsTest() { app.recent_files = std::make_unique<TStringList>(); }

  std::vector<AnsiString> recent() const {
    return app.recent_files->lines();
  }

  tile_pools_scope pools;
  c_paint_app app;
  qvtest::scratch_dir dir;
  // Documents only: no document views.
  hook_scope<decltype(new_document_view)> no_views{new_document_view, [](Pic*) -> c_view* { return nullptr; }};
  std::vector<AnsiString> boxes;
  // Answers IDOK at once, so no test waits for a user, and records the text without caption or
  // flags.
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT) {
                                               boxes.push_back(text);
                                               return IDOK;
                                             }};
};

// Only a side of exactly 0 brings a message; negative and oversized sides are refused silently.
// With both sides 0 the width alone is named, since new_picture looks at the height only when the
// width is not 0.
TEST_F(DocumentsTest, NewPictureTakesSidesFromOneTo30000AndSaysWhenASideIsZero) {
  struct row {
    int w, h;
    bool made;
    const char* message;
  };
  // Each side at the limit on its own: a whole 30000 x 30000 canvas takes a minute to build
  // under the sanitizers.
  const row rows[] = {
      {30000, 1, true, nullptr},     {1, 30000, true, nullptr},
      {30001, 10, false, nullptr},   {10, 30001, false, nullptr},
      {-1, 10, false, nullptr},      {0, 10, false, "幅が0です"},   {10, 0, false, "高さが0です"},
      {0, 0, false, "幅が0です"},
  };
  for (const row& r : rows) {
    boxes.clear();
    Pic* pic = app.new_picture(r.w, r.h, 72, "");
    EXPECT_EQ(pic != nullptr, r.made) << r.w << " x " << r.h;
    if (r.message)
      EXPECT_EQ(boxes, std::vector<AnsiString>{r.message}) << r.w << " x " << r.h;
    else
      EXPECT_TRUE(boxes.empty()) << r.w << " x " << r.h;
  }
  // Only the first two rows make a picture, and a refused size must not use up an untitled number.
  EXPECT_EQ(app.pictures.size(), 2);
  EXPECT_EQ(app.untitled_counter, 2);
}

TEST_F(DocumentsTest, NewPictureHasOneCurrentLayerANumberAndItsResolutionIn16_16) {
  const unsigned char language = g_language_english;
  g_language_english = 0;
  Pic* first = app.new_picture(64, 32, 72, "sketch");
  ASSERT_NE(first, nullptr);
  // 72 dpi in 16.16 is 72 * 65536 = 4718592.
  EXPECT_EQ(first->h_res, 4718592);
  EXPECT_EQ(first->v_res, 4718592);
  EXPECT_EQ(first->file_name, "sketch");
  EXPECT_EQ(first->untitled_number, 1);
  ASSERT_EQ(first->GetLayerCount(), 1);
  EXPECT_EQ(first->GetLayer(0)->name, "レイヤー1");
  EXPECT_EQ(first->GetCurrentLayer(), first->GetLayer(0));
  EXPECT_EQ(app.pictures[0], first);

  // The layer's name is chosen when the picture is made, so the switch affects the second picture
  // and leaves the first one's name alone.
  g_language_english = 1;
  Pic* second = app.new_picture(16, 16, 300, "");
  // Put back before the ASSERT below, which would leave the test at once on a failure.
  g_language_english = language;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetLayer(0)->name, "layer1");
  EXPECT_EQ(second->untitled_number, 2);
}

TEST_F(DocumentsTest, NewPictureKeepsTheResolutionWithinOneTo32767Dpi) {
  const double inf = std::numeric_limits<double>::infinity();
  struct row {
    double dpi;
    int32_t stored;
  };
  // 300.5 * 65536 = 19693568 keeps the half. The top value is 32767 * 65536 = 2147418112; 32768
  // dpi would already be 2^31, one more than a signed 32-bit word holds. A NaN is neither below 1
  // nor above the limit, so it needs its own check and takes 72 dpi.
  const row rows[] = {
      {72, 4718592},           {300.5, 19693568},   {0, 65536},         {-3, 65536},
      {40000, 2147418112},     {inf, 2147418112},   {-inf, 65536},      {std::nan(""), 4718592},
  };
  for (const row& r : rows) {
    Pic* pic = app.new_picture(8, 8, r.dpi, "");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->h_res, r.stored) << r.dpi;
    EXPECT_EQ(pic->v_res, r.stored) << r.dpi;
  }
}

TEST_F(DocumentsTest, OpeningAnOpenFileReturnsItsPictureAndRecentFilesGetTheFullPath) {
  Pic* source = app.new_picture(20, 10, 72, "");
  ASSERT_TRUE(app.save_file(source, dir.file("a.png")));
  // The upper-case extension checks that the reader is chosen without regard to case, while the
  // name itself keeps its case.
  ASSERT_TRUE(rename_file(dir.file("a.png"), dir.file("A.PNG")));

  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder belongs to the whole process. It is changed so that a bare name can be
  // opened, and put back before the first ASSERT could end the test.
  std::filesystem::current_path(dir.path().c_str());
  Pic* pic = app.open_file("A.PNG");
  // The same file by its full path: both forms are expanded before they are compared, so the
  // picture already open comes back.
  Pic* again = app.open_file(dir.file("A.PNG"));
  std::filesystem::current_path(before);

  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(again, pic);
  EXPECT_EQ(pic->width, 20);
  EXPECT_EQ(pic->GetLayerCount(), 1);  // imported as one raster layer
  EXPECT_EQ(pic->GetCurrentLayer(), pic->GetLayer(0));
  EXPECT_EQ(pic->folder, dir.path() + "/");
  EXPECT_EQ(pic->file_name, "A.PNG");
  EXPECT_EQ(pic->untitled_number, 0);
  EXPECT_EQ(app.pictures.size(), 2);
  // One entry only: exporting the source as PNG adds none, and the second open returns before it
  // reaches the recent list.
  EXPECT_EQ(recent(), std::vector<AnsiString>{dir.file("A.PNG")});
  EXPECT_EQ(app.find_open_picture(dir.file("A.PNG")), pic);
  EXPECT_EQ(app.find_open_picture(dir.file("a.png")), nullptr);  // another name is another file
  EXPECT_EQ(app.find_open_picture("/"), nullptr);  // the unsaved picture has no folder

  // Unlike open_document, open_file just returns null when there is no file, without a message.
  EXPECT_EQ(app.open_file(dir.file("missing.psd")), nullptr);
  EXPECT_EQ(app.open_file(dir.file("A.PNG") + ".txt"), nullptr);
  EXPECT_EQ(app.pictures.size(), 2);
}

TEST_F(DocumentsTest, OpeningALargePsdShowsOneProgressWindowForTheWholeRead) {
  Pic* source = app.new_picture(4000, 3000, 72, "");
  source->NewLayer(1);
  ASSERT_TRUE(app.save_file(source, dir.file("large.psd")));

  progress_log log;
  std::vector<size_t> open_at_return;
  // Installed after the save, so windows shown by the writer do not enter the log. The entry is
  // added first, and the window then gets the index of that last entry.
  hook_scope<decltype(make_progress_window)> factory{make_progress_window, [&log] {
                                                       log.windows.emplace_back();
                                                       return std::unique_ptr<i_progress_window>(
                                                           new recording_window(log, log.windows.size() - 1));
                                                     }};
  Pic* pic = app.open_file(dir.file("large.psd"));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->width, 4000);
  EXPECT_EQ(pic->GetLayerCount(), 2);
  ASSERT_EQ(log.windows.size(), 1u);
  EXPECT_EQ(log.windows[0].captions, std::vector<AnsiString>{"読み込み中"});
  EXPECT_TRUE(log.windows[0].reached_maximum);
  // The destructor of the window marks its entry closed, so 0 means the reader let go of it before
  // returning.
  EXPECT_EQ(log.open_count(), 0);
}

TEST_F(DocumentsTest, ADamagedPsdSaysWhyAndAddsNoPicture) {
  // A CMYK header: a mode the reader does not take.
  std::string bytes = "8BPS";
  // The explicit lengths keep the zero bytes, at which a plain literal would end. The pieces add
  // up to 4 + 2 + 6 + 2 + 4 + 4 + 4 = 26 bytes, a header with nothing behind it.
  bytes += std::string("\0\1", 2) + std::string(6, '\0') + std::string("\0\4", 2);
  bytes += std::string("\0\0\0\x0a", 4) + std::string("\0\0\0\x0a", 4) + std::string("\0\x08\0\x04", 4);
  qvtest::write_file(dir.file("cmyk.psd"), bytes);
  // open_file lets the reader's exception through; turning it into a message is left to
  // open_document. The reader's own text therefore arrives here untranslated and without the
  // file's name.
  EXPECT_ANY_THROW(app.open_file(dir.file("cmyk.psd")));
  EXPECT_EQ(boxes, std::vector<AnsiString>{"対応していないモード"});
  // The exception leaves open_file before the picture joins the list and before the path is added
  // to the recent files.
  EXPECT_EQ(app.pictures.size(), 0);
  EXPECT_TRUE(recent().empty());
}

TEST_F(DocumentsTest, SavingPsdGoesThroughTheTemporaryFileAndMarksTheSavedState) {
  Pic* pic = app.new_picture(32, 32, 72, "");
  pic->NewLayer(1);
  EXPECT_FALSE(pic_is_saved(pic));
  // An existing target lets the test see that the replaced version is kept as the .bak file.
  qvtest::write_file(dir.file("x.psd"), "old version");
  ASSERT_TRUE(app.save_file(pic, dir.file("x.psd")));
  EXPECT_TRUE(pic_is_saved(pic));
  EXPECT_EQ(qvtest::read_file(dir.file("x.psd.bak")), "old version");
  EXPECT_EQ(qvtest::read_file(dir.file("x.psd")).substr(0, 4), "8BPS");
  EXPECT_FALSE(file_exists(dir.file("x.psd.qvtmp")));
  EXPECT_EQ(recent(), std::vector<AnsiString>{dir.file("x.psd")});
  // The command that save_file opens for the length of the save must be closed again when it
  // returns.
  EXPECT_EQ(pic->current_command, 0);
  // A further edit after the save has to make the picture count as unsaved again.
  pic->NewLayer(2);
  EXPECT_FALSE(pic_is_saved(pic));
}

TEST_F(DocumentsTest, ExportsAndUnknownExtensionsDoNotMarkTheSavedState) {
  Pic* pic = app.new_picture(32, 32, 72, "");
  pic->NewLayer(1);
  // The export succeeds, yet a flattened image does not hold the layers, so neither the saved
  // state nor the recent list changes.
  EXPECT_TRUE(app.save_file(pic, dir.file("flat.png")));
  EXPECT_TRUE(file_exists(dir.file("flat.png")));
  // Opening takes .jpeg and .qv, saving does not: save_file knows only .jpg for this format and
  // must refuse before it creates a file.
  EXPECT_FALSE(app.save_file(pic, dir.file("flat.jpeg")));
  EXPECT_FALSE(file_exists(dir.file("flat.jpeg")));
  EXPECT_FALSE(app.save_file(pic, dir.file("flat.qv")));
  EXPECT_FALSE(app.save_file(nullptr, dir.file("none.psd")));
  EXPECT_FALSE(pic_is_saved(pic));
  EXPECT_TRUE(recent().empty());
}

TEST_F(DocumentsTest, ApdMarksTheSavedStateOnlyWhenTheFileHoldsEverything) {
  // The format keeps no resolution: a file reads back at a new picture's 600 dpi.
  Pic* plain = app.new_picture(32, 32, 600, "");
  plain->NewLayer(1);
  ASSERT_TRUE(app.save_file(plain, dir.file("plain.apd")));
  EXPECT_TRUE(pic_is_saved(plain));

  // Neither folder nor clipping, yet a colour type the format drops: closing must still ask.
  Pic* masked = app.new_picture(32, 32, 600, "");
  masked->NewLayer(1);
  masked->GetLayer(1)->color_word = 3;
  // The save itself succeeds and the path joins the recent files; only the saved mark is withheld,
  // because apd_keeps_everything finds something the file lost.
  ASSERT_TRUE(app.save_file(masked, dir.file("masked.apd")));
  EXPECT_TRUE(file_exists(dir.file("masked.apd")));
  EXPECT_FALSE(pic_is_saved(masked));

  Pic* folder = app.new_picture(32, 32, 600, "");
  folder->NewFolder(1);
  ASSERT_TRUE(app.save_file(folder, dir.file("folder.apd")));
  EXPECT_FALSE(pic_is_saved(folder));
}

TEST_F(DocumentsTest, AFailingSaveLeavesTheTargetAsItWas) {
  Pic* pic = app.new_picture(32, 32, 72, "");
  pic->NewLayer(1);
  qvtest::write_file(dir.file("keep.psd"), "the user's file");
  {
    // The new version cannot be put on the disk.
    hook_scope failing(safe_save_fault, [](save_call call, int, const AnsiString&) {
      // Only the sync step fails, with an input/output error; 0 lets the other steps go ahead. The
      // new version has been written to the temporary file by then, but the target has not been
      // touched.
      return call == save_call::sync_file ? EIO : 0;
    });
    EXPECT_FALSE(app.save_file(pic, dir.file("keep.psd")));
  }
  // The safe save's error already names the file and is a full sentence, and save_file passes it
  // on unchanged.
  EXPECT_EQ(app.save_error, "Cannot save " + dir.quoted("keep.psd") + ": the disk reported an error.");
  EXPECT_EQ(qvtest::read_file(dir.file("keep.psd")), "the user's file");
  // No backup may appear, because the old file was never moved aside, and the temporary file has
  // to be cleared away.
  EXPECT_FALSE(file_exists(dir.file("keep.psd.bak")));
  EXPECT_FALSE(file_exists(dir.file("keep.psd.qvtmp")));
  EXPECT_FALSE(pic_is_saved(pic));
  EXPECT_TRUE(recent().empty());
  EXPECT_EQ(pic->current_command, 0);
}

TEST_F(DocumentsTest, EveryOpenFailureNamesTheFileAndSaysWhy) {
  const unsigned char language = g_language_english;
  Pic* source = app.new_picture(40, 30, 72, "");
  ASSERT_TRUE(app.save_file(source, dir.file("whole.psd")));
  ASSERT_TRUE(app.save_file(source, dir.file("picture.png")));
  const std::string psd = qvtest::read_file(dir.file("whole.psd"));
  qvtest::write_file(dir.file("empty.psd"), "");
  // A valid PNG under a .psd name: the reader is chosen by the extension, not by the content, so
  // the PSD reader gets it and has to refuse it.
  qvtest::write_file(dir.file("png inside.psd"), qvtest::read_file(dir.file("picture.png")));
  qvtest::write_file(dir.file("notes.txt"), "text");
  // A CMYK header: a mode the reader does not take.
  std::string cmyk = "8BPS";
  cmyk += std::string("\0\1", 2) + std::string(6, '\0') + std::string("\0\4", 2);
  cmyk += std::string("\0\0\0\x0a", 4) + std::string("\0\0\0\x0a", 4) + std::string("\0\x08\0\x04", 4);
  qvtest::write_file(dir.file("cmyk.psd"), cmyk);
  // The folder carries an extension that can be opened, so only the check for folders can give the
  // expected reason.
  std::filesystem::create_directory(dir.file("folder.psd").c_str());
  struct row {
    const char* name;
    const char* english;  // the reason
    const char* japanese;
  };
  // The missing file, the folder, the empty file and the text file are refused by open_refusal
  // before a reader starts. The other two reach the PSD reader: the PNG content is explained from
  // what it throws, the colour mode from the message it shows, which open_document translates for
  // the English text.
  const row rows[] = {
      {"missing.psd", "no such file or folder", "ファイルまたはフォルダがありません"},
      {"folder.psd", "it is a folder", "フォルダです"},
      {"empty.psd", "the file is empty", "ファイルが空です"},
      {"png inside.psd", "the file is damaged, cut short or not a PSD file",
       "ファイルが壊れているか、途中で切れているか、PSD ファイルではありません"},
      {"notes.txt", "its type is not one this program opens (PSD, APD, QV, BMP, JPEG, PNG)",
       "このプログラムが開く種類（PSD、APD、QV、BMP、JPEG、PNG）のファイルではありません"},
      {"cmyk.psd", "its colour mode is not one this program reads", "対応していないモード"},
  };
  for (const row& r : rows) {
    for (unsigned char english : {1, 0}) {
      g_language_english = english;
      boxes.clear();
      const AnsiString path = dir.file(r.name);
      EXPECT_EQ(app.open_document(path), nullptr) << r.name;
      const AnsiString want = english ? "Cannot open \"" + path + "\": " + r.english + "."
                                      : "\"" + path + "\" を開けません: " + r.japanese + "。";
      EXPECT_EQ(boxes, std::vector<AnsiString>{want}) << r.name;
    }
  }
  g_language_english = language;
  // Only the source is left: none of the twelve refused opens, six names in two languages, may add
  // a picture.
  EXPECT_EQ(app.pictures.size(), 1);
  EXPECT_EQ(recent(), (std::vector<AnsiString>{dir.file("whole.psd")}));

  // A file cut short: whatever the reader stops at, the message names the file.
  for (size_t keep : {size_t{30}, psd.size() / 2, psd.size() - 1}) {
    // Cuts at 30 bytes, just past the 26-byte header, at half the file, and with only the last
    // byte gone.
    qvtest::write_file(dir.file("cut.psd"), psd.substr(0, keep));
    boxes.clear();
    EXPECT_EQ(app.open_document(dir.file("cut.psd")), nullptr) << keep;
    // Exactly one box: what the reader says on its own is collected and joined into the message
    // that names the file.
    ASSERT_EQ(boxes.size(), 1u) << keep;
    EXPECT_NE(boxes[0].find(dir.quoted("cut.psd")), AnsiString::npos) << boxes[0];
    EXPECT_NE(boxes[0], "error");
  }
  EXPECT_EQ(app.pictures.size(), 1);
}

TEST_F(DocumentsTest, OpeningAFileRemovesTheTemporaryFileAKilledSaveLeftBesideIt) {
  Pic* source = app.new_picture(40, 30, 72, "");
  ASSERT_TRUE(app.save_file(source, dir.file("kept.psd")));
  qvtest::write_file(dir.file("kept.psd.qvtmp"), "8BPS half");
  qvtest::write_file(dir.file("other.psd.qvtmp"), "not this picture's");
  // The source has no folder, so it does not pass for this file; the file is read and the sweep at
  // the end of open_file runs.
  Pic* pic = app.open_document(dir.file("kept.psd"));
  ASSERT_NE(pic, nullptr);
  EXPECT_FALSE(file_exists(dir.file("kept.psd.qvtmp")));
  // The sweep is for the opened file's own leftover; another picture's temporary file may belong
  // to a save still running.
  EXPECT_TRUE(file_exists(dir.file("other.psd.qvtmp")));
  EXPECT_TRUE(boxes.empty());
}

// A save whose new version cannot replace the picture says where that version stays; opening the
// picture again, which sweeps what killed saves left beside it, keeps that file, and the program
// opens it. So too for a name of 255 bytes, whose side files have names cut to fit beside it.
TEST_F(DocumentsTest, TheNewVersionAFailedSaveNamesOutlivesTheNextOpenOfThePicture) {
  qvtest::language_scope english(1);
  struct names {
    std::string picture, temp, unsaved;
  };
  // The long names fill the limit exactly: 251 + 4 for the picture, 240 + 9 + 6 for the temporary
  // file and 232 + 9 + 14 for the kept version are 255 bytes each. The part after the tilde has to
  // match what the safe save forms for this picture name.
  const names cases[] = {
      {"pic.psd", "pic.psd.qvtmp", "pic.unsaved-1.psd"},
      {std::string(251, 'p') + ".psd", std::string(240, 'p') + "~ed687c56.qvtmp",
       std::string(232, 'p') + "~ed687c56.unsaved-1.psd"},
  };
  for (const names& c : cases) {
    const std::string what = std::to_string(c.picture.size()) + " bytes";
    boxes.clear();
    Pic* pic = app.new_picture(40, 30, 72, "");
    const AnsiString path = dir.file(c.picture);
    ASSERT_TRUE(app.save_file(pic, path)) << what;
    const std::string one_layer = qvtest::read_file(path);
    pic->NewLayer(1);
    // save_file does not set where the picture lives, and save_picture takes its target from these
    // two fields.
    pic->folder = dir.path() + "/";
    pic->file_name = c.picture;
    {
      hook_scope refused(safe_save_fault, [&](save_call call, int, const AnsiString& renamed) {
        // Refuses only the rename that concerns the temporary file, the one that would put the new
        // version in place; other renames go ahead, so the old file can be restored.
        return call == save_call::rename && renamed == dir.file(c.temp) ? EPERM : 0;
      });
      EXPECT_FALSE(app.save_picture(pic)) << what;
    }
    EXPECT_EQ(boxes, std::vector<AnsiString>{"Cannot replace " + dir.quoted(c.picture) + " (the new version stays as " +
                                             dir.quoted(c.unsaved) + "): permission denied."})
        << what;
    EXPECT_FALSE(pic_is_saved(pic)) << what;
    const std::string two_layers = qvtest::read_file(dir.file(c.unsaved));
    EXPECT_EQ(two_layers.substr(0, 4), "8BPS") << what;

    // The picture is then the file of no open picture, as once it is closed.
    pic->folder.clear();
    boxes.clear();
    Pic* reopened = app.open_document(path);
    ASSERT_NE(reopened, nullptr) << what;
    // One layer shows that the old version was read; the second layer was added after the first
    // save and exists only in the kept file.
    EXPECT_EQ(reopened->GetLayerCount(), 1) << what;
    EXPECT_EQ(qvtest::read_file(path), one_layer) << what;
    EXPECT_EQ(qvtest::read_file(dir.file(c.unsaved)), two_layers) << what;
    // The kept file's name still ends in .psd, so it opens like any other picture.
    Pic* recovered = app.open_document(dir.file(c.unsaved));
    ASSERT_NE(recovered, nullptr) << what;
    EXPECT_EQ(recovered->GetLayerCount(), 2) << what;
    EXPECT_TRUE(boxes.empty()) << what;
  }
}

TEST_F(DocumentsTest, ASaveOverAReadOnlyFileIsRefusedWithTheReason) {
  const unsigned char language = g_language_english;
  g_language_english = 1;
  Pic* pic = app.new_picture(40, 30, 72, "");
  pic->ClearLayer(pic->GetLayer(0));  // an edit: one layer, not saved
  for (const char* name : {"locked.psd", "locked.png", "locked.apd"}) {
    const AnsiString path = dir.file(name);
    qvtest::write_file(path, "the user's file");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(app.save_file(pic, path)) << name;
    // The layered formats' safe save names the file; the flat export leaves that to the message.
    EXPECT_EQ(app.save_error, AnsiString(name).ends_with(".png") ? AnsiString("the file is read-only")
                                                                 : "Cannot save \"" + path + "\": the file is read-only.")
        << name;
    boxes.clear();
    pic->folder = dir.path() + "/";
    pic->file_name = name;
    // The message is the same for all three formats: a reason that already names the path is shown
    // as it is, while the short one from the PNG export is put into the sentence first.
    EXPECT_FALSE(app.save_picture(pic)) << name;
    EXPECT_EQ(boxes, std::vector<AnsiString>{"Cannot save \"" + path + "\": the file is read-only."}) << name;
    EXPECT_EQ(qvtest::read_file(path), "the user's file") << name;
    EXPECT_FALSE(file_exists(path + ".bak")) << name;
    EXPECT_FALSE(file_exists(path + ".qvtmp")) << name;
  }
  EXPECT_FALSE(pic_is_saved(pic));
  EXPECT_TRUE(recent().empty());
  // The same picture saves once the target is writable, and save_error is empty because save_file
  // clears it at the start of each call.
  EXPECT_TRUE(app.save_file(pic, dir.file("fine.psd")));
  EXPECT_EQ(app.save_error, "");
  g_language_english = language;
}

}  // namespace
}  // namespace paint
