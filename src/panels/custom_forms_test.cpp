// The brush-set and custom-brush name dialogs and the custom tool window dialog, answered by a
// stand-in user.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "brush/library/brush_set.h"
#include "brush/settings/brush.h"
#include "panels/brush_name_forms.h"
#include "panels/custom_window_form.h"
#include "panels/dialog_test_support.h"
#include "panels/tool_form.h"
#include "platform/gui/menus.h"
#include "platform/language.h"
#include "widgets/check_box.h"
#include "widgets/menu_list.h"

namespace paint {
namespace {

// The captions in Japanese while the object lives.
struct japanese_captions {
  // Takes the value in force at construction, so the destructor restores that one even if a test
  // switches the language in between.
  unsigned char saved = g_language_english;
  japanese_captions() { g_language_english = 0; }
  ~japanese_captions() { g_language_english = saved; }
};

// Both forms return 1 for OK and 2 for Cancel or a null object, and write the name back on OK
// alone.
TEST(BrushNameForms, TheSetsNameAndTheBrushsNameOrTheCallersDefaultAreEditedInPlace) {
  dialog_test::user person;
  c_brush_set_form set_form;
  c_custom_brush_form brush_form;
  // Nothing to rename: 2 at once, nothing shown.
  EXPECT_EQ(set_form.execute(nullptr), 2);
  EXPECT_EQ(brush_form.execute(nullptr, "pen"), 2);
  EXPECT_TRUE(person.captions.empty());

  c_brush_set set(1);
  set.name = "set A";
  std::vector<AnsiString> shown;
  person.act = [&](TCustomForm&) {
    shown.push_back(set_form.object->name_edit->Text());
    // The text is changed before cancelling, so an edit that reached the set directly would be
    // caught.
    set_form.object->name_edit->SetText("inks");
    return static_cast<int>(mrCancel);
  };
  EXPECT_EQ(set_form.execute(&set), 2);
  EXPECT_EQ(set.name, "set A") << "Cancel keeps the name";
  person.act = [&](TCustomForm& f) {
    shown.push_back(set_form.object->name_edit->Text());
    EXPECT_TRUE(set_form.object->ok_button->Default);
    EXPECT_TRUE(set_form.object->cancel_button->Cancel);
    EXPECT_EQ(f.Width(), 329);
    set_form.object->name_edit->SetText("inks");
    return static_cast<int>(mrOk);
  };
  EXPECT_EQ(set_form.execute(&set), 1);
  EXPECT_EQ(set.name, "inks");

  c_brush brush;
  // An empty name makes the form show the caller's default.
  brush.name = "";
  person.act = [&](TCustomForm& f) {
    shown.push_back(brush_form.object->name_edit->Text());
    EXPECT_EQ(f.Width(), 328);
    return static_cast<int>(mrOk);
  };
  EXPECT_EQ(brush_form.execute(&brush, "pen 2"), 1);
  EXPECT_EQ(brush.name, "pen 2") << "OK with the default shown names the brush with it";
  person.act = [&](TCustomForm&) {
    shown.push_back(brush_form.object->name_edit->Text());
    brush_form.object->name_edit->SetText("soft");
    return static_cast<int>(mrOk);
  };
  // The brush is called "pen 2" by now, so the form shows that and passes over the default given
  // here.
  EXPECT_EQ(brush_form.execute(&brush, "ignored"), 1);
  EXPECT_EQ(brush.name, "soft");
  // What the name box held on opening, for the two set dialogs and then the two brush dialogs.
  EXPECT_EQ(shown, (std::vector<AnsiString>{"set A", "set A", "pen 2", "pen 2"}));
  EXPECT_EQ(person.captions, (std::vector<AnsiString>{"ブラシセット", "ブラシセット", "カスタムブラシ", "カスタムブラシ"}));
  // The fallback is the no-position value, so a difference means that closing the dialog stored a
  // position under its own key.
  EXPECT_NE(person.layout.get_int("brush_set_dialog.form_left", kNoStoredPosition), kNoStoredPosition);
  EXPECT_NE(person.layout.get_int("custom_brush_dialog.form_left", kNoStoredPosition), kNoStoredPosition);
}

// Fills the application's list of tool windows, from which the dialog learns the panels of the
// custom windows. The Japanese captions are switched on first, before a test builds its form.
class CustomWindowForm : public ::testing::Test {
 protected:
  ~CustomWindowForm() override {
    // The list holds plain pointers, so the windows are freed by hand and the list emptied before
    // the application object is destroyed.
    for (TToolForm* f : app.tool_forms) f->Free();
    app.tool_forms.clear();
  }
  // The panels string is a list of keywords, each followed by a space, the last one included.
  void add_custom(int index, const AnsiString& panels) {
    auto* f = new TToolForm(nullptr);
    f->key = "custom" + std::to_string(index);
    f->custom_index = index;
    f->panels = panels;
    app.tool_forms.push_back(f);
  }
  // The boxes ticked, by their Japanese captions.
  std::vector<AnsiString> ticked(c_create_custom_form& form) const {
    // Captions come out in box order, whatever the order of ticking.
    std::vector<AnsiString> out;
    for (TQVCheckBox* b : form.object->boxes)
      if (b->GetChecked()) out.push_back(b->Caption());
    return out;
  }
  // Runs the dialog; act ticks as the user does, then OK.
  int run(c_create_custom_form& form, const std::function<void()>& act) {
    // Capturing act by reference is sound because the dialog runs to its end inside this call.
    person.act = [&](TCustomForm&) {
      act();
      return static_cast<int>(mrOk);
    };
    return form.execute();
  }

  japanese_captions japanese;
  c_paint_app app;
  dialog_test::user person;
};

TEST_F(CustomWindowForm, WithNoCustomWindowItOpensOnTheFirstWithNothingTicked) {
  c_create_custom_form form;
  std::vector<AnsiString> shown;
  AnsiString list_text;
  ASSERT_EQ(run(form, [&] {
              // Read while the dialog is open, to catch its state before OK.
              shown = ticked(form);
              list_text = form.object->window_list->text;
            }),
            1);
  EXPECT_EQ(list_text, "custom1");
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(form.panels, "");
  EXPECT_EQ(form.window_name, "custom1");
  EXPECT_EQ(person.captions, (std::vector<AnsiString>{"CreateCustomForm"}));
  // The page box exists only in note-book mode, which this build does not have.
  EXPECT_FALSE(form.object->boxes[11]->Visible());
  // Box 12 is channel and box 11 page, as the caption list below shows.
  EXPECT_TRUE(form.object->boxes[12]->Visible());

  // Captions are chosen when a form is built, so a second form is needed to see the English ones.
  g_language_english = 1;
  c_create_custom_form english;
  std::vector<AnsiString> captions;
  for (TQVCheckBox* b : english.object->boxes) captions.push_back(b->Caption());
  EXPECT_EQ(captions, (std::vector<AnsiString>{"color", "brush", "brush set", "layer", "tool option", "navigator",
                                               "brush image", "texture", "key", "ruler", "text", "page", "channel"}));
  EXPECT_EQ(english.object->Form->Caption(), "CreateCustomForm");
}

// The order of the result is fixed and differs from both the order of the boxes and the order of
// clicks.
TEST_F(CustomWindowForm, TheWindowsPanelsAreTickedAndWrittenBackInTheFixedOrder) {
  add_custom(1, "layer color navi ");
  struct run_case {
    const char* name;
    std::vector<int> clicks;  // boxes clicked after the dialog opened, in order
    std::vector<AnsiString> ticked_at_open;
    AnsiString panels;
  } cases[] = {
      {"unchanged", {}, {"色", "ﾚｲﾔｰ", "ﾅﾋﾞｹﾞｰﾀｰ"}, "layer color navi "},
      // Both unticked, then colour ticked before layer: layer is still written first.
      {"re-ticked", {0, 3, 5, 0, 3}, {"色", "ﾚｲﾔｰ", "ﾅﾋﾞｹﾞｰﾀｰ"}, "layer color "},
      {"all", {1, 2, 4, 6, 7, 8, 9, 10, 11, 12}, {"色", "ﾚｲﾔｰ", "ﾅﾋﾞｹﾞｰﾀｰ"},
       "layer channel brush1 brush_set color navi tool_option brush_bitmap texture_bitmap keys text_ ruler page "},
  };
  // Boxes 0, 3 and 5 are colour, layer and navigator. In the second case the first three clicks
  // untick them and the last two tick colour and layer again. The third case clicks the ten other
  // boxes, so thirteen keywords come out.
  for (const run_case& c : cases) {
    // A new form per case finds the same ticks again: the result goes into the form's own fields
    // and the window's panels stay as they were.
    c_create_custom_form form;
    std::vector<AnsiString> at_open;
    ASSERT_EQ(run(form,
                  [&] {
                    at_open = ticked(form);
                    // The press goes straight to the box, so it also reaches the hidden page box
                    // in the third case.
                    for (int i : c.clicks) form.object->boxes[static_cast<size_t>(i)]->LeftDown(2, 2, 0);
                  }),
              1)
        << c.name;
    EXPECT_EQ(at_open, c.ticked_at_open) << c.name;
    EXPECT_EQ(form.panels, c.panels) << c.name;
    EXPECT_EQ(form.window_name, "custom1") << c.name;
  }
}

TEST_F(CustomWindowForm, AHiddenPageBoxStillReadsAndWritesItsKeyword) {
  add_custom(1, "page keys ");
  c_create_custom_form form;
  std::vector<AnsiString> at_open;
  ASSERT_EQ(run(form, [&] { at_open = ticked(form); }), 1);
  EXPECT_EQ(at_open, (std::vector<AnsiString>{"key", "ページ"}));
  // Given as page then keys, the keywords come back in the fixed order.
  EXPECT_EQ(form.panels, "keys page ");
}

// Windows exist for custom1 and custom3 but not for custom2. List item 0 stands for custom1, so
// the item index is one less than the window number.
TEST_F(CustomWindowForm, PickingAnotherWindowDropsTheTicksAndShowsItsPanels) {
  add_custom(1, "layer ");
  add_custom(3, "ruler text_ ");
  c_create_custom_form form;
  std::vector<std::vector<AnsiString>> seen;
  ASSERT_EQ(run(form,
                [&] {
                  form.object->boxes[0]->LeftDown(2, 2, 0);  // colour on custom1
                  form.object->window_list->items[1]->Click();  // custom2: no window
                  seen.push_back(ticked(form));
                  form.object->window_list->items[2]->Click();  // custom3
                  seen.push_back(ticked(form));
                  form.object->window_list->items[0]->Click();  // back to custom1: the colour tick is gone
                  seen.push_back(ticked(form));
                  form.object->window_list->items[2]->Click();
                  form.object->boxes[12]->LeftDown(2, 2, 0);  // channel on custom3
                }),
            1);
  // One entry per visit: nothing for custom2, ruler and text for custom3, and layer alone on the
  // return to custom1.
  EXPECT_EQ(seen, (std::vector<std::vector<AnsiString>>{{}, {"定規", "テキスト"}, {"ﾚｲﾔｰ"}}));
  EXPECT_EQ(form.window_name, "custom3");
  EXPECT_EQ(form.panels, "channel text_ ruler ");
  // These keep what the windows hold, so the channel ticked on custom3 appears in the result but
  // not here.
  EXPECT_EQ(form.custom_panels, (std::array<AnsiString, 4>{"layer ", "", "ruler text_ ", ""}));
}

TEST_F(CustomWindowForm, CancelGivesNoResult) {
  add_custom(2, "color ");
  c_create_custom_form form;
  person.act = [&](TCustomForm&) {
    // A box is ticked first, so the empty results show that Cancel drops the choice.
    form.object->boxes[3]->LeftDown(2, 2, 0);
    return static_cast<int>(mrCancel);
  };
  EXPECT_EQ(form.execute(), 2);
  EXPECT_EQ(form.panels, "");
  EXPECT_EQ(form.window_name, "");
}

}  // namespace
}  // namespace paint
