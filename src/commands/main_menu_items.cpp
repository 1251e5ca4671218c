// The main menu, item by item, in the order the user sees it.

#include "commands/main_menu_items.h"

#include "app/color_mgr.h"
#include "brush/engine/engine_services.h"
#include "commands/command_ids.h"
#include "commands/command_services.h"
#include "document/pic.h"
#include "foundation/blend_by_mask.h"
#include "foundation/config_globals.h"
#include "foundation/tool_kinds.h"
#include "view/pic_view.h"

namespace paint {

namespace {

using q = TQuorMenu;
using keep_field = TMenuItem* TQuorMenu::*;
using tick_rule = bool (*)();
// Lets the rows below, and the default arguments of the builders, say item without the enum's
// name.
constexpr menu_open item = menu_open::item;

// A command item, with the captions of its row.
constexpr menu_entry command(int depth, int id, keep_field keep = nullptr, tick_rule ticked = nullptr) {
  // Fills menu_entry by position, as the other builders do, so a field added or moved in the
  // struct has to be followed in all four. Being constexpr, they let the whole table be
  // constant-initialised: it is ready before any constructor of a global runs. A keep field and a
  // tick are separate arguments; an item with a tick passes both, since the tick comes after keep.
  return {depth, id, nullptr, nullptr, item, keep, false, menu_special::none, ticked};
}
// The "-" caption is what makes the item a dividing line, and with no English caption it serves
// both languages. The keep argument is for a separator that the menu has to reach again later,
// such as the one after the recent files.
constexpr menu_entry separator(int depth, keep_field keep = nullptr) {
  return {depth, cmd_none, "-", nullptr, item, keep, false, menu_special::none, nullptr};
}
// A title or an item with captions of its own.
constexpr menu_entry list(int depth, int id, const char* ja, const char* en, menu_open open = item,
                          keep_field keep = nullptr, bool full_only = false) {
  return {depth, id, ja, en, open, keep, full_only, menu_special::none, nullptr};
}
// The entry marks a place in the menu and the kind decides what is built there, which can be
// several items or a different number from run to run. There is no keep argument, so the kind
// itself has to deal with any fields for its items. Only the auto-save entries pass a tick.
constexpr menu_entry special(int depth, int id, menu_special what, tick_rule ticked = nullptr) {
  return {depth, id, nullptr, nullptr, item, nullptr, false, what, ticked};
}

// The ticks: the current picture's and view's switches, the options.
Pic* pic() { return command_services().current_pic(); }
// Null when no view is current. The rules below therefore test it before reading a switch, and an
// item whose picture or view is missing shows no tick.
PicView* view() { return command_services().current_pic_view(); }
// The two quality switches belong to c_pic_view, not to its base. The cast gives null both for no
// view and for a view of another kind, so both cases read as not ticked.
c_pic_view* canvas() { return dynamic_cast<c_pic_view*>(view()); }
const ColorMgr* colors() { return get_color_mgr(); }
// The switch is the picture's own, so it changes with the current picture and not with the view
// shown.
bool active_layer_only() { return pic() && pic()->show_active_only; }
bool mask_editing() { return g_mask_edit_mode != 0; }
bool selection_shown() { return g_show_selection; }
// Mirroring belongs to the view: two views of the same picture can show different ticks here, and
// the tick follows whichever view is current.
bool mirrored() { return view() && view()->h_mirror; }
bool mirrored_vertically() { return view() && view()->v_mirror; }
bool antialiased() { return view() && view()->antialias; }
bool high_quality_a() { return canvas() && canvas()->high_quality; }
bool high_quality_b() { return canvas() && canvas()->high_quality2; }
// The flag is kept in the picture, yet a view is required as well: a current picture without a
// current view leaves the item unticked.
bool ruler_shown() { return view() && pic() && pic()->ruler_shown; }
// Not the opposite of the rule below. Level 0 ticks this item, 4 and above tick the SSE2 item, and
// levels 1 to 3 tick neither.
bool no_simd() { return g_simd_level == 0; }
bool sse2() { return g_simd_level >= 4; }
bool line_eraser() { return g_line_eraser; }
bool brush_stamp() { return g_brush_stamp; }
bool multi_touch_hand() { return g_multi_touch_hand; }
bool colour_linked() { return colors() && colors()->linked; }
// Reads the hue flag alone, without asking whether linking itself is on; saturation and value do
// the same. The three can therefore stay ticked while the link item above them is not.
bool hue_linked() { return colors() && colors()->hue_link; }
bool saturation_linked() { return colors() && colors()->saturation_link; }
bool value_linked() { return colors() && colors()->value_link; }
// A tick rule is a plain function pointer without arguments, so it cannot be told which item it
// answers for. Making the minutes a template parameter gives each of the five items a function of
// its own, with the number built in.
template <int minutes>
bool auto_save_every() {
  // An exact match, so at most one of the five is ticked: 10 ticks the third item, and a setting
  // of 7 would tick none. A new interval needs a table entry with its own instantiation.
  return g_auto_save_minutes == minutes;
}

}  // namespace

// clang-format off
const menu_entry main_menu_entries[] = {
    list(0, 0, "ﾌｧｲﾙ(&F)", "file(&F)", menu_open::file, &q::file_menu),
    command(1, cmd_file_new),
    command(1, cmd_file_open),
    separator(1),
    command(1, cmd_file_close),
    command(1, cmd_file_save),
    command(1, cmd_file_save_as),
    command(1, cmd_file_save_for_web),
    separator(1),
    special(1, cmd_file_new_of_size, menu_special::sizes),
    special(1, cmd_file_recent, menu_special::recent_slots),
    separator(1, &q::recent_separator),
    command(1, cmd_window_start),
    command(1, cmd_window_layout),
    command(1, cmd_window_tab),
    separator(1),
    command(1, cmd_file_preferences),
    separator(1),
    command(1, cmd_file_exit, &q::exit_item),

    list(0, 0, "編集(&E)", "edit(&E)", item, &q::edit_menu),
    command(1, cmd_edit_undo),
    command(1, cmd_edit_redo),
    separator(1),
    command(1, cmd_edit_cut),
    command(1, cmd_edit_copy),
    command(1, cmd_edit_copy_with_alpha),
    command(1, cmd_edit_paste),
    command(1, cmd_edit_paste_with_alpha),
    command(1, cmd_edit_erase),
    separator(1),
    command(1, cmd_edit_fill),
    separator(1),
    command(1, cmd_edit_free_transform),
    separator(1),
    command(1, cmd_edit_clear_undo),

    list(0, 0, "ｲﾒｰｼﾞ(&I)", "image(&I)", item, &q::image_menu),
    command(1, cmd_image_canvas_size),
    command(1, cmd_image_trim_to_selection),
    separator(1),
    command(1, cmd_image_tone_curve),
    command(1, cmd_image_tone_curve_hsv),

    list(0, 0, "ﾚｲﾔｰ(&L)", "layer(&L)", menu_open::layer, &q::layer_menu),
    command(1, cmd_layer_new),
    command(1, cmd_layer_new_pen_stroke),
    command(1, cmd_layer_change_colour),
    command(1, cmd_layer_new_1bit),
    command(1, cmd_layer_new_8bit),
    command(1, cmd_layer_new_group),
    command(1, cmd_layer_duplicate),
    command(1, cmd_layer_duplicate_folder),
    command(1, cmd_layer_duplicate_folder_visible),
    command(1, cmd_layer_delete),
    separator(1),
    command(1, cmd_layer_merge_down),
    command(1, cmd_layer_dry),
    separator(1),
    command(1, cmd_layer_edit_mask, &q::edit_mask_item, mask_editing),
    separator(1),
    command(1, cmd_layer_save_png),
    command(1, cmd_layer_load_pen_stroke),
    command(1, cmd_layer_save_pen_stroke),
    separator(1),
    command(1, cmd_layer_extract_line),
    command(1, cmd_layer_flip_horizontal),
    command(1, cmd_layer_flip_vertical),
    command(1, cmd_layer_show_active_only, &q::show_active_layer_item, active_layer_only),

    list(0, 0, "選択範囲(&S)", "select(&S)", menu_open::select, &q::select_menu),
    command(1, cmd_select_all),
    command(1, cmd_select_deselect),
    command(1, cmd_select_invert),
    command(1, cmd_select_expand),
    command(1, cmd_select_contract),
    command(1, cmd_select_expand_1px),
    command(1, cmd_select_contract_1px),
    separator(1),
    command(1, cmd_select_show, &q::show_select_item, selection_shown),

    list(0, 0, "ﾋﾞｭｰ(&V)", "view(&V)", menu_open::view, &q::view_menu),
    command(1, cmd_view_new),
    command(1, cmd_view_new_tab),
    command(1, cmd_view_new_mirrored),
    separator(1),
    command(1, cmd_view_zoom_in),
    command(1, cmd_view_zoom_out),
    command(1, cmd_view_actual_size),
    command(1, cmd_view_fit_unrotated),
    command(1, cmd_view_fit),
    command(1, cmd_view_reset_rotation),
    separator(1),
    command(1, cmd_view_mirror, &q::mirror_item, mirrored),
    command(1, cmd_view_mirror_vertical, &q::mirror_vert_item, mirrored_vertically),
    separator(1),
    command(1, cmd_view_antialias, &q::antialias_item, antialiased),
    command(1, cmd_view_high_quality_a, &q::hq_a_item, high_quality_a),
    command(1, cmd_view_high_quality_b, &q::hq_b_item, high_quality_b),
    separator(1),
    command(1, cmd_view_ruler, &q::ruler_item, ruler_shown),
    command(1, cmd_view_ruler_axis),
    command(1, cmd_view_save_vanishing_point_1),
    command(1, cmd_view_save_vanishing_point_2),
    command(1, cmd_view_save_vanishing_point_3),
    command(1, cmd_view_save_vanishing_point_4),
    command(1, cmd_view_load_vanishing_point_1),
    command(1, cmd_view_load_vanishing_point_2),
    command(1, cmd_view_load_vanishing_point_3),
    command(1, cmd_view_load_vanishing_point_4),
    separator(1),
    command(1, cmd_view_mirror_symmetry_axis),
    command(1, cmd_view_rotation_symmetry_centre),
    separator(1),
    command(1, cmd_view_next),

    list(0, 0, "ｳｨﾝﾄﾞｳ(&W)", "window(&W)", menu_open::window, &q::window_menu, true),
    command(1, cmd_window_brush_set),
    command(1, cmd_window_brush),
    command(1, cmd_window_colour),
    command(1, cmd_window_layer),
    command(1, cmd_window_navigator),
    command(1, cmd_window_layer_view),
    command(1, cmd_window_tool_options),
    separator(1),
    command(1, cmd_window_panel_1),
    command(1, cmd_window_panel_2),
    command(1, cmd_window_key_settings),
    separator(1),
    command(1, cmd_window_layer_view_reverse),
    separator(1),
    command(1, cmd_window_create_custom),
    command(1, cmd_window_custom_1),
    command(1, cmd_window_custom_2),
    command(1, cmd_window_custom_3),
    command(1, cmd_window_custom_4),
    separator(1),
    command(1, cmd_window_save_layout),
    command(2, cmd_window_save_layout_1),
    command(2, cmd_window_save_layout_2),
    command(2, cmd_window_save_layout_3),
    command(2, cmd_window_save_layout_4),
    command(1, cmd_window_load_layout, &q::load_layout_item),
    command(2, cmd_window_load_layout_1),
    command(2, cmd_window_load_layout_2),
    command(2, cmd_window_load_layout_3),
    command(2, cmd_window_load_layout_4),
    separator(1),
    command(1, cmd_window_vector_pressure),
    separator(1),
    list(1, cmd_window_submenu, "ツールボックス", nullptr, menu_open::window),
    command(2, cmd_window_toolbox_size),
    command(2, cmd_window_toolbox_colour),
    command(2, cmd_window_toolbox_direction),
    list(1, cmd_window_submenu, "パネル1", nullptr, menu_open::window),
    command(2, cmd_window_panel1_colour),
    command(2, cmd_window_panel1_brush_1),
    command(2, cmd_window_panel1_brush_2),

    list(0, 0, "ｽｸﾘﾌﾟﾄ", "script", menu_open::script, &q::script_menu, true),
    separator(1),

    list(0, 0, "ブラシ", "brush", item, &q::brush_menu, true),
    command(1, cmd_correction_low),
    command(1, cmd_correction_medium),
    command(1, cmd_correction_high),
    separator(1),
    command(1, cmd_brush_pressure_spacing),
    command(1, cmd_brush_pressure_supplement),
    command(1, cmd_brush_pressure_jitter),
    command(1, cmd_brush_pressure_lattice),
    separator(1),
    command(1, cmd_brush_layer_opacity_jitter),
    separator(1),
    command(1, cmd_brush_file_load),
    command(1, cmd_brush_file_save),
    separator(1),
    command(1, cmd_brush_text_copy),
    command(1, cmd_brush_text_paste),
    separator(1),
    command(1, cmd_sample_brush_1),
    command(1, cmd_sample_brush_2),

    list(0, 0, "ﾍﾙﾌﾟ(&H)", "help(&H)", item, &q::help_menu),
    command(1, cmd_help_version),
    command(1, cmd_file_save_from_view),
    command(1, cmd_layer_new_vector),

    list(0, 0, "α", nullptr, menu_open::alpha, &q::alpha_menu, true),
    command(1, cmd_line_eraser, &q::line_eraser_item, line_eraser),
    command(1, cmd_brush_stamp, &q::stamp_item, brush_stamp),
    command(1, cmd_colour_link, &q::color_link_item, colour_linked),
    command(1, cmd_colour_link_h, &q::link_h_item, hue_linked),
    command(1, cmd_colour_link_s, &q::link_s_item, saturation_linked),
    command(1, cmd_colour_link_v, &q::link_v_item, value_linked),
    separator(1),
    command(1, cmd_tool_koma_guide),
    command(1, cmd_koma_guide_clear),
    separator(1),
    list(1, 0, "自動保存", "auto save"),
    special(2, cmd_auto_save_off, menu_special::auto_save, auto_save_every<0>),
    special(2, cmd_auto_save_5, menu_special::auto_save, auto_save_every<5>),
    special(2, cmd_auto_save_10, menu_special::auto_save, auto_save_every<10>),
    special(2, cmd_auto_save_15, menu_special::auto_save, auto_save_every<15>),
    special(2, cmd_auto_save_20, menu_special::auto_save, auto_save_every<20>),
    separator(1),
    command(1, cmd_division_none),
    command(1, cmd_division_2x2),
    command(1, cmd_division_4x4),
    command(1, cmd_division_4x4_b),
    command(1, cmd_division_crop),
    command(1, cmd_dressup_export),
    separator(1),
    command(1, cmd_temp_dir),
    separator(1),
    command(1, cmd_toolbox_wider),
    command(1, cmd_toolbox_narrower),
    separator(1),
    command(1, cmd_hsv_control_reverse),
    command(1, cmd_hsv_control_switch),
    command(1, cmd_layer_select_above),
    command(1, cmd_layer_select_below),
    separator(1),
    command(1, cmd_simd_off, &q::no_simd_item, no_simd),
    command(1, cmd_simd_sse2, &q::sse2_item, sse2),
    separator(1),
    command(1, cmd_multi_touch_hand, &q::multi_touch_item, multi_touch_hand),
};
// clang-format on

const int main_menu_entry_count = sizeof main_menu_entries / sizeof main_menu_entries[0];

// Gives code that holds just a command id the way to its entry, and so to the tick rule and the
// keep field. For example, cmd_view_ruler leads to the entry with ruler_shown, while
// cmd_view_zoom_in, which has no tick, gives null.
const menu_entry* find_ticked_entry(int id) {
  // Scans the table in menu order and stops at the first match. The test of ticked has to stay:
  // separators share one id and titles share 0, and without it those ids would find an entry that
  // has no rule to call. The ids of the ticked entries are all different, so the first match is
  // the only one; a second ticked entry with the same id would not be reached.
  for (const menu_entry& entry : main_menu_entries)
    if (entry.ticked && entry.id == id) return &entry;
  // Reached for an unknown id as well as for an item without a tick, so a caller cannot tell the
  // two apart. A non-null result points into the static table: it stays valid for the whole run
  // and is not to be freed.
  return nullptr;
}

}  // namespace paint
