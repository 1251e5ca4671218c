/*
 * Checks the note book on real files: page numbers, page changes, exports, a failed save and the
 * switch between books. The fixture shrinks the export settings, clears the two books' folders and
 * replaces the application's view and message-box hooks, so no window or click is needed. The book
 * tests open a book through c_paint_app, mark pages as changed by adding a layer, move to another
 * page, then compare the files and the page pointers with what leaving should produce.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/note_book.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/config_globals.h"
#include "foundation/cx_image.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/language.h"
#include "test_support.h"
#include "view/doc_view.h"
#include "view/pic_view.h"

namespace paint {
namespace {

// One-, two- and three-digit numbers get two, one and no zeros; 1000 is past the last page but
// appears in page 999's next link.
TEST(NotePageNumber, HasAtLeastThreeDigits) {
  EXPECT_EQ(note_page_number(0), "000");
  EXPECT_EQ(note_page_number(7), "007");
  EXPECT_EQ(note_page_number(42), "042");
  EXPECT_EQ(note_page_number(99), "099");
  EXPECT_EQ(note_page_number(123), "123");
  EXPECT_EQ(note_page_number(1000), "1000");
}

// A document view as the application reaches it through its hooks: its picture and a headless
// canvas view, so that the shown page is the current picture.
struct fake_view {
  Pic* pic = nullptr;
  std::unique_ptr<c_pic_view> canvas;
};

class NoteBookTest : public ::testing::Test {
 protected:
  NoteBookTest() {
    // Small sizes whose half and eighth are whole: 128 x 96 gives 64 x 48 and 16 x 12.
    g_html_save_width = 128;
    g_html_save_height = 96;
    g_html_save_scale = 50;
    g_language_english = 0;
    clear_books();
  }
  ~NoteBookTest() override {
    g_html_save_width = width;
    g_html_save_height = height;
    g_html_save_scale = scale;
    g_language_english = language;
    clear_books();
  }
  // The books live in the test binary's data root: each test starts without them.
  static void clear_books() {
    // The error_code form does not throw when a folder is missing, as on a first run.
    std::error_code ec;
    for (const char* book : {"/book01", "/book02"}) std::filesystem::remove_all(std::string(get_exe_dir() + book), ec);
  }

  AnsiString book_file(const std::string& name) { return get_exe_dir() + "/book01/" + name; }
  Pic* page_pic(int i) { return app.note->pages[i]->pic; }
  // A change the page must save.
  void change(Pic* pic) { pic->NewLayer(1); }

  // Default initialisers run before the constructor body, so these hold the settings from before
  // the test for the destructor to restore.
  const int width = g_html_save_width, height = g_html_save_height;
  const double scale = g_html_save_scale;
  const unsigned char language = g_language_english;
  // Declared before app, so the pools are destroyed after it and the pictures it owns.
  tile_pools_scope pools;
  c_paint_app app;
  std::vector<std::unique_ptr<fake_view>> views;
  hook_scope<decltype(new_document_view)> make{new_document_view, [this](Pic* pic) {
                                                 auto v = std::make_unique<fake_view>();
                                                 v->pic = pic;
                                                 v->canvas = std::make_unique<c_pic_view>(nullptr, nullptr, pic);
                                                 v->canvas->Resize(100, 80);
                                                 views.push_back(std::move(v));
                                                 // v is empty after the move; the object's address
                                                 // stays valid while the vector grows. The pointer is
                                                 // no real c_view, so only the hooks here may read
                                                 // through it.
                                                 return reinterpret_cast<c_view*>(views.back().get());
                                               }};
  hook_scope<decltype(view_picture)> picture{
      view_picture, [](c_view* v) -> CPicture* { return reinterpret_cast<fake_view*>(v)->pic; }};
  hook_scope<decltype(view_canvas)> canvas{
      view_canvas, [](c_view* v) -> PicView* { return reinterpret_cast<fake_view*>(v)->canvas.get(); }};
  hook_scope<decltype(set_view_cursor)> cursor{set_view_cursor, [](c_view*, int) {}};
  std::vector<AnsiString> boxes;
  // Answers at once instead of waiting for a click, and keeps the text for the tests.
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT) {
                                               boxes.push_back(text);
                                               return static_cast<int>(IDOK);
                                             }};
};

TEST_F(NoteBookTest, OpeningMakesTheFirstPageAndTheFrameset) {
  // With -1 and no stored page the book opens at page 0.
  app.open_note_book("book01", -1);
  ASSERT_TRUE(app.note);
  EXPECT_EQ(app.note->active_page, 0);
  EXPECT_EQ(app.note->last_page, 0);
  Pic* first = page_pic(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width, 128);
  EXPECT_EQ(first->height, 96);
  ASSERT_EQ(first->GetLayerCount(), 1);
  // The Japanese default name, since the fixture turns English off.
  EXPECT_EQ(first->GetLayer(0)->name, "レイヤー1");
  EXPECT_TRUE(file_exists(book_file("book01_000.psd")));
  EXPECT_EQ(qvtest::read_file(book_file("index.html")),
            "<html><head><title>book01</title></head>\r\n"
            "<frameset cols=\"20%,80%\">\r\n"
            "<frame name=\"thumbnail\" src=\"book01.html\" scrolling=\"AUTO\">\r\n"
            "<frame name=\"main\" src=\"html\\book01_000.html\">\r\n"
            "</frameset></html>\r\n");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(NoteBookTest, LeavingAnUnchangedPageWritesNothingAndPagesOutsideAreIgnored) {
  app.open_note_book("book01", 0);
  app.go_to_page(1);
  app.go_to_page(2);
  // Fresh pages were saved when they were made, so leaving them counts as unchanged.
  EXPECT_FALSE(directory_exists(book_file("html")));
  EXPECT_FALSE(file_exists(book_file("book01.html")));
  EXPECT_EQ(page_pic(0), nullptr);
  EXPECT_EQ(page_pic(1), nullptr);
  ASSERT_NE(page_pic(2), nullptr);
  // Both numbers lie just outside the range 0 to 999.
  app.go_to_page(-1);
  app.go_to_page(1000);
  EXPECT_EQ(app.note->active_page, 2);
  // From 2: on to 3, back to 2, back to 1; last_page keeps the highest, 3.
  app.note_next_page();
  app.note_prev_page();
  app.note_prev_page();
  EXPECT_EQ(app.note->active_page, 1);
  EXPECT_EQ(app.note->last_page, 3);
}

TEST_F(NoteBookTest, LeavingAChangedPageExportsItAndTheListNamesEveryVisitedPage) {
  app.open_note_book("book01", 0);
  // The added layer makes pic_is_saved false, which is the condition for exporting.
  change(page_pic(0));
  app.go_to_page(1);
  EXPECT_EQ(qvtest::read_file(book_file("html/book01_000.html")),
            "<html><head><title></title></head><body>\r\n"
            "<a href=\"book01_001.html\">next</a><br>\r\n"
            "<img src=\"book01_000.jpg\">\r\n"
            "</body></html>\r\n");
  // Half size (setting 30409 at 50), and an eighth for the thumbnail.
  cx_image jpg, thumbnail;
  ASSERT_TRUE(jpg.load(book_file("html/book01_000.jpg")));
  ASSERT_TRUE(thumbnail.load(book_file("thumbnail/book01_000s.jpg")));
  EXPECT_EQ(std::vector<int>({jpg.width, jpg.height, thumbnail.width, thumbnail.height}),
            std::vector<int>({64, 48, 16, 12}));
  // Page 1 is only passed through, yet the list below names it, as the list runs up to last_page.
  app.go_to_page(2);
  change(page_pic(2));
  app.go_to_page(0);
  EXPECT_EQ(app.note->last_page, 2);
  EXPECT_EQ(qvtest::read_file(book_file("html/book01_002.html")),
            "<html><head><title></title></head><body>\r\n"
            "<a href=\"book01_001.html\">prev</a>\r\n"
            "<a href=\"book01_003.html\">next</a><br>\r\n"
            "<img src=\"book01_002.jpg\">\r\n"
            "</body></html>\r\n");
  EXPECT_EQ(qvtest::read_file(book_file("book01.html")),
            "<html><head><title>book01</title></head><body>\r\n"
            "<a href=\"html\\book01_000.html\" target=\"main\">\r\n"
            "<img src=\"thumbnail/book01_000s.jpg\"></a>\r\n"
            "<a href=\"html\\book01_001.html\" target=\"main\">\r\n"
            "<img src=\"thumbnail/book01_001s.jpg\"></a>\r\n"
            "<a href=\"html\\book01_002.html\" target=\"main\">\r\n"
            "<img src=\"thumbnail/book01_002s.jpg\"></a>\r\n"
            "</body></html>\r\n");
  // Page 0 comes back from its file with the change.
  ASSERT_NE(page_pic(0), nullptr);
  // The layer from the page's creation plus the added one.
  EXPECT_EQ(page_pic(0)->GetLayerCount(), 2);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(NoteBookTest, APageThatCannotBeSavedKeepsTheBookOnIt) {
  app.open_note_book("book01", 0);
  app.go_to_page(1);
  Pic* page = page_pic(1);
  change(page);
  // A folder where the page's file goes: the save fails.
  ASSERT_TRUE(delete_file(book_file("book01_001.psd")));
  // Possible only with the file gone: a file and a folder cannot share the name.
  ASSERT_TRUE(force_directories(book_file("book01_001.psd")));
  app.go_to_page(2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("book01_001.psd"), std::string::npos) << boxes[0];
  // go_to_page returned before touching the active page, so the same picture object and its
  // unsaved change are still there.
  EXPECT_EQ(app.note->active_page, 1);
  EXPECT_EQ(page_pic(1), page);
  EXPECT_FALSE(pic_is_saved(page));
  EXPECT_EQ(page_pic(2), nullptr);
}

TEST_F(NoteBookTest, OpeningAnotherBookLeavesTheFirstOnItsPage) {
  app.open_note_book("book01", 3);
  change(page_pic(3));
  // Closing book01 goes through go_to_page(3) while page 3 is active, which saves and exports it.
  app.open_note_book("book02", 0);
  EXPECT_EQ(app.note->name, "book02");
  EXPECT_TRUE(file_exists(book_file("book01_003.psd")));
  // The PSD has existed since page 3 was made; this file is what shows the export on leaving.
  EXPECT_TRUE(file_exists(book_file("html/book01_003.html")));
  EXPECT_TRUE(file_exists(get_exe_dir() + "/book02/book02_000.psd"));
}

}  // namespace
}  // namespace paint
