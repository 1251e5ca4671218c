#include "panels/tone_curve_form.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "document/layer.h"
#include "document/paint/filter.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "foundation/dib.h"
#include "panels/dialog_forms.h"
#include "panels/dialog_test_support.h"
#include "platform/gui/win_messages.h"
#include "widgets/small_widgets.h"
#include "widgets/spline_ctrl.h"

namespace paint {
namespace {

std::array<int, 3> rgb_at(const c_dib24& bitmap, int x, int y) {
  const unsigned char* p = bitmap.pixel_address(x, y);
  return {p[2], p[1], p[0]};
}

TEST(HueBars, ColumnsRunDownFromRedAndRowsRunUpFromRed) {
  c_dib24 columns;
  ASSERT_TRUE(columns.create(200, 10));
  fill_hue_bar_columns(&columns);
  // Column 0 is hue 200 x 360 / 200 = 360, which is red again, not black.
  EXPECT_EQ(rgb_at(columns, 0, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb_at(columns, 0, 9), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb_at(columns, 100, 5), (std::array<int, 3>{0, 255, 255}));
  EXPECT_EQ(rgb_at(columns, 199, 0), (std::array<int, 3>{255, 4, 0}));

  c_dib24 rows;
  ASSERT_TRUE(rows.create(10, 200));
  fill_hue_bar_rows(&rows);
  EXPECT_EQ(rgb_at(rows, 0, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb_at(rows, 9, 100), (std::array<int, 3>{0, 255, 255}));
  EXPECT_EQ(rgb_at(rows, 5, 199), (std::array<int, 3>{255, 0, 8}));

  fill_hue_bar_columns(nullptr);  // nothing to paint
}

class ToneCurveForm : public ::testing::Test {
 protected:
  ToneCurveForm() {
    layer = pic.NewLayer(0);
    filter = std::make_unique<Filter>(layer);
  }
  // A left press at (x, y) on the editor, then a drag to (to_x, to_y).
  void drag(int x, int y, int to_x, int to_y) {
    TSplineCtrl* editor = form.object->spline;
    editor->LeftDown(x, y, MK_LBUTTON);
    editor->LeftDrag(to_x, to_y, MK_LBUTTON);
    editor->LeftUp(to_x, to_y, 0);
  }
  static bool identity(const unsigned char* table) {
    for (int i = 0; i < 256; ++i)
      if (table[i] != i) return false;
    return true;
  }

  tile_pools_scope pools;
  Pic pic{&pools.mgr, 64, 64};
  Layer* layer = nullptr;
  std::unique_ptr<Filter> filter;
  dialog_test::user person;
  c_tone_curve_form form;
};

TEST_F(ToneCurveForm, OkUntouchedKeepsTheIdentityTables) {
  std::vector<std::string> channels;
  int curves = 0;
  person.act = [&](TCustomForm&) {
    for (int i = 0; i < form.object->channel_combo->Items()->Count(); ++i)
      channels.push_back(form.object->channel_combo->Items()->Strings(i));
    curves = form.object->spline->curves.size();
    EXPECT_EQ(form.object->channel_combo->Style(), csDropDownList);
    EXPECT_EQ(form.object->channel_combo->ItemIndex(), 0);
    EXPECT_EQ(form.object->filter, filter.get());
    EXPECT_EQ(form.filter, filter.get());
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute_rgb(filter.get()), 1);
  EXPECT_EQ(person.captions, (std::vector<AnsiString>{"トーンカーブ"}));
  EXPECT_EQ(channels, (std::vector<std::string>{"RGB", "赤", "緑", "青", "不透明度"}));
  EXPECT_EQ(curves, 5);
  for (const unsigned char* t : {filter->master, filter->red, filter->green, filter->blue, filter->alpha})
    EXPECT_TRUE(identity(t));
  EXPECT_EQ(form.object, nullptr);
  EXPECT_EQ(form.filter, nullptr);
}

TEST_F(ToneCurveForm, EditingBlueRewritesAllFiveTablesAndOpacityZeroStaysZero) {
  // Tables the dialog did not write, so that a rewrite shows.
  for (int i = 0; i < 256; ++i) filter->master[i] = filter->red[i] = filter->alpha[i] = 7;
  person.act = [&](TCustomForm&) {
    dialog_test::pick(form.object->channel_combo, 3);
    EXPECT_EQ(form.object->spline->curve, form.object->spline->curves[3]);
    // The 220 x 220 editor plots 200 x 200 from (10, 10): the diagonal's middle is (110, 110);
    // pulled down to (110, 160) the blue curve passes (0.5, 0.25).
    drag(110, 110, 110, 160);
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute_rgb(filter.get()), 1);
  EXPECT_TRUE(identity(filter->master));
  EXPECT_TRUE(identity(filter->red));
  EXPECT_TRUE(identity(filter->green));
  // The natural spline through (0, 0), (0.5, 0.25), (1, 1) is x^3 + x / 4 up to the middle.
  EXPECT_EQ(filter->blue[0], 0);
  EXPECT_EQ(filter->blue[64], 20);
  EXPECT_EQ(filter->blue[128], 64);
  EXPECT_EQ(filter->blue[255], 255);
  EXPECT_EQ(filter->alpha[0], 0);
  EXPECT_EQ(filter->alpha[200], 200);

  // The opacity curve pulled to full at input 0: everything opaque but opacity 0 itself.
  person.act = [&](TCustomForm&) {
    dialog_test::pick(form.object->channel_combo, 4);
    drag(10, 210, 10, 10);
    return static_cast<int>(mrCancel);
  };
  EXPECT_EQ(form.execute_rgb(filter.get()), 2);
  EXPECT_EQ(filter->alpha[0], 0);
  EXPECT_EQ(filter->alpha[1], 255);
  EXPECT_EQ(filter->alpha[128], 255);
  EXPECT_TRUE(identity(filter->blue)) << "every opening starts with straight curves";

  // A right click puts the current curve back to the straight line, and the tables follow.
  person.act = [&](TCustomForm&) {
    drag(110, 110, 110, 60);
    EXPECT_NE(filter->master[128], 128);
    form.object->spline->RightDown(50, 50, 0);
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute_rgb(filter.get()), 1);
  EXPECT_TRUE(identity(filter->master));
}

TEST_F(ToneCurveForm, TheHsvVariantDrawsHueFreeHandBesideItsBars) {
  c_filter_hsv hsv(layer);
  person.act = [&](TCustomForm&) {
    TToneCurveFormObject* o = form.object;
    std::vector<std::string> channels;
    for (int i = 0; i < o->channel_combo->Items()->Count(); ++i) channels.push_back(o->channel_combo->Items()->Strings(i));
    EXPECT_EQ(channels, (std::vector<std::string>{"色相", "彩度", "明度"}));
    const auto& curves = o->spline->curves;
    EXPECT_EQ(curves.size(), 3);
    EXPECT_TRUE(curves[0]->free_hand);
    EXPECT_EQ(curves[0]->count, 360);
    EXPECT_EQ(curves[0]->range, 360);
    EXPECT_EQ(curves[1]->count, 256);
    EXPECT_FALSE(curves[1]->free_hand);
    // The bars sit against the plot: below it, and left of the editor.
    EXPECT_EQ(o->hue_columns->BoundsRect(), TRect(34, 260, 234, 270));
    EXPECT_EQ(o->hue_rows->BoundsRect(), TRect(14, 50, 24, 250));
    EXPECT_EQ(rgb_at(*o->hue_columns->image(), 0, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb_at(*o->hue_rows->image(), 0, 199), (std::array<int, 3>{255, 0, 8}));
    // Free hand along the bottom of the plot's first column and the next: the table entries
    // 0 and 1 (a pixel is 359 / 200 entries) become 0.
    drag(10, 210, 11, 210);
    EXPECT_EQ(hsv.hue[0], 0);
    // Saturation: its end at input 255 pulled down to half.
    dialog_test::pick(o->channel_combo, 1);
    drag(210, 10, 210, 110);
    return static_cast<int>(mrOk);
  };
  ASSERT_EQ(form.execute_hsv(&hsv), 1);
  EXPECT_EQ(person.captions, (std::vector<AnsiString>{"トーンカーブ HSV"}));
  EXPECT_EQ(hsv.hue[1], 0);
  EXPECT_EQ(hsv.hue[2], 2);
  EXPECT_EQ(hsv.hue[359], 359);
  EXPECT_EQ(hsv.saturation[0], 0);
  EXPECT_EQ(hsv.saturation[255], 127);
  EXPECT_TRUE(identity(hsv.value));
}

TEST(ToneCurveValue, FreeHandReadsItsTableAndSplinesScaleToTheirCount) {
  c_tone_curve curve;
  EXPECT_EQ(tone_curve_value(curve, 0), 0);
  EXPECT_EQ(tone_curve_value(curve, 255), 255);
  EXPECT_EQ(tone_curve_value(curve, 300), 255) << "limited to the count";
  EXPECT_EQ(tone_curve_value(curve, -5), 0);
  curve.set_size(360, -1);
  curve.free_hand = true;
  curve.table[10] = 300;
  EXPECT_EQ(tone_curve_value(curve, 10), 300);
  EXPECT_EQ(tone_curve_value(curve, 400), 359);
  EXPECT_EQ(tone_curve_value(curve, -1), 0);
}

}  // namespace
}  // namespace paint
