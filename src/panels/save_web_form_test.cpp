/*
 * Runs the save-for-web dialog with a scripted user in place of a person. Each test puts its edits
 * in person.act, which runs while execute has the form open, and checks the texts of the three
 * fields, the answer and the size left in the wrapper. The tests cover the proportions and the
 * size limit, malformed text typed into a field, and a malformed size still there on OK.
 */
#include "panels/save_web_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "panels/dialog_forms.h"
#include "panels/dialog_test_support.h"

namespace paint {
namespace {

using dialog_test::pick;
using dialog_test::type_into;

class SaveWebForm : public ::testing::Test {
 protected:
  // The size fields after the user typed into (or picked in) one of them.
  struct fields {
    std::string scale, width, height;
    bool operator==(const fields&) const = default;
  };
  // Works only inside person.act: form.object is set just for the time execute runs.
  fields shown() const {
    return {form.object->scale_combo->Text(), form.object->width_combo->Text(), form.object->height_combo->Text()};
  }
  std::unique_ptr<Pic> picture(int w, int h) { return std::make_unique<Pic>(&pools.mgr, w, h); }

  // The pictures draw on these pools, so the pools must outlive them; each test's picture is a
  // local and goes first.
  tile_pools_scope pools;
  dialog_test::user person;
  c_save_web_form form;
};

TEST_F(SaveWebForm, EachFieldKeepsTheProportionsAndNoSidePassesTheLimit) {
  // The values index the combos array below, so both must keep the same order.
  enum field { scale, width, height };
  struct edit {
    int w, h;              // the picture
    field typed;           // which field the user changes
    const char* text;      // to what
    // The typed field keeps its text even past the limit. For 1000 x 500 and width 100000 the
    // ratio 100 is cut to 30, which gives scale 3000 and height 15000, while the width still reads
    // 100000.
    fields after;          // all three fields then
  } edits[] = {
      {1000, 500, scale, "25", {"25", "250", "125"}},
      {1000, 500, width, "250", {"25", "250", "125"}},
      {1000, 500, height, "1", {"0.2", "2", "1"}},
      {1000, 500, scale, "100000", {"100000", "30000", "15000"}},  // a million pixels wide asked
      {1000, 500, scale, "1e300", {"1e300", "30000", "15000"}},    // past the int range
      {1000, 500, width, "100000", {"3000", "100000", "15000"}},
      {1000, 500, scale, "-50", {"-50", "1", "1"}},
      {3, 3, scale, "12.5", {"12.5", "1", "1"}},                    // never 0
      {801, 601, scale, "50", {"50", "400", "300"}},                // truncated toward zero
      {3, 3, width, "1", {"33.3333333333333", "1", "1"}},
      {7, 30000, height, "30000", {"100", "7", "30000"}},
      {7, 3, scale, "1000000", {"1000000", "30000", "12857"}},
  };
  for (const edit& e : edits) {
    auto pic = picture(e.w, e.h);
    fields before, after;
    person.act = [&](TCustomForm&) {
      before = shown();
      TComboBox* combos[] = {form.object->scale_combo, form.object->width_combo, form.object->height_combo};
      type_into(combos[e.typed], e.text);
      after = shown();
      return static_cast<int>(mrOk);
    };
    ASSERT_EQ(form.execute(pic.get()), 1) << e.text;
    EXPECT_EQ(before, (fields{"100", std::to_string(e.w), std::to_string(e.h)}));
    EXPECT_EQ(after, e.after) << e.w << " x " << e.h << " " << e.text;
    // OK exports at the fields' sizes, never past 30000.
    EXPECT_EQ(form.width, std::min(std::stoi(e.after.width), 30000)) << e.text;
    EXPECT_EQ(form.height, std::min(std::stoi(e.after.height), 30000)) << e.text;
  }
  // None of these texts, not even 1e300, may raise a conversion error.
  EXPECT_TRUE(person.boxes.empty());
}

TEST_F(SaveWebForm, MalformedTextShowsTheErrorAndChangesNothingAndCancelExportsNothing) {
  auto pic = picture(1000, 500);
  std::vector<std::string> items;
  std::vector<fields> seen;
  person.act = [&](TCustomForm&) {
    for (int i = 0; i < form.object->scale_combo->Items()->Count(); ++i)
      items.push_back(form.object->scale_combo->Items()->Strings(i));
    pick(form.object->scale_combo, 1);
    seen.push_back(shown());
    // The conversion fails before the handler sets another field, so width and height stay at the
    // 250 and 125 of the picked 25 %. "nan" and "inf" must be refused like any other word.
    for (const char* text : {"abc", "", "nan", "inf"}) {
      type_into(form.object->scale_combo, text);
      seen.push_back(shown());
    }
    type_into(form.object->width_combo, "12x");
    seen.push_back(shown());
    return static_cast<int>(mrCancel);
  };
  // No export size can be -1, so the value shows whether Cancel wrote anything.
  form.width = form.height = -1;
  EXPECT_EQ(form.execute(pic.get()), 2);
  EXPECT_EQ(person.captions, (std::vector<AnsiString>{"web用に保存"}));
  EXPECT_EQ(items, (std::vector<std::string>{"12.5", "25", "33.3", "50", "100"}));
  const std::vector<fields> expected = {{"25", "250", "125"},  {"abc", "250", "125"}, {"", "250", "125"},
                                        {"nan", "250", "125"}, {"inf", "250", "125"}, {"inf", "12x", "125"}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(person.boxes.size(), 5u) << "one conversion error for each malformed text";
  EXPECT_EQ(form.width, -1) << "Cancel keeps no size";
  EXPECT_EQ(form.height, -1);
  EXPECT_EQ(form.pic, nullptr);
  EXPECT_EQ(form.object, nullptr);
}

TEST_F(SaveWebForm, AMalformedSizeOnOkRaisesTheConversionError) {
  auto pic = picture(10, 10);
  person.act = [&](TCustomForm&) {
    // SetText runs no change handler, so the bad text is first converted after the dialog has
    // closed with OK. There the exception leaves execute, and object must still be cleared on the
    // way out.
    form.object->height_combo->SetText("ten");
    return static_cast<int>(mrOk);
  };
  EXPECT_THROW(form.execute(pic.get()), EConvertError);
  EXPECT_EQ(form.object, nullptr);
}

}  // namespace
}  // namespace paint
