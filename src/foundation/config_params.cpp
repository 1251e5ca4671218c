// The numbered parameters: every bound variable and the one table that registers them, in
// registration order.

#include <variant>

#include "foundation/blend_by_mask.h"
#include "foundation/config.h"
#include "foundation/config_globals.h"
#include "foundation/language.h"

// The variables in these lists start at zero by static storage. Those bound in the params table
// get their real starting values from defaults_at_start, which runs during this file's own
// initialization, so an initializer written here on a bound variable would be overwritten.
bool g_wand_use_all_layers, g_wand_aa, g_wand_use_size, g_wand_contiguous, g_close_gaps, g_wand_use_selection;
int g_gap_size, g_wand_expand, g_wand_tolerance, g_wand_size, g_wand_target;
bool g_bucket_use_all_layers, g_bucket_aa, g_bucket_contiguous, g_bucket_use_size, g_bucket_use_selection;
int g_bucket_expand, g_bucket_tolerance, g_bucket_size, g_bucket_target, g_bucket_opacity;
int g_new_pic_width, g_new_pic_height;
double g_new_pic_resolution, g_setting_20004;
double g_html_save_scale;
int g_html_save_width, g_html_save_height;
// No row of the table binds this one, so set_defaults leaves it alone and the 10 here stands until
// other code assigns it. The two counts below are the bound ones, under ids 30002 and 30003.
int g_undo_limit = 10;
int g_undo_count_old, g_undo_count;
bool g_setting_30004, g_use_tablet, g_setting_30010;
// One array, four parameters: ids 30011 to 30014 bind elements 0 to 3 in that order.
int g_setting_30011[4];
int g_lasso_fill_opacity, g_lasso_erase_opacity;
bool g_lasso_aa, g_shape_aa, g_lasso_add;
int g_shape_pressure;
bool g_brush_symmetry;
int g_brush_rot_symmetry, g_shape_opacity, g_shape_erase_opacity;
int g_setting_30301, g_setting_30302, g_setting_30303, g_setting_30304, g_setting_30305;
int g_gradation_opacity, g_setting_10702, g_setting_10703, g_setting_10704;
int g_selection_tint_red, g_selection_tint_green, g_selection_tint_blue;
int g_cursor_outline_red, g_cursor_outline_green, g_cursor_outline_blue;
int g_tool_guide_red, g_tool_guide_green, g_tool_guide_blue;
int g_grid_divisions_1, g_grid_divisions_2;
bool g_setting_30480;
int g_setting_30501;
bool g_show_selection, g_doc_window_menu, g_setting_30581, g_setting_30570, g_setting_30571, g_multi_touch_hand;
bool g_pack_active_layer, g_pack_layers, g_pack_undo, g_line_eraser, g_brush_repeat;
double g_max_brush_size;
bool g_setting_30407;
int g_setting_30540, g_setting_30541;
bool g_vector_auto_deselect;
int g_hsv_control_style, g_auto_save_minutes;
// This switch and the two below have no row in the table. Resetting the parameters to their
// defaults does not touch them, and their starting values are the ones written here.
bool g_dev_mode = false;
bool g_save_layout_config = true;
bool g_save_main_config = true;

namespace {

// Defaults that are not constants.
enum class special { none, screen_width, screen_height, simd };

// Holds a row of any kind in one shape. The numbers are kept as double even for int and bool rows
// and are converted back when a row is applied, which is exact for whole numbers of the sizes used
// here.
struct param_def {
  int id;
  double min, max, def, disp;  // disp 0: the display maximum is the maximum
  const char* en;              // null: the Japanese name in both languages
  const char* ja;
  // The pointer type stored here is the only record of the row's kind: set_defaults and
  // register_params both branch on it. It points at a global and owns nothing.
  std::variant<int*, double*, bool*> var;
  // Anything other than none makes default_of ignore def.
  special source = special::none;
};

// The display maximum comes last so that most int rows can omit it. An opacity row such as 10205
// passes 100, so its stored range of 0 to 256 gets a display maximum of 100.
param_def I(int id, int min, int max, int def, const char* en, const char* ja, int* var, int disp = 0) {
  return {id, double(min), double(max), double(def), double(disp), en, ja, var};
}
param_def D(int id, double min, double max, double def, const char* en, const char* ja, double* var) {
  return {id, min, max, def, 0, en, ja, var};
}
// The default becomes 1.0 or 0.0 and is later tested against zero. The range of 0 to 1 only fills
// the row, since register_params does not pass it on for a bool.
param_def B(int id, bool def, const char* en, const char* ja, bool* var) {
  return {id, 0, 1, def ? 1.0 : 0.0, 0, en, ja, var};
}
param_def S(param_def p, special source) {
  p.source = source;
  return p;
}

const char* const all_layers = "すべてのﾚｲﾔｰを使用";
const char* const aa = "ｱﾝﾁｴｲﾘｱｽ";
const char* const opacity = "不透明度";
const char* const erase_opacity = "削除 濃度";
const char* const undo_count = "取り消し回数";
const char* const none = "";

// Must stay above defaults_at_start: dynamic initialization within one file runs from top to
// bottom, and that constant walks this array. Each id may appear once, and param_table in
// config_test.cpp repeats every row, so a row added, moved or changed here has to be matched
// there, along with the expected total of 88.
const param_def params[] = {
    B(10101, true, "use all layer", all_layers, &g_wand_use_all_layers),
    B(10102, true, "aa", aa, &g_wand_aa),
    B(10106, false, "use size", "サイズ指定", &g_wand_use_size),
    B(10107, true, "contiguous", "隣接", &g_wand_contiguous),
    B(10109, false, nullptr, "隙間を閉じる", &g_close_gaps),
    B(10111, false, nullptr, "選択範囲を使用", &g_wand_use_selection),
    I(10110, 1, 20, 10, nullptr, "隙間を閉じる", &g_gap_size),
    I(10103, 0, 16, 0, "expand", "拡張", &g_wand_expand),
    I(10104, 0, 255, 32, "tolerance", "色の範囲", &g_wand_tolerance),
    I(10105, 1, 3600, 30, "size", "サイズ", &g_wand_size),
    I(10112, 0, 10000, 0, "target", "ターゲット", &g_wand_target),
    B(10201, true, "use all layer", all_layers, &g_bucket_use_all_layers),
    B(10202, true, "aa", aa, &g_bucket_aa),
    B(10206, true, "contiguous", "隣接", &g_bucket_contiguous),
    B(10208, false, "use size", "サイズ指定", &g_bucket_use_size),
    B(10210, false, "use select", "選択範囲を使用", &g_bucket_use_selection),
    I(10203, 0, 16, 0, "expand", "拡張", &g_bucket_expand),
    I(10204, 0, 255, 32, "tolerance", "色の範囲", &g_bucket_tolerance),
    I(10207, 1, 3600, 30, "size", "サイズ", &g_bucket_size),
    I(10211, 0, 10000, 0, "target", "ターゲット", &g_bucket_target),
    I(10205, 0, 256, 256, "opacity", opacity, &g_bucket_opacity, 100),
    I(20001, 1, 30000, 800, nullptr, "幅", &g_new_pic_width),
    I(20002, 1, 30000, 800, nullptr, "高さ", &g_new_pic_height),
    D(20003, 1, 2400, 72, nullptr, "解像度", &g_new_pic_resolution),
    D(20004, 1, 2400, 600, nullptr, "解像度", &g_setting_20004),
    D(30409, 10, 100, 50, nullptr, "html保存倍率", &g_html_save_scale),
    S(I(30410, 10, 2000, 0, "width", "幅", &g_html_save_width), special::screen_width),
    S(I(30411, 10, 2000, 0, "height", "高さ", &g_html_save_height), special::screen_height),
    I(30002, 5, 10, 10, nullptr, undo_count, &g_undo_count_old),
    I(30003, 5, 50, 20, nullptr, undo_count, &g_undo_count),
    B(30004, false, none, none, &g_setting_30004),
    B(30005, true, none, none, &g_use_tablet),
    B(30010, false, none, none, &g_setting_30010),
    I(30011, -60000, 60000, 0, none, none, &g_setting_30011[0]),
    I(30012, -60000, 60000, 0, none, none, &g_setting_30011[1]),
    I(30013, -60000, 60000, 0, none, none, &g_setting_30011[2]),
    I(30014, -60000, 60000, 0, none, none, &g_setting_30011[3]),
    I(10301, 0, 256, 256, "fill opacity", "塗りつぶし 濃度", &g_lasso_fill_opacity, 100),
    I(10302, 0, 256, 256, "erase opacity", erase_opacity, &g_lasso_erase_opacity, 100),
    B(10303, true, "aa", aa, &g_lasso_aa),
    B(10602, true, "aa", aa, &g_shape_aa),
    B(10305, false, "add", "追加", &g_lasso_add),
    I(10501, 1, 100, 50, "shape prs", "図形 筆圧", &g_shape_pressure, 100),
    B(10502, false, "symmetry", "左右対称", &g_brush_symmetry),
    I(10503, 1, 60, 1, "rot symmetry", "回転対称", &g_brush_rot_symmetry),
    I(10601, 0, 256, 256, "opacity", opacity, &g_shape_opacity),
    I(10605, 0, 256, 256, "erase opacity", erase_opacity, &g_shape_erase_opacity, 100),
    I(30301, 8, 24, 16, none, none, &g_setting_30301),
    I(30302, 8, 24, 16, none, none, &g_setting_30302),
    I(30303, 8, 24, 12, none, none, &g_setting_30303),
    I(30304, 8, 24, 12, none, none, &g_setting_30304),
    I(30305, 120, 360, 150, none, none, &g_setting_30305),
    I(10701, 0, 256, 256, "opacity", opacity, &g_gradation_opacity),
    I(10702, 0, 256, 256, none, none, &g_setting_10702),
    I(10703, 0, 255, 1, none, none, &g_setting_10703),
    I(10704, 0, 255, 1, none, none, &g_setting_10704),
    I(30404, 0, 255, 200, none, none, &g_selection_tint_red),
    I(30405, 0, 255, 20, none, none, &g_selection_tint_green),
    I(30406, 0, 255, 30, none, none, &g_selection_tint_blue),
    I(30412, 0, 255, 0, none, none, &g_cursor_outline_red),
    I(30413, 0, 255, 0, none, none, &g_cursor_outline_green),
    I(30414, 0, 255, 200, none, none, &g_cursor_outline_blue),
    I(30415, 0, 255, 0, none, none, &g_tool_guide_red),
    I(30416, 0, 255, 0, none, none, &g_tool_guide_green),
    I(30417, 0, 255, 0, none, none, &g_tool_guide_blue),
    I(30502, 1, 100, 4, nullptr, "分割1", &g_grid_divisions_1),
    I(30503, 1, 100, 4, nullptr, "分割2", &g_grid_divisions_2),
    B(30480, false, none, none, &g_setting_30480),
    I(30501, 0, 255, 1, none, none, &g_setting_30501),
    B(30403, true, none, none, &g_show_selection),
    B(30580, true, none, none, &g_doc_window_menu),
    B(30581, false, none, none, &g_setting_30581),
    B(30570, true, none, none, &g_setting_30570),
    B(30571, false, none, none, &g_setting_30571),
    B(30550, false, nullptr, "マルチタッチ風てのひらツール", &g_multi_touch_hand),
    B(30531, false, nullptr, "圧縮 ｱｸﾃｨﾌﾞﾚｲﾔｰ", &g_pack_active_layer),
    B(30530, false, nullptr, "圧縮 ﾚｲﾔｰ", &g_pack_layers),
    B(30532, true, nullptr, "圧縮 Undo", &g_pack_undo),
    B(30560, true, nullptr, "線消しゴム", &g_line_eraser),
    B(30510, true, nullptr, "繰り返し", &g_brush_repeat),
    D(30520, 400, 800, 400, nullptr, "最大ブラシサイズ(要再起動効)", &g_max_brush_size),
    B(30407, true, none, none, &g_setting_30407),
    I(30540, 10, 20, 10, none, none, &g_setting_30540),
    I(30541, 10, 20, 10, none, none, &g_setting_30541),
    B(30590, true, nullptr, "ベクター　自動選択解除", &g_vector_auto_deselect),
    S(I(30600, 0, 10, 0, none, none, &g_simd_level), special::simd),
    I(30306, 0, 1, 1, none, none, &g_hsv_control_style),
    I(30610, 0, 60, 0, nullptr, "自動保存", &g_auto_save_minutes),
};

// Works out the default at the time of the call. The result is not fitted to the row's range: with
// a screen of 0 x 0, row 30410 gets 0 although its minimum is 10.
double default_of(const param_def& p, const c_screen_size& screen) {
  switch (p.source) {
    case special::screen_width: return screen.width;
    case special::screen_height: return screen.height;
    // The level is 4 when the processor has SSE2 and 0 when it does not, both within the row's
    // range of 0 to 10.
    case special::simd: return has_sse2() ? 4 : 0;
    case special::none: break;
  }
  return p.def;
}

// Writes straight through the bound pointers without needing a c_config, which is why it can run
// before one exists.
void set_defaults(const c_screen_size& screen) {
  for (const param_def& p : params) {
    double def = default_of(p, screen);
    // get_if yields a pointer to the stored pointer, or null when the row is of another kind,
    // hence the double dereference. Exactly one of the three branches fits each row, so the last
    // one can dereference without a test.
    if (auto* i = std::get_if<int*>(&p.var)) **i = static_cast<int>(def);
    else if (auto* d = std::get_if<double*>(&p.var)) **d = def;
    else **std::get_if<bool*>(&p.var) = def != 0;
  }
}

// Code that runs before any store (and tests without one) sees the defaults; no screen yet.
const bool defaults_at_start = (set_defaults(c_screen_size{}), true);

}  // namespace

// Resets every variable bound in the table, using the screen size reported at this moment rather
// than the empty one used at program start. It registers nothing and reads no file.
void set_config_defaults() { set_defaults(screen_size_hook()); }

namespace paint {

// Turns each row into a parameter object of the matching kind, in table order. The language has to
// be chosen before this call, because tr picks the name here.
void c_config::register_params() {
  // Asked once, so the width and height defaults come from the same answer.
  c_screen_size screen = screen_size_hook();
  for (const param_def& p : params) {
    AnsiString name = p.en ? tr(p.en, p.ja) : p.ja;
    double def = default_of(p, screen);
    if (auto* i = std::get_if<int*>(&p.var)) {
      c_i_param* r = add_i_param(p.id, name, static_cast<int>(p.min), static_cast<int>(p.max), static_cast<int>(def), *i);
      // Zero means the row gave no display maximum, and the value set by add_i_param stays. Row
      // 10104 thus keeps 255, its maximum, while row 10205 changes from 256 to 100.
      if (p.disp != 0) r->disp_max = static_cast<int>(p.disp);
    } else if (auto* d = std::get_if<double*>(&p.var)) {
      add_d_param(p.id, name, p.min, p.max, def, *d);
    } else {
      // The two tests above have ruled out int and double, so the remaining alternative is bool
      // and get_if cannot return null.
      add_b_param(p.id, name, def != 0, *std::get_if<bool*>(&p.var));
    }
  }
}

}  // namespace paint
