/*
 * Runs the dialog wrappers with a scripted user instead of a person. A test puts a function in
 * person.act and calls the wrapper's execute method; act then works on the live controls through
 * form.object, and the number it returns becomes the dialog's result. Afterwards the test checks
 * where the values went: the wrapper's own field, the layout settings held by person, or global
 * variables. person.captions collects the title of each dialog shown, which also proves when none
 * was. The fixtures that change globals save them first and put them back at the end.
 */
#include "panels/one_value_forms.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "document/layer.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/config_globals.h"
#include "panels/color_config_form.h"
#include "panels/dialog_forms.h"
#include "panels/dialog_test_support.h"
#include "platform/language.h"
#include "platform/virtual_keys.h"
#include "vector/grid.h"
#include "widgets/slider.h"

namespace paint {
namespace {

// The user types a number into a slider and presses Enter.
void type_value(TQVSlider* slider, const std::string& digits) {
  for (char c : digits) slider->KeyInput(c);
  slider->KeyInput(VK_RETURN);
}

TEST(SelectExpandForm, ExpandAndShrinkShareOnePlaceAndTakeTheTypedAmountOnOk) {
  dialog_test::user person;
  c_select_expand_form form;
  std::vector<std::string> labels, texts;
  // The lambda reads form.object when it is called, not when it is made; the pointer is only set
  // while the dialog runs.
  person.act = [&](TCustomForm& f) {
    labels.push_back(form.object->amount_label->Caption());
    texts.push_back(form.object->amount_edit->Text());
    form.object->amount_edit->SetText("80");
    // Moved, then OK, which has no modal result of its own: its click handler closes with 1.
    QTimer::singleShot(0, [&] {
      // A position the form would hardly open at by itself, so that finding it again in the shrink
      // dialog shows it was remembered.
      f.SetBounds(120, 140, f.Width(), f.Height());
      form.object->ok_button->Click();
    });
    // The loop blocks until the form closes, and the zero timer fires only once it is running. The
    // move and the click therefore have to be queued before this call. The references they capture
    // stay valid because this function has not returned yet.
    return run_modal_loop(f);
  };
  ASSERT_EQ(form.execute_expand(), 1);
  EXPECT_EQ(form.amount, 80);
  person.act = [&](TCustomForm& f) {
    labels.push_back(form.object->amount_label->Caption());
    texts.push_back(form.object->amount_edit->Text());
    EXPECT_EQ(f.Left(), 120) << "the place the expand dialog was left at";
    EXPECT_EQ(f.Top(), 140);
    form.object->amount_edit->SetText("-7");
    // Returning mrOk directly skips the modal loop and the OK handler; only what the wrapper does
    // after the dialog is tested here.
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute_shrink(), 1);
  EXPECT_EQ(form.amount, -7);
  EXPECT_EQ(person.captions, (std::vector<AnsiString>{"選択範囲を拡張", "選択範囲を縮小"}));
  EXPECT_EQ(labels, (std::vector<std::string>{"拡張量", "縮小量"}));
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "1"})) << "the amount starts at 1 every time";
  // The saved place lies under the wrapper's settings name. The fallback of -1 would show that
  // nothing had been written.
  EXPECT_EQ(person.layout.get_int("select_expand_dialog.form_left", -1), 120);

  // Not a number: the conversion error on OK, the amount kept; Cancel keeps it too.
  person.act = [&](TCustomForm&) {
    // The second character is the letter O, not a zero, so the conversion fails.
    form.object->amount_edit->SetText("8O");
    return static_cast<int>(mrOk);
  };
  EXPECT_THROW(form.execute_expand(), EConvertError);
  person.act = [&](TCustomForm&) {
    form.object->amount_edit->SetText("5");
    return static_cast<int>(mrCancel);
  };
  // The same wrapper runs again after the exception. The 5 is dropped on Cancel, and the -7 from
  // the shrink run is still there.
  EXPECT_EQ(form.execute_expand(), 2);
  EXPECT_EQ(form.amount, -7);
}

class NameForms : public ::testing::Test {
 protected:
  // Must stay declared before pic, which is given a pointer to this manager: members are built in
  // order and destroyed in reverse, so the pools outlive the picture.
  tile_pools_scope pools;
  Pic pic{&pools.mgr, 16, 16};
  dialog_test::user person;
};

TEST_F(NameForms, LayerAndChannelNamesAreShownAndTakenOnOkOnly) {
  Layer* layer = pic.NewLayer(0);
  layer->name = "ink";
  c_layer_option_form layer_form;
  std::string shown;
  person.act = [&](TCustomForm&) {
    shown = layer_form.object->name_edit->Text();
    EXPECT_TRUE(layer_form.object->ok_button->Default);
    EXPECT_TRUE(layer_form.object->cancel_button->Cancel);
    layer_form.object->name_edit->SetText("");
    return static_cast<int>(mrOk);
  };
  // Starts with some text, so that the empty name expected below can only come from execute and
  // not from a fresh field.
  layer_form.name = "before";
  ASSERT_EQ(layer_form.execute(layer), 1);
  EXPECT_EQ(shown, "ink");
  EXPECT_EQ(layer_form.name, "") << "an empty name is accepted";
  EXPECT_EQ(layer->name, "ink") << "the caller renames";

  AlphaChannel channel(&pic);
  channel.name = "mask 1";
  c_channel_option_form channel_form;
  person.act = [&](TCustomForm&) {
    shown = channel_form.object->name_edit->Text();
    channel_form.object->name_edit->SetText("edges");
    return static_cast<int>(mrCancel);
  };
  EXPECT_EQ(channel_form.execute(&channel), 2);
  EXPECT_EQ(shown, "mask 1");
  // Cancel left the field as it was constructed; "edges" was typed but not taken.
  EXPECT_EQ(channel_form.name, "");
  person.act = [&](TCustomForm&) {
    channel_form.object->name_edit->SetText("edges");
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(channel_form.execute(&channel), 1);
  EXPECT_EQ(channel_form.name, "edges");
  EXPECT_EQ(person.captions, (std::vector<AnsiString>{"レイヤーオプション", "ChannelOptionForm", "ChannelOptionForm"}));

  // Without the object, 2 at once and nothing shown.
  EXPECT_EQ(layer_form.execute(nullptr), 2);
  EXPECT_EQ(channel_form.execute(nullptr), 2);
  // Still the three dialogs from above: the two calls with null added no caption.
  EXPECT_EQ(person.captions.size(), 3u);
}

TEST(LayerPalOptionForm, TheSizeLivesUnderThePanelsKeyAndTheSliderLimitsIt) {
  dialog_test::user person;
  c_layer_pal_option_form form;
  struct opening {
    const char* prefix;
    // Spelled out instead of built with layer_thumbnail_size_key, so that a change in the naming
    // of the keys makes the test fail.
    const char* key;
    int stored;  // 0: missing
    double shown;
  } openings[] = {
      {"", "layer_thumbnail_size", 0, 40},
      {"custom1", "custom1.layer_thumbnail_size", 150, 100},
      {"custom2", "custom2.layer_thumbnail_size", 5, 20},
      {"layer_form", "layer_form.layer_thumbnail_size", 64, 64},
  };
  for (const opening& o : openings) {
    if (o.stored) person.layout.set_int(o.key, o.stored);
    // No slider position, since the range is 20 to 100; if act were not called, the comparison
    // with o.shown would fail.
    double shown = -1;
    person.act = [&](TCustomForm&) {
      shown = form.object->size_slider->GetValue();
      EXPECT_EQ(form.object->size_slider->caption, "サムネイルサイズ");
      return static_cast<int>(mrOk);
    };
    ASSERT_EQ(form.execute(o.prefix), 1);
    EXPECT_EQ(shown, o.shown) << o.key;
    // The slider was not touched, yet OK writes what it showed: the stored 150 becomes 100, the
    // stored 5 becomes 20, and the missing key now holds 40.
    EXPECT_EQ(person.layout.get_int(o.key, -1), static_cast<int>(o.shown)) << o.key;
  }
  // A value typed in is written on OK, not on Cancel.
  person.act = [&](TCustomForm&) {
    type_value(form.object->size_slider, "72");
    return static_cast<int>(mrCancel);
  };
  EXPECT_EQ(form.execute(""), 2);
  // The 40 was written by the first row of the table, which uses the same empty prefix; the
  // cancelled 72 did not replace it.
  EXPECT_EQ(person.layout.get_int("layer_thumbnail_size", -1), 40);
  person.act = [&](TCustomForm&) {
    type_value(form.object->size_slider, "72");
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute(""), 1);
  EXPECT_EQ(person.layout.get_int("layer_thumbnail_size", -1), 72);
  EXPECT_EQ(person.captions.front(), "ﾚｲﾔｰﾊﾟﾚｯﾄｵﾌﾟｼｮﾝ");
}

class CustomGridForm : public ::testing::Test {
 protected:
  // The initialisers run before the body, so the saved texts are the ones from before this
  // fixture. The globals are shared by the whole test program.
  CustomGridForm() : text0_(g_grid_ratio_text0), text1_(g_grid_ratio_text1) {
    g_grid_ratio_text0 = "2 3 2";
    g_grid_ratio_text1 = "4 4 4 4";
  }
  // Also runs when an ASSERT ends a test early, so the next test does not see these texts.
  ~CustomGridForm() override {
    g_grid_ratio_text0 = text0_;
    g_grid_ratio_text1 = text1_;
  }
  dialog_test::user person;
  c_custom_grid_form form;

 private:
  AnsiString text0_, text1_;
};

TEST_F(CustomGridForm, CancelKeepsTheTextsAndOkStoresTheMemosWithTheirLineBreaks) {
  std::vector<std::string> shown;
  person.act = [&](TCustomForm&) {
    shown = {form.object->memo1->Text(), form.object->memo2->Text()};
    form.object->memo1->SetText("1 1");
    return static_cast<int>(mrCancel);
  };
  EXPECT_EQ(form.execute(), 2);
  EXPECT_EQ(shown, (std::vector<std::string>{"2 3 2", "4 4 4 4"}));
  EXPECT_EQ(g_grid_ratio_text0, "2 3 2");
  EXPECT_EQ(g_grid_ratio_text1, "4 4 4 4");

  person.act = [&](TCustomForm&) {
    // Only the first memo is edited. The second global must come through this OK unchanged, which
    // is checked apart from the first.
    form.object->memo1->SetText("1 2\r\n3");
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute(), 1);
  EXPECT_EQ(g_grid_ratio_text0, "1 2\r\n3");
  EXPECT_EQ(g_grid_ratio_text1, "4 4 4 4");

  // Texts left as they were are stored unchanged, whatever their line breaks.
  g_grid_ratio_text1 = "5\n5";
  // Presses OK without touching a memo. The bare LF in the second text has to survive even though
  // the memo joins its lines with CR LF.
  person.act = [&](TCustomForm&) { return static_cast<int>(mrOk); };
  ASSERT_EQ(form.execute(), 1);
  EXPECT_EQ(g_grid_ratio_text0, "1 2\r\n3");
  EXPECT_EQ(g_grid_ratio_text1, "5\n5");
  EXPECT_EQ(person.captions.front(), "CustomGridForm");
}

class ColorConfigForm : public ::testing::Test {
 protected:
  // kept_ and language_ are both initialised before this body runs, language_ by its initialiser
  // in the class, so they hold the values from before the assignments below.
  ColorConfigForm()
      : kept_{g_setting_30301, g_setting_30302, g_setting_30303, g_setting_30304, g_setting_30305} {
    g_setting_30301 = 16;
    g_setting_30302 = 20;  // the store allows up to 24
    g_setting_30303 = 12;
    g_setting_30304 = 12;
    g_setting_30305 = 150;
    g_language_english = 0;
  }
  ~ColorConfigForm() override {
    g_language_english = language_;
    g_setting_30301 = kept_[0];
    g_setting_30302 = kept_[1];
    g_setting_30303 = kept_[2];
    g_setting_30304 = kept_[3];
    g_setting_30305 = kept_[4];
  }
  dialog_test::user person;
  c_color_config_form form;

 private:
  int kept_[5];
  unsigned char language_ = g_language_english;
};

TEST_F(ColorConfigForm, TheSlidersRefuseSeventeenColumnsAndTakeACellWidthOf32) {
  std::vector<std::string> captions;
  std::vector<double> shown;
  person.act = [&](TCustomForm&) {
    TColorConfigObject* o = form.object;
    // The order of this list fixes the order of the expected captions and values further down.
    for (TQVSlider* s : {o->columns_slider, o->rows_slider, o->cell_width_slider, o->cell_height_slider, o->hsv_size_slider}) {
      captions.push_back(s->caption);
      shown.push_back(s->GetValue());
    }
    captions.push_back(o->swatch_group->Caption());
    // One more than the slider's limit of 16. The typed number is refused, not cut down, and the
    // 16 columns set by the fixture stay.
    type_value(o->columns_slider, "17");
    type_value(o->cell_width_slider, "32");
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute(), 1);
  EXPECT_EQ(person.captions, (std::vector<AnsiString>{"色ウィンドウ 設定"}));
  EXPECT_EQ(captions, (std::vector<std::string>{"横個数", "縦個数", "マス目 幅", "マス目 高さ", "HSV サイズ", "パレット"}));
  EXPECT_EQ(shown, (std::vector<double>{16, 16, 12, 12, 150})) << "20 rows shown as the slider's 16";
  EXPECT_EQ(g_setting_30301, 16);
  // The rows slider was not touched, but it could only show 16 for the stored 20, and OK writes
  // back what is shown.
  EXPECT_EQ(g_setting_30302, 16);
  EXPECT_EQ(g_setting_30303, 32);
  EXPECT_EQ(g_setting_30304, 12);
  EXPECT_EQ(g_setting_30305, 150);

  // Cancel stores nothing.
  person.act = [&](TCustomForm&) {
    type_value(form.object->hsv_size_slider, "200");
    return static_cast<int>(mrCancel);
  };
  EXPECT_EQ(form.execute(), 2);
  EXPECT_EQ(g_setting_30305, 150);

  // In English.
  g_language_english = 1;
  // The same wrapper has already run in Japanese, so this part also shows that the language is
  // looked at on each run. The list is emptied because it still holds the Japanese captions.
  captions.clear();
  person.act = [&](TCustomForm&) {
    for (TQVSlider* s : {form.object->columns_slider, form.object->hsv_size_slider}) captions.push_back(s->caption);
    captions.push_back(form.object->swatch_group->Caption());
    return static_cast<int>(mrCancel);
  };
  EXPECT_EQ(form.execute(), 2);
  EXPECT_EQ(person.captions.back(), "color window option");
  EXPECT_EQ(captions, (std::vector<std::string>{"x count", "HSV size", "swatch"}));
}

}  // namespace
}  // namespace paint
