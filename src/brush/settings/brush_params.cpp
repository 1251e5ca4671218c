/*
 * Describes brush parameters by id: the order they are stored in, their defaults, captions, slider
 * ranges and colours, and whether a brush's other settings make them apply. Two constant tables
 * hold the order and the texts, joined by id through a linear search, while ranges and colours sit
 * in code. A value from outside goes through clamp_brush_param, which takes its limits from
 * brush_param_file_range, which in turn falls back to the slider's minimum and maximum. The size
 * limit follows a global setting, so it is worked out at each call rather than kept in a table.
 */
#include "brush/settings/brush_params.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "brush/kernels/dab_kernels.h"
#include "brush/settings/brush.h"
#include "foundation/config_globals.h"
#include "foundation/language.h"

namespace paint {

namespace {

// The numeric table in the order every copy, save and load walks it.
const c_brush_param_info numeric_table[] = {
    {param_kind_w0, 2},  {param_kind_w0, 48}, {param_kind_w0, 6},  {param_kind_w0, 4},  {param_kind_w0, 13},
    {param_kind_w0, 52}, {param_kind_w0, 53}, {param_kind_w0, 54}, {param_kind_w0, 55}, {param_kind_w0, 5},
    {param_kind_w0, 14}, {param_kind_w1, 49}, {param_kind_w1, 50}, {param_kind_w1, 51}, {param_kind_w1, 18},
    {param_kind_w1, 17}, {param_kind_w1, 16}, {param_kind_w1, 12}, {param_kind_d, 3},   {param_kind_w1, 21},
    {param_kind_w1, 22}, {param_kind_w1, 23}, {param_kind_d, 24},  {param_kind_w1, 25}, {param_kind_d, 31},
    {param_kind_d, 28},  {param_kind_d, 26},  {param_kind_d, 27},  {param_kind_d, 29},  {param_kind_w1, 30},
    {param_kind_w1, 33}, {param_kind_d, 32},  {param_kind_w1, 34}, {param_kind_d, 35},  {param_kind_d, 36},
    {param_kind_d, 37},  {param_kind_w1, 38}, {param_kind_w1, 39}, {param_kind_w1, 40}, {param_kind_w1, 41},
    {param_kind_w1, 42}, {param_kind_w1, 43}, {param_kind_w1, 44}, {param_kind_w1, 45}, {param_kind_w1, 46},
};

// One row per id. A row may exist for an id that numeric_table does not list, and a null ja means
// no caption at all, whatever en holds.
struct param_text {
  int id;
  double def;
  const char* en;  // null: the Japanese caption in both languages
  const char* ja;
};

// Defaults and captions of the table's parameters and of the ids with own fields.
const param_text texts[] = {
    {1, 5.0, "size", "ｻｲｽﾞ"},
    {2, 32, "opacity", "濃度"},
    {3, 20.0, "spacing", "間隔"},
    {4, 0, "mix", "混色"},
    {5, 0, "supplement", "補充"},
    {6, 0, "texture", "ﾃｸｽﾁｬ"},
    {11, 1, "aa", "aa"},
    {12, 1, nullptr, "曲線補間"},
    {13, 0, "mix s", "混色 S"},
    {14, 256, "supplement s", "補充 S"},
    {15, 1, "mix_mode", "混色モード"},
    {16, 4, "correct", "補正"},
    {17, 0, "blur", "ぼかし"},
    {18, 0, "blur", "ぼかし"},
    {21, 1, nullptr, nullptr},
    {22, 1, nullptr, nullptr},
    {23, 0, nullptr, "ｽﾌﾟﾚｰ"},
    {24, 0, "jitter", "ｼﾞｯﾀｰ"},
    {25, 0, "rot mode", "回転モード"},
    {26, 100, "rand min size", "ﾗﾝﾀﾞﾑ 最小ｻｲｽﾞ"},
    {27, 0, "rot R", "回転 ﾗﾝﾀﾞﾑ"},
    {28, 0, "min size", "最小ｻｲｽﾞ"},
    {29, 0, "min opacity", "最小濃度"},
    {30, 1, nullptr, "T 反転"},
    {31, 0, "rot", "回転"},
    {32, 0, "rot P", "回転 ﾎﾟｲﾝﾄ"},
    {33, 0, "brush circle", "ﾌﾞﾗｼ円"},
    {34, 1, nullptr, "Quor式補正"},
    {35, 0, "lattice", "格子 間隔"},
    {36, 1, nullptr, "格子 吸着"},
    {37, 4, "border", "境界 幅"},
    {38, 140, "border", "境界 濃度"},
    {39, 0, "prs jitter", "筆圧 ジッター"},
    {40, 0, "prs lattice", "筆圧 格子"},
    {41, 0, "prs supplement", "筆圧 補充"},
    {42, 0, "prs spacing", "筆圧 間隔"},
    {43, 0, "prs border width", "筆圧 境界サイズ"},
    {44, 1, nullptr, nullptr},
    {45, 4, "correct strength", "Quor補正強度"},
    {46, 0, nullptr, nullptr},
    {48, 256, "ps opacity", "ps 不透明度"},
    {49, 0, "mix a1", "混α1"},
    {50, 0, "mix a2", "混α2"},
    {51, 256, "erase", "消去"},
    {52, 0, "mix layer", "混色 ﾚｲﾔｰ"},
    {53, 0, "jitter h", "ｼﾞｯﾀｰ H"},
    {54, 0, "jitter s", "ｼﾞｯﾀｰ S"},
    {55, 0, "jitter v", "ｼﾞｯﾀｰ V"},
    {98, 0, "prs opacity", "筆圧 濃度"},
    {99, 0, "prs size", "筆圧 サイズ"},
    {201, 0, "prs curve size", "筆圧曲線 サイズ"},
    {202, 0, "prs curve opacity", "筆圧曲線 濃度"},
    {203, 0, "prs curve supplement", "筆圧曲線 補充"},
    {204, 0, "prs curve supplement back", "筆圧曲線 補充 背景色"},
    {205, 0, "prs curve erase", "筆圧曲線 消去"},
};

// Null for an id without a row, such as 7, so callers must check the result unless the id comes
// from numeric_table, whose ids all have a row.
const param_text* find_text(int id) {
  for (const param_text& t : texts)
    if (t.id == id) return &t;
  return nullptr;
}

bool is_one_of(int id, std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Each component must stay within 0..255 or it would carry into the next one: rgb(220, 180, 180)
// gives 220 + 46080 + 11796480 = 11842780.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r + g * 256 + b * 65536; }

bool has_texture(const c_brush* brush) { return brush && brush->texture; }

}  // namespace

const c_brush_param_info* brush_numeric_table(int* count) {
  *count = static_cast<int>(std::size(numeric_table));
  // Static storage: the pointer stays valid for the whole run and must not be freed.
  return numeric_table;
}

// The entries are heap copies, so the caller's lists never point into the constant table. Curve
// ids count up from brush_curve_first, giving 201 to 205. A second call on the same lists would
// append everything again.
void build_brush_param_tables(ptrvector<c_brush_param_info>& numeric, ptrvector<c_brush_param_info_s>& text) {
  for (const c_brush_param_info& e : numeric_table) numeric.push_back(new c_brush_param_info(e));
  for (int k = 0; k < brush_curve_count; ++k)
    text.push_back(new c_brush_param_info_s{static_cast<uint16_t>(brush_curve_first + k)});
}

// numeric_table decides which ids have a default, not the texts: id 1 has 5.0 in its row but is
// not in the table, so it answers 0. The row is dereferenced directly, so an id added to
// numeric_table needs a row in texts too.
double brush_param_default(int id) {
  for (const c_brush_param_info& e : numeric_table)
    if (e.id == id) return find_text(id)->def;
  return 0;
}

AnsiString brush_param_caption(int id) {
  const param_text* t = find_text(id);
  // Id 44 has a row without captions and id 7 has no row; both give an empty string.
  if (!t || !t->ja) return AnsiString();
  return t->en ? tr(t->en, t->ja) : t->ja;
}

double brush_param_min(int id) {
  switch (id) {
    case bp_size:
      return 0.5;
    case bp_spacing:
      return 0.7;
    case bp_correct:
    case bp_border_width:
      return 1.0;
    default:
      return 0;
  }
}

double brush_param_max(int id) {
  if (id == bp_size) return max_brush_size();
  if (id == bp_spacing) return 512;
  if (id == bp_correct) return 10;
  if (id == bp_jitter) return 50;
  if (is_one_of(id, {26, 28, 29, 35, 37})) return 100;
  if (is_one_of(id, {27, 31, 32})) return 360;
  if (id == bp_lattice_snap) return 1;
  if (id == bp_correct_strength) return 8;
  if (id == bp_mix_a2) return 1024;
  return 256;
}

double brush_param_display_max(int id) {
  // Shown as 0..100 whatever the stored maximum is: 256 for opacity, but 1 for the lattice snap.
  if (is_one_of(id, {2, 4, 5, 6, 13, 14, 18, 36, 38, 48, 52})) return 100;
  // Spacing is a percentage with 256 as 100, so its maximum of 512 reads 200.
  if (id == bp_spacing) return brush_param_max(id) / 256 * 100;
  return brush_param_max(id);
}

bool brush_param_shows_decimal(int id) { return !is_one_of(id, {27, 31, 32}); }

uint32_t brush_param_color(int id) {
  switch (id) {
    case 2:
      return rgb(220, 180, 180);
    case 3:
      return rgb(180, 220, 180);
    case 4:
      return rgb(120, 230, 230);
    case 5:
      return rgb(120, 230, 120);
    case 13:
      return rgb(150, 240, 240);
    case 14:
      return rgb(120, 240, 120);
    case 52:
      return rgb(160, 250, 250);
    case 27:
    case 31:
    case 32:
      return rgb(240, 180, 120);
    default:
      return rgb(180, 180, 255);
  }
}

bool brush_param_enabled(const c_brush* brush, int id) {
  // With no brush there is no setting to rule a control out.
  if (!brush) return true;
  switch (id) {
    case bp_texture_strength:
    case bp_texture_effect:
    case bp_texture_invert:
      return has_texture(brush);
    case bp_rot_random:
    case bp_rot:
    case bp_rot_point:
      return brush->slots[bp_rot_mode].w1 != 0;
    case bp_min_size:
    case bp_curve_size:
      // Bit 1 of prs_bits ties pressure to size and bit 2 to opacity: with prs_bits 2 the minimum
      // opacity and the opacity curve apply, the size pair does not.
      return (brush->prs_bits & 1) != 0;
    case bp_min_opacity:
    case bp_curve_opacity:
      return (brush->prs_bits & 2) != 0;
    case bp_border_width:
    case bp_border_opacity:
      return brush->kernel == kernel_border;
    case bp_correct_strength:
      return brush->slots[bp_stroke_correct].w1 != 0;
    case bp_mix_a1:
      return brush->slots[bp_mix_a2].w1 != 0;
    case bp_curve_supplement:
      return brush->slots[bp_prs_supplement].w1 != 0;
    default:
      return true;
  }
}

void brush_param_file_range(int id, double* lo, double* hi) {
  // Parameters chosen from a list keep to the list's span; the rest to the slider range, which
  // the size widens down to the smallest size a brush accepts.
  switch (id) {
    case bp_size:
      *lo = 0.1;
      *hi = max_brush_size();
      return;
    case bp_mix_mode:
      *lo = 1;
      *hi = 5;
      return;
    case bp_texture_effect:
      *lo = 0;
      *hi = 2;
      return;
    case bp_type:
      *lo = 1;
      *hi = 206;
      return;
    case bp_rot_mode:
      *lo = 0;
      *hi = 4;
      return;
    case bp_correct_level:
      *lo = 1;
      *hi = 10;
      return;
    case bp_lattice:
      // The lattice control offers twice the slider range.
      *lo = 0;
      *hi = 200;
      return;
    default:
      *lo = brush_param_min(id);
      *hi = brush_param_max(id);
  }
}

bool clamp_brush_param(int id, double* value) {
  // std::clamp would hand a NaN back unchanged, as both its comparisons are false. An infinity
  // passes this test and ends at one of the limits.
  if (std::isnan(*value)) return false;
  double lo = 0, hi = 0;
  brush_param_file_range(id, &lo, &hi);
  *value = std::clamp(*value, lo, hi);
  return true;
}

double max_brush_size() {
  // Read before the settings store exists the global is still 0; a stored value outside the
  // setting's range never sizes a buffer.
  const double v = g_max_brush_size;
  // The negated test sends a NaN to 400 as well. The result lies in 400..800: 0 gives 400, 600
  // stays, 1000 gives 800.
  if (!(v >= 400)) return 400;
  return v > 800 ? 800 : v;
}

}  // namespace paint
