// The dress-up export: groups from layer names, one page and one picture per combination, links
// that lead to existing files, texts made safe for the page, and exports that stop or never start.

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/pic.h"
#include "document/pic_test_fixture.h"
#include "files/dressup/kisekae.h"
#include "files/dressup/web_text.h"
#include "files/file_ui_hooks.h"
#include "foundation/cx_image.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/text_list.h"
#include "test_support.h"

namespace {

struct rgb {
  int r, g, b;
};

// Answers the save dialog with a file in a scratch folder and records every message and question.
struct dress_up : pictest::fixture {
  qvtest::scratch_dir dir;
  AnsiString chosen;
  std::vector<std::string> messages, questions;
  bool answer = false;
  hook_scope<decltype(document_save_dialog)> dialog{document_save_dialog, [this](const AnsiString&) { return chosen; }};
  hook_scope<decltype(file_message)> box{file_message, [this](const AnsiString& text, const AnsiString&) {
                                           messages.push_back(text);
                                         }};
  hook_scope<decltype(file_question)> ask{file_question, [this](const AnsiString& text, const AnsiString&) {
                                            questions.push_back(text);
                                            return answer;
                                          }};

  void TearDown() override {
    delete_file(template_path());
    pictest::fixture::TearDown();
  }
  static AnsiString template_path() { return qvtest::data_root() + "/config/kisekae.html"; }

  // A layer filling rows y0 to y1 - 1 of the 8 x 8 picture with one colour.
  paint::Layer* band(const char* name, int y0, int y1, rgb c) {
    paint::Layer* l = add_layer(name);
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 8; ++x) pictest::put_pixel(*l->image->image, x, y, c.r, c.g, c.b, 255);
    pic->InvalidateLayer(l);
    return l;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const dir_entry& e : find_files(dir.path() + "/*")) names.push_back(e.name);
    return names;
  }
  // Red, green and blue of a written picture.
  rgb picture_at(const std::string& name, int x, int y) const {
    paint::cx_image img;
    EXPECT_TRUE(img.load(dir.file(name))) << name;
    if (!img.is_valid()) return {-1, -1, -1};
    const unsigned char* p = img.pixel_address(x, y);
    return {p[2], p[1], p[0]};
  }
};

void expect_near(rgb got, rgb want, const std::string& what) {
  // JPEG at the kit's quality over two flat bands: a few levels off at most.
  EXPECT_NEAR(got.r, want.r, 12) << what;
  EXPECT_NEAR(got.g, want.g, 12) << what;
  EXPECT_NEAR(got.b, want.b, 12) << what;
}

}  // namespace

TEST(DressUpNames, LabelAndGroupOfALayerName) {
  struct name_case {
    const char* name;
    bool grouped;
    const char* label;
    const char* group;
  } cases[] = {
      {"red@shirt", true, "red", "shirt"},
      {"@shirt", true, "", "shirt"},
      {"red@shirt sleeve", true, "red", "shirt"},
      {"red@shirt\tx", true, "red", "shirt"},
      {"a@b@c", true, "a", "b@c"},
      {"赤@シャツ 長袖", true, "赤", "シャツ"},
      {"red@", false, "", ""},
      {"red@ shirt", false, "", ""},
      {"plain", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    AnsiString label, group;
    ASSERT_EQ(paint::parse_kisekae_name(c.name, label, group), c.grouped) << c.name;
    if (!c.grouped) continue;
    EXPECT_EQ(label, c.label) << c.name;
    EXPECT_EQ(group, c.group) << c.name;
  }
  EXPECT_EQ(paint::strip_extension("doll.v2.psd"), "doll.v2");
  EXPECT_EQ(paint::strip_extension("doll"), "doll");
}

TEST(DressUpNames, PageTextsAreEscapedAndLinksEncoded) {
  EXPECT_EQ(html_escape("<b>\"Tom's\" & co</b>"), "&lt;b&gt;&quot;Tom&#39;s&quot; &amp; co&lt;/b&gt;");
  EXPECT_EQ(html_escape("赤い服"), "赤い服");
  EXPECT_EQ(percent_encode("my doll#1?_x-y.~%"), "my%20doll%231%3F_x-y.~%25");
  EXPECT_EQ(percent_encode("人形"), "%E4%BA%BA%E5%BD%A2");
  EXPECT_EQ(percent_encode("a/b\\c\"<>"), "a%2Fb%5Cc%22%3C%3E");
}

TEST(DressUpTemplate, TheMarkerLineSplitsHeaderFromFooter) {
  paint::c_kisekae_data data;
  TStringList lines;
  lines.SetText("top\n@ \n@\nbottom\n@\nend\n");
  data.split_template(lines);
  ASSERT_EQ(data.header.count(), 2);
  EXPECT_EQ(data.header.get(0), "top");
  EXPECT_EQ(data.header.get(1), "@ ");
  ASSERT_EQ(data.footer.count(), 2);
  EXPECT_EQ(data.footer.get(0), "bottom");
  EXPECT_EQ(data.footer.get(1), "end");

  TStringList shipped;
  shipped.LoadFromFile(qvtest::test_data("../../resources/config/kisekae.html"));
  data.split_template(shipped);
  ASSERT_GT(data.header.count(), 0);
  EXPECT_EQ(data.header.get(0), "<!DOCTYPE html>");
  EXPECT_EQ(data.header.get(data.header.count() - 1), "<body>");
  ASSERT_EQ(data.footer.count(), 2);
  EXPECT_EQ(data.footer.get(0), "</body>");
  EXPECT_EQ(data.footer.get(1), "</html>");
}

TEST_F(dress_up, TwoGroupsOfTwoWriteFourLinkedPagesAndPictures) {
  qvtest::write_file(template_path(), "<html>\n<body>\n@\n</body>\n</html>\n");
  make(8, 8);
  paint::Layer* short_hair = band("short@hair", 4, 8, {255, 255, 0});
  paint::Layer* long_hair = band("long@hair", 4, 8, {0, 255, 0});
  paint::Layer* blue = band("blue@shirt  (new)", 0, 4, {0, 0, 255});
  paint::Layer* red = band("<b>&red@shirt", 0, 4, {255, 0, 0});
  pic->file_name = "doll.psd";
  chosen = dir.file("my doll#1.psd");
  std::vector<std::string> written;
  hook_scope order(file_write_fault, [&](const AnsiString& path, long long, long long) {
    const std::string name = extract_file_name(path);
    if (written.empty() || written.back() != name) written.push_back(name);
    return false;
  });

  paint::export_kisekae(pic.get());

  EXPECT_TRUE(messages.empty()) << messages[0];
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(files(), (std::vector<std::string>{"my doll#1_0_0.html", "my doll#1_0_0.jpg", "my doll#1_0_1.html",
                                               "my doll#1_0_1.jpg", "my doll#1_1_0.html", "my doll#1_1_0.jpg",
                                               "my doll#1_1_1.html", "my doll#1_1_1.jpg"}));
  // The first group met from the top (shirt) changes slowest; each page before its picture.
  EXPECT_EQ(written, (std::vector<std::string>{"my doll#1_0_0.html.qvtmp", "my doll#1_0_0.jpg.qvtmp",
                                               "my doll#1_0_1.html.qvtmp", "my doll#1_0_1.jpg.qvtmp",
                                               "my doll#1_1_0.html.qvtmp", "my doll#1_1_0.jpg.qvtmp",
                                               "my doll#1_1_1.html.qvtmp", "my doll#1_1_1.jpg.qvtmp"}));
  EXPECT_EQ(qvtest::read_file(dir.file("my doll#1_1_0.html")),
            "<html>\r\n"
            "<body>\r\n"
            "<img src=\"my%20doll%231_1_0.jpg\" align=\"left\">\r\n"
            "<br><br>\r\n"
            "<div>\r\n"
            "<a href=\"my%20doll%231_0_0.html\">&lt;b&gt;&amp;red</a><br>\r\n"
            "blue<br>\r\n"
            "</div><br>\r\n"
            "<div>\r\n"
            "long<br>\r\n"
            "<a href=\"my%20doll%231_1_1.html\">short</a><br>\r\n"
            "</div><br>\r\n"
            "</body>\r\n"
            "</html>\r\n");
  // Every link and picture of every page names a file that was written.
  const std::regex target("(?:href|src)=\"([^\"]*)\"");
  int links = 0;
  for (const std::string& name : files()) {
    if (name.size() < 5 || name.substr(name.size() - 5) != ".html") continue;
    const std::string page = qvtest::read_file(dir.file(name));
    for (auto it = std::sregex_iterator(page.begin(), page.end(), target); it != std::sregex_iterator(); ++it) {
      std::string decoded = (*it)[1];
      for (size_t p; (p = decoded.find('%')) != std::string::npos;)
        decoded.replace(p, 3, 1, static_cast<char>(std::stoi(decoded.substr(p + 1, 2), nullptr, 16)));
      EXPECT_TRUE(file_exists(dir.file(decoded))) << name << " -> " << decoded;
      ++links;
    }
  }
  EXPECT_EQ(links, 4 * 3);
  expect_near(picture_at("my doll#1_0_0.jpg", 1, 1), {255, 0, 0}, "red shirt");
  expect_near(picture_at("my doll#1_0_0.jpg", 1, 6), {0, 255, 0}, "long hair");
  expect_near(picture_at("my doll#1_0_1.jpg", 1, 6), {255, 255, 0}, "short hair");
  expect_near(picture_at("my doll#1_1_0.jpg", 1, 1), {0, 0, 255}, "blue shirt");
  expect_near(picture_at("my doll#1_1_1.jpg", 1, 6), {255, 255, 0}, "short hair");
  // The last combination stays shown, and the user can undo the changes.
  EXPECT_EQ(red->visible, 0);
  EXPECT_EQ(blue->visible, 1);
  EXPECT_EQ(long_hair->visible, 0);
  EXPECT_EQ(short_hair->visible, 1);
  EXPECT_TRUE(pic->CanUndo());
}

TEST_F(dress_up, APictureWithoutGroupsWritesOnePageAndPicture) {
  make(8, 8);
  band("background", 0, 8, {10, 20, 30});
  chosen = dir.file("plain.jpg");
  paint::export_kisekae(pic.get());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(files(), (std::vector<std::string>{"plain.html", "plain.jpg"}));
  EXPECT_EQ(qvtest::read_file(dir.file("plain.html")), "<img src=\"plain.jpg\" align=\"left\">\r\n<br><br>\r\n");
  expect_near(picture_at("plain.jpg", 4, 4), {10, 20, 30}, "background");
  EXPECT_FALSE(pic->CanUndo());
}

TEST_F(dress_up, ACancelledDialogExportsNothing) {
  make(8, 8);
  paint::Layer* red = band("red@shirt", 0, 8, {255, 0, 0});
  paint::Layer* blue = band("blue@shirt", 0, 8, {0, 0, 255});
  chosen = "";
  paint::export_kisekae(pic.get());
  paint::export_kisekae(nullptr);
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(red->visible + blue->visible, 2);
  EXPECT_FALSE(pic->CanUndo());
}

TEST_F(dress_up, ManyCombinationsAreConfirmedFirstAndTooManyRefused) {
  make(8, 8);
  const char* groups[] = {"a", "b", "c", "d", "e"};
  // Three groups of five alternatives: 125 combinations, more than the export writes unasked.
  for (int g = 0; g < 3; ++g)
    for (int i = 0; i < 5; ++i) add_layer((std::to_string(i) + "@" + groups[g]).c_str());
  chosen = dir.file("many.psd");
  answer = false;
  paint::export_kisekae(pic.get());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "The dress-up export will write 125 pages and 125 pictures. Go on?");
  EXPECT_TRUE(files().empty());
  EXPECT_FALSE(pic->CanUndo()) << "no layer was shown or hidden";
  EXPECT_TRUE(messages.empty());

  // Two more groups of ten: 12500 combinations, past what the export writes at all.
  questions.clear();
  for (int g = 3; g < 5; ++g)
    for (int i = 0; i < 10; ++i) add_layer((std::to_string(i) + "@" + groups[g]).c_str());
  answer = true;
  paint::export_kisekae(pic.get());
  EXPECT_TRUE(questions.empty());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("more than 10000 combinations"), std::string::npos) << messages[0];
  EXPECT_TRUE(files().empty());
  EXPECT_FALSE(pic->CanUndo());
}

TEST_F(dress_up, AFailedWriteStopsTheExportAndSaysSo) {
  make(8, 8);
  band("x@hair", 4, 8, {0, 255, 0});
  band("y@hair", 4, 8, {255, 255, 0});
  band("b@shirt", 0, 4, {0, 0, 255});
  band("a@shirt", 0, 4, {255, 0, 0});
  chosen = dir.file("doll.psd");
  for (const char* failing : {"doll_1_0.html", "doll_1_0.jpg"}) {
    messages.clear();
    for (const std::string& name : files()) delete_file(dir.file(name));
    hook_scope full(file_write_fault, [&](const AnsiString& path, long long, long long) {
      return extract_file_name(path) == std::string(failing) + ".qvtmp";
    });
    paint::export_kisekae(pic.get());
    std::vector<std::string> want = {"doll_0_0.html", "doll_0_0.jpg", "doll_0_1.html", "doll_0_1.jpg"};
    if (std::string(failing) == "doll_1_0.jpg") want.push_back("doll_1_0.html");
    EXPECT_EQ(files(), want) << failing;
    ASSERT_EQ(messages.size(), 1u) << failing;
    EXPECT_EQ(messages[0].find("The dress-up export stopped. "), 0u) << messages[0];
    EXPECT_NE(messages[0].find(dir.file(failing)), std::string::npos) << messages[0];
  }
}
