/*
 * Runs the new-canvas and canvas-size dialogs from opening to closing with a scripted user. Each
 * test sets person.act, which runs while the dialog is open, works on its fields and returns the
 * modal result that closes it. The fields exist only during that call, so texts are copied out and
 * compared afterwards. What a dialog stored is then read from the globals, the wrapper's members
 * or the preset file. In these tests execute gives 1 for OK and 2 for Cancel, and a malformed
 * number at OK leaves it as an EConvertError.
 */
#include "panels/new_canvas_forms.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "foundation/config_globals.h"
#include "panels/canvas_size_form.h"
#include "panels/dialog_forms.h"
#include "panels/dialog_test_support.h"
#include "platform/file_system.h"

namespace paint {
namespace {

using dialog_test::pick;
using dialog_test::type_into;

// Copies the texts, so the result can still be read when the combo has gone with its dialog.
std::vector<std::string> items_of(TComboBox* combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo->Items()->Count(); ++i) items.push_back(combo->Items()->Strings(i));
  return items;
}

// Gives each test its own data root and known starting sizes. The dialog writes to globals, so
// their former values are put back at the end for whatever runs next.
class NewForm : public ::testing::Test {
 protected:
  // The initializer list saves the globals before the body overwrites them.
  NewForm() : width_(g_new_pic_width), height_(g_new_pic_height), resolution_(g_new_pic_resolution) {
    g_new_pic_width = 800;
    g_new_pic_height = 800;
    g_new_pic_resolution = 72.0;
  }
  ~NewForm() override {
    g_new_pic_width = width_;
    g_new_pic_height = height_;
    g_new_pic_resolution = resolution_;
  }
  AnsiString preset_file() const { return root.dir.file("config/preset_sizes.txt"); }

  // Declared before the form, so the test's data root is in place when the form is made and
  // outlasts it.
  dialog_test::own_data_root root;
  dialog_test::user person;
  c_new_form form;

 private:
  int width_, height_;
  double resolution_;
};

TEST_F(NewForm, WithoutAPresetFileTheTwoSizesAreWrittenListedAndPicked) {
  std::vector<std::string> listed;
  std::string width, height, resolution, name;
  person.act = [&](TCustomForm&) {
    TNewFormObject* o = form.object;
    listed = items_of(o->preset_combo);
    width = o->width_combo->Text();
    height = o->height_combo->Text();
    resolution = o->resolution_combo->Text();
    name = o->name_edit->Text();
    // The second preset shows that picking fills both fields; going back to the first leaves 640 x
    // 480 for OK to store.
    pick(o->preset_combo, 1);
    EXPECT_EQ(o->width_combo->Text(), "800");
    EXPECT_EQ(o->height_combo->Text(), "600");
    pick(o->preset_combo, 0);
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute(), 1);
  EXPECT_EQ(person.captions, (std::vector<AnsiString>{"NewForm"}));
  EXPECT_EQ(listed, (std::vector<std::string>{"640 x 480", "800 x 600"}));
  // The file holds the same two sizes as the list, each ended by CR LF.
  EXPECT_EQ(qvtest::read_file(preset_file()), "640 x 480\r\n800 x 600\r\n");
  // The fields open with the globals, not with the first preset: 800 x 800 is not in the list.
  EXPECT_EQ(width, "800");
  EXPECT_EQ(height, "800");
  EXPECT_EQ(resolution, "72") << "the shortest float text";
  EXPECT_EQ(name, "");
  EXPECT_EQ(g_new_pic_width, 640);
  EXPECT_EQ(g_new_pic_height, 480);
  EXPECT_EQ(g_new_pic_resolution, 72.0);
  EXPECT_TRUE(person.boxes.empty());
  EXPECT_EQ(form.object, nullptr) << "the form object goes with the dialog";
}

TEST_F(NewForm, APresetKeepsItsLeadingZerosUntilOkConvertsThem) {
  // The file exists before the dialog opens and ends its lines with LF alone, which is read as
  // well.
  qvtest::write_file(preset_file(), "007 x 010\n1024x768 at 300\n");
  std::vector<std::string> listed;
  person.act = [&](TCustomForm&) {
    listed = items_of(form.object->preset_combo);
    pick(form.object->preset_combo, 0);
    // Picking copies the digits as text; only OK makes 007 into 7 and 010 into 10, read as
    // decimal.
    EXPECT_EQ(form.object->width_combo->Text(), "007");
    EXPECT_EQ(form.object->height_combo->Text(), "010");
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute(), 1);
  EXPECT_EQ(listed, (std::vector<std::string>{"007 x 010", "1024x768 at 300"}));
  EXPECT_EQ(g_new_pic_width, 7);
  EXPECT_EQ(g_new_pic_height, 10);
  EXPECT_EQ(g_new_pic_resolution, 72.0) << "a preset's third number is not the dialog's";
  EXPECT_EQ(qvtest::read_file(preset_file()), "007 x 010\n1024x768 at 300\n") << "an existing file is left as it is";
}

TEST_F(NewForm, TypingIntoThePresetsSetsTheSizeOnlyForTwoNumbersAboveZero) {
  // The steps build on each other: the fields keep what earlier steps left, and boxes is a running
  // total. "0 x 5" therefore expects the 1 and 2 set by "1 x 2" and no new box.
  struct typed {
    const char* text;
    const char* width;   // the width field afterwards
    const char* height;  // the height field afterwards
    size_t boxes;        // conversion errors shown so far
  } steps[] = {
      {"1", "800", "800", 1},           // one number: no height, the conversion error
      {"1 x", "800", "800", 2},         // still one
      {"1 x 2", "1", "2", 2},           // two: both set
      {"0 x 5", "1", "2", 2},           // a width of 0 changes nothing, silently
      {"5 x 0", "1", "2", 2},           // so does a height of 0
      {"size", "1", "2", 3},            // no digits at all
      {"99999999999 x 5", "1", "2", 4}, // too long for an int
      {"w640h480", "640", "480", 4},    // anything that is not a digit separates
  };
  person.act = [&](TCustomForm&) {
    for (const typed& s : steps) {
      // While typing, a conversion error is shown in a box and the dialog stays open, unlike the
      // error at OK, which ends execute.
      type_into(form.object->preset_combo, s.text);
      EXPECT_EQ(form.object->width_combo->Text(), s.width) << s.text;
      EXPECT_EQ(form.object->height_combo->Text(), s.height) << s.text;
      EXPECT_EQ(person.boxes.size(), s.boxes) << s.text;
    }
    return static_cast<int>(mrCancel);
  };
  EXPECT_EQ(form.execute(), 2);
  ASSERT_FALSE(person.boxes.empty());
  // Position 0 means the message begins with the empty quotes, the text that failed to convert.
  EXPECT_EQ(person.boxes[0].find("''"), 0u) << "the empty height named: " << person.boxes[0];
  EXPECT_EQ(g_new_pic_width, 800) << "Cancel stores nothing";
  EXPECT_EQ(g_new_pic_height, 800);
}

TEST_F(NewForm, TheNameComesBackAndAMalformedHeightStopsTheStoringThere) {
  person.act = [&](TCustomForm&) {
    form.object->name_edit->SetText("sketch");
    form.object->width_combo->SetText("321");
    form.object->height_combo->SetText("2x0");
    form.object->resolution_combo->SetText("300");
    return static_cast<int>(mrOk);
  };
  // OK stores the name, then width, height and resolution in turn. "2x0" fails as the height, so
  // 321 is already stored while the height stays 800 and the valid 300 is never reached.
  EXPECT_THROW(form.execute(), EConvertError);
  EXPECT_EQ(form.name, "sketch");
  EXPECT_EQ(g_new_pic_width, 321);
  EXPECT_EQ(g_new_pic_height, 800);
  EXPECT_EQ(g_new_pic_resolution, 72.0);
  // The form object is released even when execute ends by an exception, so the same wrapper can
  // open again.
  EXPECT_EQ(form.object, nullptr);

  // The next opening shows the name; the sizes stored before the error show too.
  std::string name, width, height;
  person.act = [&](TCustomForm&) {
    name = form.object->name_edit->Text();
    width = form.object->width_combo->Text();
    height = form.object->height_combo->Text();
    form.object->resolution_combo->SetText("350.5");
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute(), 1);
  EXPECT_EQ(name, "sketch");
  EXPECT_EQ(width, "321");
  EXPECT_EQ(height, "800");
  EXPECT_EQ(g_new_pic_resolution, 350.5);
  // Both openings were at the place remembered under the dialog's key.
  EXPECT_NE(person.layout.find_item("new_dialog.form_left"), nullptr);
  EXPECT_NE(person.layout.find_item("new_dialog.form_top"), nullptr);
}

TEST_F(NewForm, APresetFileThatCannotBeWrittenStillOffersBothSizes) {
  // The config folder is a file: nothing can be written under it, even by root.
  std::filesystem::remove_all(std::string(root.dir.file("config")));
  qvtest::write_file(root.dir.file("config"), "not a folder");
  std::vector<std::string> listed;
  person.act = [&](TCustomForm&) {
    listed = items_of(form.object->preset_combo);
    // Picking shows that the entries work as presets and are not just listed, though no file backs
    // them.
    pick(form.object->preset_combo, 1);
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute(), 1) << "the dialog opens";
  EXPECT_EQ(listed, (std::vector<std::string>{"640 x 480", "800 x 600"}));
  EXPECT_EQ(g_new_pic_width, 800);
  EXPECT_EQ(g_new_pic_height, 600);
  // The failed write has not replaced the file standing in the folder's place.
  EXPECT_EQ(qvtest::read_file(root.dir.file("config")), "not a folder");
}

TEST_F(NewForm, AReadOnlyConfigFolderStillOffersBothSizes) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  ::chmod(root.dir.file("config").c_str(), 0555);
  std::vector<std::string> listed;
  person.act = [&](TCustomForm&) {
    listed = items_of(form.object->preset_combo);
    return static_cast<int>(mrCancel);
  };
  // EXPECT and not ASSERT: a failure here must still reach the chmod below that makes the folder
  // writable again.
  EXPECT_EQ(form.execute(), 2);
  ::chmod(root.dir.file("config").c_str(), 0755);
  EXPECT_EQ(listed, (std::vector<std::string>{"640 x 480", "800 x 600"}));
  // No file came into being, so the listed sizes did not come from one.
  EXPECT_FALSE(file_exists(preset_file()));
}

TEST(CanvasSizeForm, AmountsAreStoredTopBottomRightLeftUntilOneIsMalformed) {
  dialog_test::user person;
  c_canvas_size_form form;
  std::vector<std::string> shown;
  person.act = [&](TCustomForm&) {
    TCanvasSizeFormObject* o = form.object;
    shown = {o->top_edit->Text(), o->bottom_edit->Text(), o->left_edit->Text(), o->right_edit->Text()};
    o->top_edit->SetText("-10");
    o->bottom_edit->SetText("20");
    o->left_edit->SetText("5");
    // A leading plus sign is accepted and gives 7.
    o->right_edit->SetText("+7");
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute(), 1);
  EXPECT_EQ(person.captions, (std::vector<AnsiString>{"キャンバスサイズ"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(form.top, -10) << "a negative amount crops";
  EXPECT_EQ(form.bottom, 20);
  EXPECT_EQ(form.left, 5);
  EXPECT_EQ(form.right, 7);

  // Each opening starts at "0"; a malformed right amount leaves right and left as they were.
  person.act = [&](TCustomForm&) {
    TCanvasSizeFormObject* o = form.object;
    shown = {o->top_edit->Text(), o->bottom_edit->Text(), o->left_edit->Text(), o->right_edit->Text()};
    o->top_edit->SetText("1");
    o->bottom_edit->SetText("2");
    o->left_edit->SetText("3");
    // Top and bottom are stored before this fails. Left comes after right, so its valid 3 is not
    // stored and the 5 from the first run stays.
    o->right_edit->SetText("four");
    return static_cast<int>(mrOk);
  };
  EXPECT_THROW(form.execute(), EConvertError);
  // The members hold -10, 20, 5 and 7 by now, yet the fields show zeros: they are not filled from
  // the last amounts.
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(form.top, 1);
  EXPECT_EQ(form.bottom, 2);
  EXPECT_EQ(form.right, 7);
  EXPECT_EQ(form.left, 5);

  // Cancel stores nothing.
  person.act = [&](TCustomForm&) {
    form.object->top_edit->SetText("99");
    return static_cast<int>(mrCancel);
  };
  EXPECT_EQ(form.execute(), 2);
  // The 1 is left from the run that failed; the 99 typed before Cancel is dropped.
  EXPECT_EQ(form.top, 1);
}

}  // namespace
}  // namespace paint
