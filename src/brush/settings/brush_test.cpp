/*
 * Tests the brush object, its manager and the parameter metadata through their public calls and
 * fields. A typical test builds a c_brush beside a manager; where notifications matter,
 * listened_mgr supplies the manager together with a record of the reported parameter ids, which
 * the test counts. Numbers go in through set_param and come out through get_param, while slots and
 * fields are read directly to show where a value was stored. The expected sizes of 400 rely on
 * g_max_brush_size being no greater than that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brush/kernels/dab_kernels.h"
#include "brush/brush_test_support.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "foundation/config_globals.h"
#include "foundation/language.h"

using namespace paint;
using brushtest::listened_mgr;

namespace {

// value is what get_param must answer, which can differ from the row in the texts table: id 99
// answers 1 on a new brush, from the size bit of prs_bits, while its row holds 0.
struct param_case {
  int id;
  double value;
};

// Every parameter a new brush answers, with its default from the parameter table.
const param_case new_brush_values[] = {
    {1, 5.0},  {2, 32},  {3, 20.0}, {4, 0},   {5, 0},   {6, 0},    {11, 1},  {12, 1},  {13, 0},  {14, 256},
    {15, 1},   {16, 4},  {17, 0},   {18, 0},  {21, 1},  {22, 1},   {23, 0},  {24, 0},  {25, 0},  {26, 100},
    {27, 0},   {28, 0},  {29, 0},   {30, 1},  {31, 0},  {32, 0},   {33, 0},  {34, 1},  {35, 0},  {36, 1},
    {37, 4.0}, {38, 140}, {39, 0},  {40, 0},  {41, 0},  {42, 0},   {43, 0},  {44, 1},  {45, 4},  {46, 0},
    {48, 256}, {49, 0},  {50, 0},   {51, 256}, {52, 0}, {53, 0},   {54, 0},  {55, 0},  {98, 0},  {99, 1},
};

}  // namespace

// Ids 1, 11, 15, 98 and 99 are not in the numeric table, yet get_param answers them too. Of the
// curves, 201 to 203 start empty, while 204 and 205 start with a text of their own.
TEST(Brush, NewBrushReadsEveryDefault) {
  c_brush_mgr mgr;
  c_brush b;
  for (const param_case& c : new_brush_values) EXPECT_EQ(mgr.get_param(&b, c.id), c.value) << "parameter " << c.id;
  EXPECT_EQ(b.blend_name, "通常");
  EXPECT_EQ(b.kernel, kernel_normal);
  EXPECT_EQ(b.get_text_param(8), "通常");
  EXPECT_EQ(b.get_text_param(201), "");
  EXPECT_EQ(b.get_text_param(202), "");
  EXPECT_EQ(b.get_text_param(203), "");
  EXPECT_EQ(b.get_text_param(204), "0 0 4096 0");
  EXPECT_EQ(b.get_text_param(205), "0 0 4096 0");
  EXPECT_EQ(b.get_text_param(100), "");
  EXPECT_EQ(b.name, "");
  EXPECT_EQ(b.get_bitmap_name(), "なし");
  EXPECT_EQ(b.get_texture_name(), "なし");
  EXPECT_EQ(b.get_texture_plane(), nullptr);
}

TEST(Brush, IdsWithoutNumericEntryThrow) {
  c_brush_mgr mgr;
  c_brush b;
  // Gaps in the numbering (19, 20, 47), notification ids, parameters kept as text, and values just
  // outside the slots (56, -1).
  for (int id : {0, 7, 8, 9, 10, 19, 20, 47, 56, 100, 201, 205, 999, -1}) {
    try {
      mgr.get_param(&b, id);
      // Reached only when get_param returned instead of throwing.
      ADD_FAILURE() << "parameter " << id << " did not throw";
    } catch (const char* e) {
      // The thrown object is a plain C string, which a handler for std::exception would not catch.
      EXPECT_STREQ(e, "error");
    }
  }
}

TEST(Brush, SetParamStoresAllWordsAndReadsTheKindsWord) {
  listened_mgr m;
  c_brush b;
  m.mgr.set_param(&b, 3, 7.9);
  EXPECT_EQ(m.mgr.get_param(&b, 3), 7.9);
  m.mgr.set_param(&b, 2, 7.9);
  // The slot keeps 7.9 in d and the truncated 7 in its words. Id 2 is of kind w0 and reads back 7,
  // while id 3, of kind d, reads back 7.9.
  EXPECT_EQ(m.mgr.get_param(&b, 2), 7);
  EXPECT_EQ(b.slots[2].d, 7.9);
  EXPECT_EQ(b.slots[2].w1, 7);
  m.mgr.set_param(&b, 2, -1);  // below the range: 0
  EXPECT_EQ(m.mgr.get_param(&b, 2), 0);
  m.mgr.set_param(&b, 16, -1);  // the correction runs from 1
  EXPECT_EQ(m.mgr.get_param(&b, 16), 1);
  EXPECT_EQ(m.ui.count(2), 2);
  EXPECT_EQ(m.ui.count(16), 1);
  // Kind 0 reads its word unsigned, kind 1 signed.
  b.slots[2].set(-1);
  // The bits of -1 read as unsigned: 2^32 - 1. Writing to the slot directly skips the clamping of
  // set_param, which is how a negative number gets in.
  EXPECT_EQ(m.mgr.get_param(&b, 2), 4294967295.0);
  b.slots[16].set(-1);
  EXPECT_EQ(m.mgr.get_param(&b, 16), -1);
}

// Ids 99 and 98 switch bits 1 and 2 of prs_bits. From 3, clearing 99 leaves 2, a nonzero value (5
// here) brings back 3, and clearing 98 leaves 1. None of these calls is reported.
TEST(Brush, PressureBitsBySetParam) {
  listened_mgr m;
  c_brush b;
  b.prs_bits = 3;
  m.mgr.set_param(&b, 99, 0);
  EXPECT_EQ(b.prs_bits, 2);
  EXPECT_EQ(m.mgr.get_param(&b, 99), 0.0);
  EXPECT_EQ(m.mgr.get_param(&b, 98), 1.0);
  m.mgr.set_param(&b, 99, 5);
  EXPECT_EQ(b.prs_bits, 3);
  m.mgr.set_param(&b, 98, 0);
  EXPECT_EQ(b.prs_bits, 1);
  EXPECT_TRUE(m.ui.changes.empty());
  // 10 and 8 set this way touch only their own slot.
  m.mgr.set_param(&b, 10, 2);
  EXPECT_EQ(b.prs_bits, 1);
  EXPECT_EQ(b.slots[10].w1, 2);
  m.mgr.set_param(&b, 8, 3);
  EXPECT_EQ(b.blend_name, "通常");
  EXPECT_EQ(m.ui.count(10), 1);
  EXPECT_EQ(m.ui.count(8), 1);
}

TEST(Brush, MixModeBySetParamNotifiesTwiceAndFollowsTheKernel) {
  listened_mgr m;
  c_brush b;
  b.set_blend_mode("multiply", false);
  m.mgr.set_param(&b, 15, 5);
  EXPECT_EQ(b.mix_mode, 5);
  // The kernel depends on the blend name and the mix mode together, so a new mode has to choose it
  // again, here the mode 5 form of multiply.
  EXPECT_EQ(b.kernel, kernel_mix5_multiply);
  EXPECT_EQ(m.ui.count(15), 2);
  m.mgr.set_param(&b, 11, 0);
  EXPECT_EQ(b.aa, 0);
  EXPECT_EQ(m.mgr.get_param(&b, 11), 0.0);
}

TEST(Brush, SetParamKeepsDangerousValuesInRange) {
  // A script or key record can give any value; every numeric parameter keeps to the range a brush
  // file load gives it (the lattice to the 0 .. 200 of its control).
  c_brush_mgr mgr;
  c_brush b;
  const struct {
    int id;
    double value, expected;
  } cases[] = {
      {1, 1e9, 400},  {1, 0, 0.1},     {1, -5, 0.1},  {3, 0, 0.7},  {3, -1, 0.7},   {3, 1e6, 512},
      {17, 1e9, 256}, {17, -3, 0},     {18, 999, 256}, {15, 9, 5},  {15, -2, 1},     {15, 2, 2},
      {2, 1e6, 256},  {2, -7, 0},      {48, 300, 256}, {24, 99, 50}, {26, -1, 0},    {31, 720, 360},
      {22, 1e9, 206}, {25, 9, 4},      {36, 2, 1},     {50, 5000, 1024}, {45, 9, 8}, {16, 0, 1},
      {35, 150, 150}, {35, 250, 200},  {35, -1, 0},    {37, 0, 1},   {44, 0, 1},     {51, 1e9, 256},
  };
  // One brush serves all the rows, which works because each row sets its id before reading it.
  for (const auto& c : cases) {
    mgr.set_param(&b, c.id, c.value);
    EXPECT_EQ(mgr.get_param(&b, c.id), c.expected) << c.id << " = " << c.value;
  }
  mgr.set_param(&b, 2, 32);
  mgr.set_param(&b, 2, std::numeric_limits<double>::quiet_NaN());
  // A NaN counts as absent, so the 32 set just before stays.
  EXPECT_EQ(mgr.get_param(&b, 2), 32);
  mgr.set_param(&b, 2, 1e300);
  EXPECT_EQ(mgr.get_param(&b, 2), 256);
  // Slots outside the tables keep the value (within the 32-bit words).
  mgr.set_param(&b, 7, 1e300);
  // 2^31 - 1, the largest value a signed 32-bit word holds.
  EXPECT_EQ(b.slots[7].w1, 2147483647);
}

TEST(Brush, SetSizeClampsAndNotifiesOnChangeOnly) {
  listened_mgr m;
  c_brush b;
  b.set_size(0.01, true);
  EXPECT_EQ(b.size, 0.1);
  b.set_size(10000, true);
  EXPECT_EQ(b.size, 400);
  b.set_size(12, true);
  b.set_size(12, true);
  // Three changes from the default of 5: 0.01 becomes 0.1, 10000 becomes 400, then 12. The second
  // 12 changes nothing.
  EXPECT_EQ(m.ui.count(1), 3);
}

TEST(Brush, PressureModeText) {
  listened_mgr m;
  c_brush b;
  b.set_prs_mode_text("ｻｲｽﾞ+濃度", true);
  EXPECT_EQ(b.prs_bits, 3);
  EXPECT_EQ(b.get_prs_mode_text(), "ｻｲｽﾞ+濃度");
  b.set_prs_mode_text("濃度", true);
  EXPECT_EQ(b.prs_bits, 2);
  EXPECT_EQ(b.get_prs_mode_text(), "濃度");
  b.set_prs_mode_text("nonsense", true);
  EXPECT_EQ(b.prs_bits, 2);
  b.set_prs_mode_text("なし", true);
  EXPECT_EQ(b.prs_bits, 0);
  EXPECT_EQ(b.get_prs_mode_text(), "なし");
  // Four calls, four reports: the unknown text leaves the bits at 2 but is reported all the same.
  EXPECT_EQ(m.ui.count(10), 4);
}

// Both settings start at 1, so the first call of each pair changes nothing and only the second is
// counted.
TEST(Brush, AaAndCurveInterpolationNotifyOnChangeOnly) {
  listened_mgr m;
  c_brush b;
  b.set_aa(true, true);
  b.set_aa(false, true);
  b.set_curve_interp(true, true);
  b.set_curve_interp(false, true);
  EXPECT_EQ(m.ui.count(11), 1);
  EXPECT_EQ(m.ui.count(12), 1);
  EXPECT_EQ(b.slots[12].w1, 0);
  // Without the notify flag the value changes and nobody hears.
  b.set_aa(true, false);
  EXPECT_EQ(b.aa, 1);
  EXPECT_EQ(m.ui.count(11), 1);
}

TEST(Brush, BlendModeAndTextParams) {
  listened_mgr m;
  c_brush b;
  b.set_text_param(8, "スクリーン");
  EXPECT_EQ(b.kernel, kernel_screen);
  EXPECT_EQ(m.ui.count(8), 1);
  b.set_blend_mode("スクリーン", true);  // the same name still notifies
  EXPECT_EQ(m.ui.count(8), 2);
  b.set_text_param(201, "0 0 4096 2048");
  EXPECT_EQ(b.get_text_param(201), "0 0 4096 2048");
  b.set_text_param(100, "ignored");
  EXPECT_EQ(b.name, "");
  // Both entries belong to the blend mode. Setting a curve on the brush itself adds none, whereas
  // setting one through the manager, as below, is reported.
  EXPECT_EQ(m.ui.changes.size(), 2u);
  m.mgr.set_text_param(&b, 202, "0 4096 4096 4096");
  EXPECT_EQ(m.mgr.get_text_param(&b, 202), "0 4096 4096 4096");
  EXPECT_EQ(m.ui.count(202), 1);
  EXPECT_EQ(m.mgr.get_text_param(nullptr, 202), "");
}

TEST(Brush, CloneCopiesEverythingButTheCurves) {
  c_brush_mgr mgr;
  c_brush b;
  mgr.set_param(&b, 7, 3);  // a slot outside the tables: only clone copies it
  mgr.set_param(&b, 24, 12.5);
  b.set_size(33, false);
  b.set_blend_mode("乗算", false);
  b.set_mix_mode(2, false);
  b.name = "mine";
  b.set_text_param(201, "0 0 4096 1000");
  b.set_text_param(205, "0 100 4096 100");
  // The caller has to delete the clone, hence the unique_ptr. The copy starts with a new brush's
  // curves: 201 is empty again and 205 is back to its starting text.
  std::unique_ptr<c_brush> c(c_brush::clone(b));
  EXPECT_EQ(c->slots[7].w1, 3);
  EXPECT_EQ(mgr.get_param(c.get(), 24), 12.5);
  EXPECT_EQ(c->size, 33);
  EXPECT_EQ(c->blend_name, "乗算");
  EXPECT_EQ(c->kernel, kernel_multiply);
  EXPECT_EQ(c->mix_mode, 2);
  EXPECT_EQ(c->name, "mine");
  EXPECT_EQ(c->get_text_param(201), "");
  EXPECT_EQ(c->get_text_param(205), "0 0 4096 0");
}

TEST(Brush, AssignCopiesTablesAndFieldsButNotTheNameOrOuterSlots) {
  listened_mgr m;
  c_brush a, b;
  m.mgr.set_param(&a, 7, 3);
  m.mgr.set_param(&a, 38, 99);
  a.set_size(40, false);
  a.set_aa(false, false);
  a.set_prs_mode_text("濃度", false);
  a.set_blend_mode("border", false);
  a.set_mix_mode(5, false);
  a.set_text_param(203, "0 0 4096 4096");
  a.name = "a";
  // The set_param calls above have already left entries, so the record is emptied to show that
  // assign itself reports nothing.
  m.ui.changes.clear();
  b.assign(a);
  EXPECT_TRUE(m.ui.changes.empty());
  EXPECT_EQ(b.slots[7].w1, 0);
  EXPECT_EQ(m.mgr.get_param(&b, 38), 99);
  EXPECT_EQ(b.size, 40);
  EXPECT_EQ(b.aa, 0);
  EXPECT_EQ(b.prs_bits, 2);
  EXPECT_EQ(b.blend_name, "border");
  EXPECT_EQ(b.mix_mode, 5);
  // With mix mode 5 the blend name "border" gives the normal kernel of that mode, not
  // kernel_border.
  EXPECT_EQ(b.kernel, kernel_mix5_normal);
  EXPECT_EQ(b.get_text_param(203), "0 0 4096 4096");
  EXPECT_EQ(b.name, "");
}

TEST(Brush, WithoutManagerSettersStoreButNobodyHearsAndLookupsDoNothing) {
  // A manager still alive from elsewhere would make the checks below meaningless, so the test
  // stops here.
  ASSERT_EQ(get_brush_mgr(), nullptr);
  c_brush b;
  b.set_size(12, true);
  EXPECT_EQ(b.size, 12);
  b.set_bitmap("anything", "/", true);
  EXPECT_EQ(b.tip, nullptr);
  b.set_texture_by_name("anything", "/", true);
  EXPECT_EQ(b.texture, nullptr);
  c_custom_brush stored;
  stored.set_size(30, false);
  // Copying from or to a stored brush needs the manager in both directions. Without one the target
  // stays as it was: 12 on the brush, 30 on the stored one.
  b.assign_custom(stored);
  EXPECT_EQ(b.size, 12);
  stored.assign_brush(&b);
  EXPECT_EQ(stored.size, 30);
  EXPECT_EQ(get_cur_brush(), nullptr);
}

// The first half reads a new brush: no texture, rotation mode 0, prs_bits 1, the normal kernel,
// stroke correction 1, and 0 in slots 50 and 41. The second half changes the settings behind five
// of the rules and expects the opposite answers.
TEST(Brush, EnabledRules) {
  c_brush_mgr mgr;
  c_brush b;
  EXPECT_FALSE(brush_param_enabled(&b, 6));
  EXPECT_FALSE(brush_param_enabled(&b, 31));
  EXPECT_TRUE(brush_param_enabled(&b, 28));
  EXPECT_FALSE(brush_param_enabled(&b, 29));
  EXPECT_FALSE(brush_param_enabled(&b, 37));
  EXPECT_TRUE(brush_param_enabled(&b, 45));
  EXPECT_FALSE(brush_param_enabled(&b, 49));
  EXPECT_FALSE(brush_param_enabled(&b, 203));
  mgr.set_param(&b, 25, 1);
  b.set_blend_mode("境界", false);
  mgr.set_param(&b, 34, 0);
  mgr.set_param(&b, 50, 10);
  mgr.set_param(&b, 41, 1);
  EXPECT_TRUE(brush_param_enabled(&b, 31));
  EXPECT_TRUE(brush_param_enabled(&b, 37));
  EXPECT_FALSE(brush_param_enabled(&b, 45));
  EXPECT_TRUE(brush_param_enabled(&b, 49));
  EXPECT_TRUE(brush_param_enabled(&b, 203));
}

// The rows pick out the special cases: 3 is shown scaled (512 / 256 x 100 = 200), 36 runs to 1 but
// is shown out of 100, 31 has no decimals, and ids without a colour of their own share 180, 180,
// 255.
TEST(BrushParams, SliderMetadata) {
  const struct {
    int id;
    double min, max, display;
    bool decimal;
    uint32_t color;
  } cases[] = {
      {1, 0.5, 400, 400, true, 180 + 180 * 256 + 255 * 65536},
      {2, 0, 256, 100, true, 220 + 180 * 256 + 180 * 65536},
      {3, 0.7, 512, 200, true, 180 + 220 * 256 + 180 * 65536},
      {16, 1, 10, 10, true, 180 + 180 * 256 + 255 * 65536},
      {31, 0, 360, 360, false, 240 + 180 * 256 + 120 * 65536},
      {36, 0, 1, 100, true, 180 + 180 * 256 + 255 * 65536},
      {37, 1, 100, 100, true, 180 + 180 * 256 + 255 * 65536},
      {50, 0, 1024, 1024, true, 180 + 180 * 256 + 255 * 65536},
      {52, 0, 256, 100, true, 160 + 250 * 256 + 250 * 65536},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(brush_param_min(c.id), c.min) << c.id;
    EXPECT_EQ(brush_param_max(c.id), c.max) << c.id;
    EXPECT_EQ(brush_param_display_max(c.id), c.display) << c.id;
    EXPECT_EQ(brush_param_shows_decimal(c.id), c.decimal) << c.id;
    EXPECT_EQ(brush_param_color(c.id), c.color) << c.id;
  }
}

TEST(BrushParams, Captions) {
  // The language is a global that other code reads too. The checks use EXPECT rather than ASSERT,
  // so a failed one still reaches the line that restores it.
  const unsigned char saved = g_language_english;
  g_language_english = 1;
  EXPECT_EQ(brush_param_caption(2), "opacity");
  EXPECT_EQ(brush_param_caption(12), "曲線補間");
  EXPECT_EQ(brush_param_caption(44), "");
  EXPECT_EQ(brush_param_caption(7), "");
  g_language_english = 0;
  EXPECT_EQ(brush_param_caption(2), "濃度");
  EXPECT_EQ(brush_param_caption(205), "筆圧曲線 消去");
  g_language_english = saved;
}

TEST(BrushParams, TablesHoldTheirOrder) {
  c_brush_mgr mgr;
  // ASSERT, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(mgr.param_infos.size(), 45);
  EXPECT_EQ(mgr.param_infos[0]->id, 2);
  EXPECT_EQ(mgr.param_infos[0]->kind, 0);
  EXPECT_EQ(mgr.param_infos[18]->id, 3);
  EXPECT_EQ(mgr.param_infos[18]->kind, 3);
  EXPECT_EQ(mgr.param_infos[44]->id, 46);
  ASSERT_EQ(mgr.text_param_infos.size(), 5);
  EXPECT_EQ(mgr.text_param_infos[4]->id, 205);
  EXPECT_NE(mgr.find_param_info(48), nullptr);
  // Size and blend mode are fields of the brush, so neither table lists them, although get_param
  // answers 1 and get_text_param answers 8.
  EXPECT_EQ(mgr.find_param_info(1), nullptr);
  EXPECT_EQ(mgr.find_text_param(8), nullptr);
  EXPECT_NE(mgr.find_text_param(204), nullptr);
}
