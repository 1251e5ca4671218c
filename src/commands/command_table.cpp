/*
 * Ties command ids to their texts, flags, an optional enabled rule and an optional factory, and
 * answers questions about a command from that table. A lookup by id yields a row or null; flag
 * queries then fall back to a default chosen from the id's high byte, while enabled queries report
 * that the table has no answer. An enabled check tests the row's flags against the current
 * document, layer and view first and calls the rule function last, so a rule may rely on what the
 * flags have established. The helpers ask the command services for the current state on each call
 * and cache nothing, so an answer holds just for the moment it was given.
 */
#include "commands/command_table.h"

#include <cstring>

#include "commands/command_ids.h"
#include "commands/command_objects.h"
#include "commands/command_services.h"
#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/pic.h"

namespace paint {

namespace {

// Stored in the table as a plain function pointer, so a row can name the class to build without an
// object existing yet. Each call builds a fresh C, and ownership passes to the caller. C has to be
// default constructible, which means a command gets no arguments through this route. Rows with
// nullptr in this column have no factory, so the pointer must be tested before it is called.
template <typename C>
std::unique_ptr<Command> make() {
  // The unique_ptr<C> converts to unique_ptr<Command> on return, which compiles only when C
  // derives accessibly from Command. From then on the object is deleted through the base pointer,
  // so Command needs a virtual destructor for C's own destructor to run.
  return std::make_unique<C>();
}

// Fetches the services by reference on each use instead of keeping a copy in a static. The table
// is built from function pointers and constants, so no service is touched during static
// initialisation; the first access happens when a rule or check runs.
c_command_services& app() { return command_services(); }
// Null is a normal result here and means there is no current document. Callers either test it
// themselves or, like can_undo, can_redo and has_history, depend on row_enabled having tested it
// just before.
Pic* current_pic() { return app().current_pic(); }
// Folds two cases into one null result: no document, and a document whose GetCurrentLayer gives
// null. Callers that need to tell these apart have to ask current_pic as well.
Layer* current_layer() {
  // Kept in a local so that the document that is tested is also the one that is dereferenced, with
  // a single query to the services.
  Pic* pic = current_pic();
  return pic ? pic->GetCurrentLayer() : nullptr;
}

// The enabled rules that are more than flags.
template <app_operation op>
bool provided() {
  // The operation is a template argument because a row's rule is a function pointer without
  // parameters. Each operation therefore gets its own function, for example
  // provided<app_operation::free_transform>, and no row needs extra data. The services are asked
  // again on each check, so a change in what they provide shows up at the next query without
  // touching the table.
  return app().provides(op);
}
// Dereferences the document without a test, so a row that uses this rule must carry cf_pic or
// another flag that makes row_enabled reject a null document first. cmd_edit_undo does so.
// Removing that flag from the row would turn the check into a null dereference whenever no
// document is current.
bool can_undo() { return current_pic()->CanUndo(); }
// Same precondition as can_undo: cmd_edit_redo carries cf_pic, and row_enabled tests the flags
// before it calls the rule.
bool can_redo() { return current_pic()->CanRedo(); }
// Rule for cmd_edit_clear_undo. It reads the two stacks directly instead of going through CanUndo
// and CanRedo, so its answer can differ from theirs. The row's cf_pic flag guarantees a document
// before this runs.
bool has_history() {
  const Pic* pic = current_pic();
  // The undo stack counts from its second entry, the redo stack from its first. One undo entry
  // with an empty redo stack gives false; two undo entries give true; one undo entry with one redo
  // entry also gives true, through the second test.
  return pic->undo_stack.size() > 1 || !pic->redo_stack.empty();
}
// Wraps the service's member function in a free function, because the rule column cannot hold a
// pointer to a member. Both paste rows share it and also carry cf_pic, so the clipboard is not
// asked about until a document is known to exist.
bool clipboard_has_dib() { return app().clipboard_has_dib(); }
// Shared body of the layer rules. The caller passes which PicLayerOps test to run as a pointer to
// member, so the steps of finding the document, its operations object and its current layer are
// written once. A new layer rule needs just a one-line wrapper like can_delete_layer, since the
// table takes functions without parameters.
bool layer_ops_allow(bool (PicLayerOps::*test)(Layer*)) {
  // The rows that end up here, cmd_layer_merge_down, cmd_layer_dry and cmd_layer_delete, do not
  // carry cf_pic. Unlike can_undo, this code therefore cannot assume that row_enabled has already
  // established a document.
  Pic* pic = current_pic();
  // Called through the class, not through pic, so that the document is an ordinary argument and no
  // member call is made on a pointer that may be null.
  PicLayerOps* ops = Pic::GetLayerOps(pic);
  // A null ops makes the answer false and short-circuits, so neither the layer lookup nor the test
  // runs. Otherwise the test receives the current layer as it is, including null. current_layer
  // asks the services for the document a second time, so ops and layer match as long as the
  // current document does not change between the two calls.
  return ops && (ops->*test)(current_layer());
}
// Rule for cmd_layer_delete. That row has cf_idle as its only flag tested by row_enabled, so
// document and layer conditions are left to this function.
bool can_delete_layer() { return layer_ops_allow(&PicLayerOps::CanDelete); }
// Serves two rows, cmd_layer_merge_down and cmd_layer_dry. Changing the condition for one of them
// here changes it for the other too, so a difference between them needs a separate rule.
bool can_merge_down() { return layer_ops_allow(&PicLayerOps::CanMergeDown); }

}  // namespace

// clang-format off
const command_row command_rows[] = {
    {cmd_file_new, "新規作成...", "Ctrl + N", "新規(&N)...", "new(&N)...", "new_image", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle, provided<app_operation::new_picture_dialog>, make<NewCmd>},
    {cmd_file_open, "開く...", "Ctrl + O", "開く(&O)...", "open(&O)...", "open_image", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle, nullptr, make<OpenCmd>},
    {cmd_file_save, "保存", "Ctrl + S", "保存(&S)", "save(&S)", "save_image", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle | cf_view, nullptr, make<SaveCmd>},
    {cmd_file_save_as, "名前を付けて保存...", "Ctrl + Shift + S", "別名で保存(&A)...", "save as(&A)...", "save_image_as", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle | cf_view, nullptr, make<SaveAsCmd>},
    {cmd_file_next_page, "次のページ", "Ctrl + PageDown", nullptr, nullptr, nullptr, cf_recorded | cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_file_previous_page, "前のページ", "Ctrl + PageUp", nullptr, nullptr, nullptr, cf_recorded | cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_start, "スタート", "", "スタート", "start", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_layout, "レイアウト", "", "レイアウト", "layout", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_file_preferences, "環境設定", "Ctrl + K", "環境設定(&F)", "preference(&F)", nullptr, cf_recorded | cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_file_close, "閉じる", "Ctrl + W", "閉じる(&C)", "close(&C)", "close", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle | cf_view, nullptr, nullptr},
    {cmd_edit_undo, "取り消し", "Ctrl + Z", "取り消し", "undo", "undo", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle | cf_pic, can_undo, make<UndoCmd>},
    {cmd_edit_redo, "やり直し", "Ctrl + Shift + Z", "やり直し", "redo", "redo", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle | cf_pic, can_redo, make<RedoCmd>},
    {cmd_edit_cut, "切り取り", "Ctrl + X", "カット(&T)", "cut(&T)", "cut", cf_recorded | cf_shortcut | cf_idle | cf_selection | cf_visible_layer, provided<app_operation::cut_to_clipboard>, make<CutCmd>},
    {cmd_edit_copy, "コピー", "Ctrl + C", "コピー(&C)", "copy(&C)", "copy", cf_recorded | cf_shortcut | cf_idle | cf_selection, provided<app_operation::copy_to_clipboard>, make<CopyClipboardCmd>},
    {cmd_edit_copy_with_alpha, "コピー 透明度付き", "", "コピー(透明度付き)", "copy with alpha", "copy", cf_recorded | cf_shortcut | cf_idle | cf_selection, provided<app_operation::copy_to_clipboard_with_alpha>, make<CopyClipboardWithAlphaCmd>},
    {cmd_edit_paste, "貼り付け", "Ctrl + V", "ペースト(&P)", "paste(&P)", "paste", cf_recorded | cf_shortcut | cf_idle | cf_pic, clipboard_has_dib, make<PasteClipboardCmd>},
    {cmd_edit_paste_with_alpha, "貼り付け 透明度付き", "", "ペースト(透明度付き)", "paste with alpha", "paste", cf_recorded | cf_shortcut | cf_idle | cf_pic, clipboard_has_dib, make<PasteClipboardWithAlphaCmd>},
    {cmd_edit_erase, "消去", "Delete", "消去(&E)", "erase(&E)", "erase", cf_recorded | cf_shortcut | cf_idle | cf_selection | cf_visible_layer, nullptr, make<EraseCmd>},
    {cmd_edit_free_transform, "変形 拡大縮小回転", "", "変形 拡大縮小回転", "transform", nullptr, cf_recorded | cf_shortcut | cf_idle | cf_pic | cf_visible_layer, provided<app_operation::free_transform>, nullptr},
    {cmd_select_all, "すべて選択", "Ctrl + A", "すべて選択(&A)", "select all(&A)", "select_all", cf_recorded | cf_shortcut | cf_idle | cf_pic, nullptr, make<SelectAllCmd>},
    {cmd_select_deselect, "選択解除", "Ctrl + D", "選択解除(&D)", "deselect(&D)", "deselect", cf_recorded | cf_shortcut | cf_idle | cf_selection, nullptr, make<DeselectCmd>},
    {cmd_select_invert, "選択範囲を反転", "Ctrl + Shift + I", "選択範囲を反転(&I)", "invert select(&I)", nullptr, cf_recorded | cf_shortcut | cf_idle | cf_selection, nullptr, make<SelectInverseCmd>},
    {cmd_edit_fill, "塗りつぶし", "Ctrl + F", "塗りつぶし(&L)", "fill(&f)", "fill", cf_recorded | cf_shortcut | cf_idle | cf_visible_layer, nullptr, make<FillCmd>},
    {cmd_select_show, "選択範囲表示", "Ctrl + H", "選択範囲表示", "show select", nullptr, cf_recorded | cf_shortcut | cf_idle, nullptr, make<SelectShowCmd>},
    {cmd_select_expand, "選択範囲を拡張", "", "選択範囲を拡張...", "modify expand...", "select_modify_expand", cf_recorded | cf_shortcut | cf_idle | cf_selection, provided<app_operation::expand_selection_dialog>, make<SelectModifyExpandCmd>},
    {cmd_select_contract, "選択範囲を縮小", "", "選択範囲を縮小...", "modify contract...", "select_modify_contract", cf_recorded | cf_shortcut | cf_idle | cf_selection, provided<app_operation::contract_selection_dialog>, make<SelectModifyContractCmd>},
    {cmd_select_expand_1px, "選択範囲を拡張1pixel", "", "選択範囲を拡張 1pixel", "modify expand 1pixel", nullptr, cf_recorded | cf_shortcut | cf_idle | cf_selection, nullptr, make<SelectModifyExpand1pxCmd>},
    {cmd_select_contract_1px, "選択範囲を縮小1pixel", "", "選択範囲を縮小 1pixel", "modify contract 1pixel", nullptr, cf_recorded | cf_shortcut | cf_idle | cf_selection, nullptr, make<SelectModifyContract1pxCmd>},
    {cmd_brush_size_down, "ブラシサイズ 縮小", "[", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_brush_size_up, "ブラシサイズ 拡大", "]", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_eyedropper_screen, "スポイト スクリーン", "@", nullptr, nullptr, "spuit_screen", cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_eyedropper_layer, "スポイト アクティブレイヤ", "Ctrl + @", nullptr, nullptr, nullptr, cf_shortcut | cf_pic, nullptr, nullptr},
    {cmd_eyedropper_screen_back, "スポイト 背景色 スクリーン", "", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_eyedropper_layer_back, "スポイト 背景色 アクティブレイヤ", "", nullptr, nullptr, nullptr, cf_shortcut | cf_pic, nullptr, nullptr},
    {cmd_image_tone_curve, "色調補正 トーンカーブ", "Ctrl + M", "トーンカーブ(&V)...", "tone curve(&V)", "tone_curve", cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_image_tone_curve_hsv, "色調補正 トーンカーブ HSV", "", "トーンカーブ HSV...", "tone curve HSV", "tone_curve_hsv", cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_window_brush_set, "ブラシセット表示切り替え", "F4", "ﾌﾞﾗｼｾｯﾄ", "brushset", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_brush, "ブラシ表示切り替え", "F5", "ﾌﾞﾗｼ", "brush", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_colour, "色表示切り替え", "F6", "色", "color", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_layer, "レイヤー表示切り替え", "F7", "ﾚｲﾔｰ", "layer", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_navigator, "ナビゲーター表示切り替え", "F8", "ﾅﾋﾞｹﾞｰﾀ", "navigator", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_toggle_all, "", "Tab", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_custom_1, "custom1表示切り替え", "", "custom1", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_custom_2, "custom2表示切り替え", "", "custom2", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_custom_3, "custom3表示切り替え", "", "custom3", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_custom_4, "custom4表示切り替え", "", "custom4", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_key_settings, "key設定表示", "", "キー設定2", "key", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_save_layout_1, "レイアウト保存1", "", "1", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_save_layout_2, "レイアウト保存2", "", "2", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_save_layout_3, "レイアウト保存3", "", "3", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_save_layout_4, "レイアウト保存4", "", "4", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_load_layout_1, "レイアウト読み込み1", "", "1", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_load_layout_2, "レイアウト読み込み2", "", "2", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_load_layout_3, "レイアウト読み込み3", "", "3", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_window_load_layout_4, "レイアウト読み込み4", "", "4", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_new_tab, "新規タブ", "", "新規ﾀﾌﾞ", "new tab", "new_tab", cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_scroll_left, "スクロール ←", "←", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_scroll_right, "スクロール →", "→", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_scroll_up, "スクロール ↑", "↑", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_scroll_down, "スクロール ↓", "↓", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_edit_nudge_left, "", "Ctrl + ←", nullptr, nullptr, nullptr, cf_recorded | cf_shortcut | cf_idle | cf_pic | cf_view, nullptr, nullptr},
    {cmd_edit_nudge_right, "", "Ctrl + →", nullptr, nullptr, nullptr, cf_recorded | cf_shortcut | cf_idle | cf_pic | cf_view, nullptr, nullptr},
    {cmd_edit_nudge_up, "", "Ctrl + ↑", nullptr, nullptr, nullptr, cf_recorded | cf_shortcut | cf_idle | cf_pic | cf_view, nullptr, nullptr},
    {cmd_edit_nudge_down, "", "Ctrl + ↓", nullptr, nullptr, nullptr, cf_recorded | cf_shortcut | cf_idle | cf_pic | cf_view, nullptr, nullptr},
    {cmd_view_zoom_in, "ズームイン", "PageUp", "ズームイン(&I)", "zoom in(&I)", "zoomin", cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_zoom_out, "ズームアウト", "PageDown", "ズームアウト(&O)", "zoom out(&O)", "zoomout", cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_zoom_in_at_cursor, "カーソルを中心にズームイン", "", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_zoom_out_at_cursor, "カーソルを中心にズームアウト", "", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_mirror_at_cursor, "カーソルを中心に左右反転", "", nullptr, nullptr, "hreverse", cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_mirror_vertical_at_cursor, "カーソルを中心に上下反転", "", nullptr, nullptr, "vreverse", cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_rotate_180_at_cursor, "カーソルを中心に180°回転", "", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_actual_size, "等倍", "num1", "等倍(&A)", "100%(&A)", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_rotate_ccw, "回転 CCW", "/", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_rotate_cw, "回転 CW", "＼", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_rotate_ccw_large, "回転 大 CCW", "Shift + /", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_rotate_cw_large, "回転 大 CW", "Shift + ＼", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_rotate_ccw_at_cursor, "カーソルを中心に回転 CCW", "", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_rotate_cw_at_cursor, "カーソルを中心に回転 CW", "", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_rotate_ccw_large_at_cursor, "カーソルを中心に回転 大 CCW", "", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_rotate_cw_large_at_cursor, "カーソルを中心に回転 大 CW", "", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_fit, "全体表示", "Shift + Home", "全体表示", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_fit_unrotated, "全体表示 0°", "Home", "全体表示 0°", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_reset_rotation, "回転リセット", "", "回転リセット", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_ruler, "定規", "Ctrl + R", "定規", "ruler", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_ruler_axis, "定規 軸変更", "S", "定規 軸変更", "ruler change axis", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_save_vanishing_point_1, "保存 消失点1", "", "保存 消失点1", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_save_vanishing_point_2, "保存 消失点2", "", "保存 消失点2", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_save_vanishing_point_3, "保存 消失点3", "", "保存 消失点3", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_save_vanishing_point_4, "保存 消失点4", "", "保存 消失点4", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_save_vanishing_point_5, "保存 消失点5", "", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_save_vanishing_point_6, "保存 消失点6", "", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_load_vanishing_point_1, "読み込み 消失点1", "", "読み込み 消失点1", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_load_vanishing_point_2, "読み込み 消失点2", "", "読み込み 消失点2", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_load_vanishing_point_3, "読み込み 消失点3", "", "読み込み 消失点3", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_load_vanishing_point_4, "読み込み 消失点4", "", "読み込み 消失点4", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_load_vanishing_point_5, "読み込み 消失点5", "", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_load_vanishing_point_6, "読み込み 消失点6", "", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_layer_new, "新規レイヤー", "Ctrl + Shift + N", "新規ﾚｲﾔｰ(&N)", "new layer(&N)", "new_layer", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle | cf_pic, nullptr, make<NewLayerCmd>},
    {cmd_layer_new_1bit, "新規レイヤー(1bit)", "", "新規ﾚｲﾔｰ 1bit(test)", "new layer 1bit", "new_1bit_layer", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle | cf_pic, nullptr, nullptr},
    {cmd_layer_new_8bit, "新規レイヤー(8bit)", "", "新規ﾚｲﾔｰ 8bit(test)", "new layer 8bit", "new_8bit_layer", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle | cf_pic, nullptr, nullptr},
    {cmd_layer_change_colour, "レイヤー色変更", "", "レイヤー色変更", "change layer color", nullptr, cf_recorded | cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_layer_clip_to_below, "下のレイヤーとグループ化", "Ctrl + G", nullptr, nullptr, nullptr, cf_recorded | cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_layer_unclip, "グループ解除", "Ctrl + Shift + G", nullptr, nullptr, nullptr, cf_recorded | cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_layer_merge_down, "下のレイヤーと結合", "Ctrl + E", "下のﾚｲﾔｰと結合(&E)", "merge down(&E)", "merge_down_layer", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle, can_merge_down, make<MergeDownLayerCmd>},
    {cmd_layer_dry, "乾燥", "A", "乾燥", nullptr, "dry_layer", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle, can_merge_down, make<DryLayerCmd>},
    {cmd_layer_duplicate, "レイヤーを複製", "Ctrl + J", "ﾚｲﾔｰを複製(&D)", "duplicate layer(&D)", "duplicate_layer", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle | cf_pic, nullptr, make<DuplicateLayerCmd>},
    {cmd_layer_duplicate_folder, "フォルダを複製", "", "フォルダを複製", "duplicate folder", "duplicate_folder", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle | cf_folder_layer, nullptr, make<DuplicateFolderCmd>},
    {cmd_layer_duplicate_folder_visible, "フォルダを複製(表示レイヤーのみ)", "", "フォルダを複製(表示レイヤーのみ)", "duplicate folder (visible layer only)", "duplicate_folder", cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle | cf_folder_layer, nullptr, make<DuplicateFolderVisibleOnlyCmd>},
    {cmd_layer_show_active_only, "現在のレイヤーのみ表示", "N", "アクティブレイヤーのみ表示", "show active layer", "display_current_layer", cf_recorded | cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_layer_edit_mask, "編集 レイヤーマスク", "", "編集 レイヤーマスク", "paint layer mask", nullptr, cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle, nullptr, nullptr},
    {cmd_layer_select_above, "上のレイヤー", "", "上のレイヤー", nullptr, nullptr, cf_recorded | cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_layer_select_below, "下のレイヤー", "", "下のレイヤー", nullptr, nullptr, cf_recorded | cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_layer_clear, "レイヤー消去", "Backspace", nullptr, nullptr, nullptr, cf_recorded | cf_pen_stroke_ok | cf_shortcut | cf_idle | cf_visible_layer, nullptr, make<ClearLayerCmd>},
    {cmd_tool_brush, "ブラシツール", "B", nullptr, nullptr, "brush_tool", cf_recorded | cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_tool_eraser, "消しゴムツール", "E", nullptr, nullptr, "erase_tool", cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_tool_selection_brush, "選択ブラシツール", "C", nullptr, nullptr, "sel_brush_tool", cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_tool_selection_eraser, "選択消しゴムツール", "Q", nullptr, nullptr, "sel_erase_tool", cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_tool_eyedropper, "スポイトツール", "I", nullptr, nullptr, "spuit_tool", cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_tool_bucket, "バケツツール", "K", nullptr, nullptr, "bucket_tool", cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_tool_magic_wand, "自動選択ツール", "W", nullptr, nullptr, nullptr, cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_tool_lasso, "投げ縄ツール", "L", nullptr, nullptr, "lasso_tool", cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_tool_gradation, "グラデーションツール", "", nullptr, nullptr, "gradation_tool", cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_tool_rect_select, "矩形選択ツール", "M", nullptr, nullptr, nullptr, cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_brush_mode_freehand, "ブラシ フリーハンド", "Shift + F", nullptr, nullptr, nullptr, cf_recorded | cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_brush_mode_line, "ブラシ 直線", "Shift + L", nullptr, nullptr, nullptr, cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_brush_mode_polyline, "ブラシ 連続直線", "", nullptr, nullptr, nullptr, cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_brush_mode_curve, "ブラシ 曲線", "Shift + C", nullptr, nullptr, nullptr, cf_recorded | cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_brush_mode_ellipse, "ブラシ 楕円", "Shift + E", nullptr, nullptr, nullptr, cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_brush_mode_rectangle, "ブラシ 矩形", "Shift + R", nullptr, nullptr, nullptr, cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_tool_hand, "手のひらツール", "", nullptr, nullptr, "hand_tool", cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_tool_zoom, "ズームツール", "", nullptr, nullptr, "zoom_tool", cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_tool_rotate, "回転ツール", "R", nullptr, nullptr, "rotate_tool", cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_tool_move, "移動ツール", "", nullptr, nullptr, "move_tool", cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_tool_koma_guide, "コマ割りガイドツール", "", "コマ割りガイドツール", nullptr, nullptr, cf_recorded | cf_shortcut, nullptr, nullptr},
    {cmd_colour_swap, "描画色・背景色切り替え", "X", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_colour_reset, "描画色を黒・背景色を白に変更", "D", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_colour_transparent, "透明色切り替え", "", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_colour_link, "前景色 背景色 リンク", "", "前景色、背景色 連動", nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_view_mirror, "左右反転", "H", "左右反転", "mirror", "hreverse", cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_mirror_vertical, "上下反転", "V", "上下反転", "mirror vert", "vreverse", cf_shortcut, nullptr, nullptr},
    {cmd_view_antialias, "キャンバス アンチエイリアス ON/OFF", "Shift + A", "アンチエイリアス", "antialias", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_high_quality_a, "キャンバス 高画質 ON/OFF", "", "高画質A(高速なPC向け)", "HQ A", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_high_quality_b, "キャンバス 高画質2 ON/OFF", "", "高画質B", "HQ B", nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_next, "次のビュー", "", "次のﾋﾞｭｰ", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_rotation_symmetry_centre, "回転対称 中心", "", "回転対称 中心", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_mirror_symmetry_axis, "左右対称 軸", "", "左右対称 軸", nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_rotation_centre_at_cursor, "カーソルの位置を回転対称の中心に設定", "", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_view_mirror_axis_at_cursor, "カーソルの位置を左右対称の軸に設定", "", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut, nullptr, nullptr},
    {cmd_brush_opacity_10, "ブラシ濃度10%", "", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_brush_opacity_20, "ブラシ濃度20%", "", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_brush_opacity_30, "ブラシ濃度30%", "", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_brush_opacity_40, "ブラシ濃度40%", "", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_brush_opacity_50, "ブラシ濃度50%", "", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_brush_opacity_60, "ブラシ濃度60%", "", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_brush_opacity_70, "ブラシ濃度70%", "", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_brush_opacity_80, "ブラシ濃度80%", "", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_brush_opacity_90, "ブラシ濃度90%", "", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_brush_opacity_100, "ブラシ濃度100%", "", nullptr, nullptr, nullptr, cf_shortcut | cf_always, nullptr, nullptr},
    {cmd_vector_auto_deselect, "ベクター 自動選択解除ON/OFF", "Ctrl + Shift + V", nullptr, nullptr, nullptr, cf_pen_stroke_ok | cf_shortcut | cf_always, nullptr, nullptr},
    // Commands without an entry in the shortcut table.
    {cmd_file_new_of_size, "", "", nullptr, nullptr, "new_image2", cf_recorded | cf_pen_stroke_ok | cf_idle, nullptr, make<New2Cmd>},
    {cmd_file_save_for_web, "", "", "web用に保存...", "save web as...", nullptr, cf_recorded | cf_pen_stroke_ok | cf_idle | cf_view, provided<app_operation::save_for_web>, make<SaveWebAsCmd>},
    {cmd_file_recent, "", "", nullptr, nullptr, nullptr, cf_recorded | cf_pen_stroke_ok | cf_idle, nullptr, nullptr},
    {cmd_file_save_from_view, "", "", "保存", "save", nullptr, cf_recorded | cf_pen_stroke_ok | cf_view, nullptr, nullptr},
    {cmd_file_exit, "", "", "終了(&X)", "exit(&X)", nullptr, cf_recorded | cf_pen_stroke_ok | cf_idle, nullptr, nullptr},
    {cmd_edit_clear_undo, "", "", "メモリ開放 Undo", "clear undo", nullptr, cf_recorded | cf_idle | cf_pic, has_history, nullptr},
    {cmd_edit_selection_op_1, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_edit_selection_op_2, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_edit_selection_op_3, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_edit_selection_op_4, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_image_canvas_size, "", "", "キャンバスサイズ(&C)...", "canvas size(&C)...", "canvas_size", cf_recorded | cf_idle | cf_pic, provided<app_operation::canvas_size_dialog>, nullptr},
    {cmd_image_trim_to_selection, "", "", "選択範囲でキャンバスをトリミング", "canvas size select", nullptr, cf_recorded | cf_idle | cf_selection, nullptr, nullptr},
    {cmd_layer_delete, "", "", "ﾚｲﾔｰを削除(&L)", "delete layer(&L)", "delete_layer", cf_recorded | cf_pen_stroke_ok | cf_idle, can_delete_layer, make<DeleteLayerCmd>},
    {cmd_layer_new_vector, "", "", "新規ﾍﾞｸﾀﾚｲﾔｰ(仮置き)", "", nullptr, cf_recorded | cf_pen_stroke_ok | cf_idle | cf_pic, nullptr, nullptr},
    {cmd_layer_new_pen_stroke, "", "", "新規ﾍﾞｸﾀﾚｲﾔｰ(test)", "new vector layer", nullptr, cf_recorded | cf_pen_stroke_ok | cf_idle | cf_pic, nullptr, nullptr},
    {cmd_layer_extract_line, "", "", "線画抽出", "extract line", "extract_line", cf_recorded | cf_pen_stroke_ok | cf_idle | cf_pic, nullptr, make<ExtractLineCmd>},
    {cmd_layer_flip_horizontal, "", "", "左右反転", nullptr, nullptr, cf_recorded | cf_pen_stroke_ok | cf_raster_layer, nullptr, make<HReverseLayerCmd>},
    {cmd_layer_flip_vertical, "", "", "上下反転", nullptr, nullptr, cf_recorded | cf_pen_stroke_ok | cf_raster_layer, nullptr, make<VReverseLayerCmd>},
    {cmd_layer_save_png, "", "", "ﾚｲﾔｰを保存...", "save layer...", nullptr, cf_recorded | cf_pen_stroke_ok | cf_pic, nullptr, nullptr},
    {cmd_layer_new_group, "", "", "新規ｸﾞﾙｰﾌﾟ", "new ", "new_folder", cf_recorded | cf_pen_stroke_ok | cf_idle | cf_pic, nullptr, make<NewGroupCmd>},
    {cmd_layer_load_pen_stroke, "", "", "ﾍﾞｸﾀｰﾚｲﾔ読み込み...", "load vector layer...", nullptr, cf_recorded | cf_pen_stroke_ok | cf_pic, nullptr, nullptr},
    {cmd_layer_save_pen_stroke, "", "", "ﾍﾞｸﾀｰﾚｲﾔ保存...", "save vector layer...", nullptr, cf_recorded | cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_select_load_channel, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_select_save_to_channel, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_select_new_channel, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_select_delete_channel, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_select_load_clicked_channel, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_select_add_channel, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_select_add_to_channel, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_path_new, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_path_delete, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_path_stroke, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_path_fill, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_sample_brush_1, "", "", "サンプル Quorペン4 補正弱", nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_sample_brush_2, "", "", "サンプル Quorペン4", nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_view_new, "", "", "新規ﾋﾞｭｰ(&V)", "new view(&V)", "new_view", cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_view_new_mirrored, "", "", "左右反転ﾋﾞｭｰ", nullptr, nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_tool_path, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_tool_vector, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_brush_mode_bezier, "", "", nullptr, nullptr, nullptr, cf_recorded, nullptr, nullptr},
    {cmd_window_tool_options, "", "", "ﾂｰﾙｵﾌﾟｼｮﾝ", "tool option", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_vector_pressure, "", "", "ﾍﾞｸﾀｰ 筆圧", "vector prs", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_panel_1, "", "", "パネル1", "panel 1", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_panel_2, "", "", "パネル2", "panel 2", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_create_custom, "", "", "ｶｽﾀﾑ作成...", "create custom window...", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_layer_view, "", "", "ﾚｲﾔｰﾋﾞｭｰ", "layer view", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_layer_view_reverse, "", "", "ﾚｲﾔビュー 左右反転", "layer view reverse", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_save_layout, "", "", "ﾚｲｱｳﾄ保存", "save layout", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_load_layout, "", "", "ﾚｲｱｳﾄ読み込み", "load layout", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_toolbox_size, "", "", "サイズ", "size", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_toolbox_colour, "", "", "色", "color", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_toolbox_direction, "", "", "方向", "direction", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_panel1_colour, "", "", "色", "color", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_panel1_brush_1, "", "", "ブラシ1", "brush1", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_panel1_brush_2, "", "", "ブラシ2", "brush2", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_window_tab, "", "", "タブ", "tab", nullptr, cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_help_version, "", "", "ﾊﾞｰｼﾞｮﾝ情報(&A)...", "version info(&A)...", "version", cf_recorded | cf_pen_stroke_ok, nullptr, nullptr},
    {cmd_hsv_control_switch, "", "", "hsvコントロール 切り替え", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_toolbox_wider, "", "", "ツールボックス 幅 +1", "tool box width +1", nullptr, 0, nullptr, nullptr},
    {cmd_toolbox_narrower, "", "", "ツールボックス 幅 -1", "tool box width -1", nullptr, 0, nullptr, nullptr},
    {cmd_hsv_control_reverse, "", "", "hsvコントロール 反転", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_colour_link_h, "", "", "連動 H", nullptr, nullptr, 0, nullptr, nullptr},
    {cmd_colour_link_s, "", "", "連動 S", nullptr, nullptr, 0, nullptr, nullptr},
    {cmd_colour_link_v, "", "", "連動 V", nullptr, nullptr, 0, nullptr, nullptr},
    {cmd_multi_touch_hand, "", "", "マルチタッチ風手のひらツール", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_division_crop, "", "", "分割 切り抜き", "div 切り抜き", nullptr, cf_recorded, nullptr, nullptr},
    {cmd_division_none, "", "", "分割 なし", "div none", nullptr, cf_always, nullptr, nullptr},
    {cmd_division_2x2, "", "", "分割 2x2", "div 2x2", nullptr, cf_always, nullptr, nullptr},
    {cmd_division_4x4, "", "", "分割 4x4", "div 4x4", nullptr, cf_always, nullptr, nullptr},
    {cmd_division_4x4_b, "", "", "分割 4x4 B", "div 4x4B", nullptr, cf_always, nullptr, nullptr},
    {cmd_dressup_export, "", "", "着せ替え書きだし", nullptr, nullptr, cf_pic, nullptr, nullptr},
    {cmd_correction_low, "", "", "Quor補正 品質 低", nullptr, nullptr, 0, nullptr, nullptr},
    {cmd_correction_medium, "", "", "Quor補正 品質 中", nullptr, nullptr, 0, nullptr, nullptr},
    {cmd_correction_high, "", "", "Quor補正 品質 高", nullptr, nullptr, 0, nullptr, nullptr},
    {cmd_temp_dir, "", "", "temp dir(要再起動)", "temp dir", nullptr, cf_always, nullptr, nullptr},
    {cmd_line_eraser, "", "", "線消しゴムを使用する", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_brush_stamp, "", "", "ブラシをスタンプ風に利用する", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_koma_guide_clear, "", "", "コマ割りガイド 削除", nullptr, nullptr, cf_pic, nullptr, nullptr},
    {cmd_brush_file_save, "", "", "ブラシ設定 保存...", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_brush_file_load, "", "", "ブラシ設定 読み込み...", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_brush_text_paste, "", "", "ブラシ設定を貼り付け", nullptr, nullptr, 0, nullptr, nullptr},
    {cmd_brush_text_copy, "", "", "ブラシ設定をコピー", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_brush_pressure_jitter, "", "", "ブラシ 筆圧 ジッター", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_brush_pressure_lattice, "", "", "ブラシ 筆圧 格子", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_brush_pressure_supplement, "", "", "ブラシ 筆圧 補充", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_brush_pressure_spacing, "", "", "ブラシ 筆圧 間隔", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_brush_layer_opacity_jitter, "", "", "ブラシ レイヤー透明度 ジッター", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_auto_save_off, "", "", "なし", "none", nullptr, cf_always, nullptr, nullptr},
    {cmd_auto_save_5, "", "", "5分", "5min", nullptr, cf_always, nullptr, nullptr},
    {cmd_auto_save_10, "", "", "10分", "10min", nullptr, cf_always, nullptr, nullptr},
    {cmd_auto_save_15, "", "", "15分", "15min", nullptr, cf_always, nullptr, nullptr},
    {cmd_auto_save_20, "", "", "20分", "20min", nullptr, cf_always, nullptr, nullptr},
    {cmd_simd_off, "", "", "SIMDを使用しない", nullptr, nullptr, cf_always, nullptr, nullptr},
    {cmd_simd_sse2, "", "", "SSE2を使用する", nullptr, nullptr, 0, nullptr, nullptr},
    {cmd_replay_record, "", "", nullptr, nullptr, nullptr, 0, nullptr, nullptr},
};
// clang-format on

const int command_row_count = sizeof command_rows / sizeof command_rows[0];

// Walks the table from the top and returns the first row whose id matches. If an id were entered
// twice, the later row would never be reached from here, so ids have to stay unique for each row
// to count. The result points into the constant table, stays valid for the whole run and must not
// be freed. The cost grows with the number of rows, and each flag or enabled query pays it again.
const command_row* find_command_row(int id) {
  // Iterating by reference matters: the address of row is returned, and with a by-value loop
  // variable it would point at a local copy that is gone after the return.
  for (const command_row& row : command_rows)
    if (row.id == id) return &row;
  // Not an error. An id without a row still gets default flags from block_command_flags, and
  // enabled_by_row reports it as undecided.
  return nullptr;
}

// Default flags for ids that have no row, derived from the number alone. The low byte is checked
// first, then the high byte picks the block. For 0x8507 the low byte is 0x07, the block is 0x85,
// and the result is cf_recorded with cf_pen_stroke_ok. For 0x85FF the first test already answers,
// with cf_recorded alone. That test has to stay ahead of the switch: 0x90FF would otherwise get 0
// and 0x8BFF would lose cf_recorded.
unsigned block_command_flags(int id) {
  // 0xXXFF belongs to no block; it goes to the option handler.
  if ((id & 0xFF) == 0xFF) return cf_recorded;
  // The shift does not mask higher bits, so an id above 0xFFFF does not alias onto a block. For
  // instance 0x18501 gives 0x185, which matches no case and takes the default.
  switch (id >> 8) {
    // These blocks are both recorded and allowed during a pen stroke. None of the conditions that
    // row_enabled tests, such as cf_idle or cf_pic, is ever part of a block default; a command
    // that needs one has to have its own row.
    case 0x82:  // file
    case 0x85:  // layer
    case 0x8E:  // help
      return cf_recorded | cf_pen_stroke_ok;
    // View and window ids without a row get no cf_recorded, which sets them apart from the file,
    // layer and help blocks above.
    case 0x8B:  // view
    case 0x8D:  // windows
      return cf_pen_stroke_ok;
    // Zero is a real answer here, not a marker for an unknown id: such a command is neither
    // recorded nor allowed during a pen stroke. Unknown blocks take the default below, which does
    // set cf_recorded.
    case 0x90:  // options
      return 0;
    // Catches the blocks not listed above as well as ids outside the usual range. They are
    // recorded but lack cf_pen_stroke_ok, so a new block has to be added to the switch if its
    // commands should be allowed during a stroke.
    default:
      return cf_recorded;
  }
}

// Gives flags for any id, with or without a row, so callers need no null handling. Row and block
// flags are never merged.
unsigned command_flags(int id) {
  const command_row* row = find_command_row(id);
  // The choice depends on whether a row exists, not on whether its flags are nonzero.
  // cmd_simd_sse2 has a row with 0 and so yields 0, whatever its block would give. In the same way
  // cmd_view_mirror_vertical yields exactly cf_shortcut. A new row must therefore repeat each
  // block default it wants to keep.
  return row ? row->flags : block_command_flags(id);
}

// Combines the conditions with a logical and: the first one that fails ends the check with false.
// cf_recorded, cf_pen_stroke_ok, cf_shortcut and cf_always are not looked at, so a row with just
// those and no rule, such as cmd_colour_swap, comes out enabled. For cmd_edit_undo the path is:
// left button state, then document, then can_undo.
bool row_enabled(const command_row& row) {
  const unsigned f = row.flags;
  // Blocks the command while the active view reports the left button down. cmd_edit_fill carries
  // cf_idle and is refused in that state, whereas cmd_layer_flip_horizontal does not and goes on
  // to its layer check.
  if ((f & cf_idle) && app().is_active_view_left_down()) return false;
  // Each of these three flags needs a document, so any one of them triggers the null test. A row
  // with cf_selection or cf_visible_layer need not list cf_pic as well; cmd_edit_cut, for example,
  // leaves it out.
  if (f & (cf_pic | cf_selection | cf_visible_layer)) {
    Pic* pic = current_pic();
    // Protects the has_selection access below and also the rule functions that dereference the
    // document without a test of their own. Moving the rule call above this point would break
    // them.
    if (!pic) return false;
    // Selection and visibility are separate conditions that add up. cmd_edit_erase carries both
    // flags and needs both to hold, cmd_edit_copy just needs the selection, and cmd_edit_fill just
    // the visible layer.
    if ((f & cf_selection) && !pic->has_selection) return false;
    if ((f & cf_visible_layer) && !is_current_layer_visible(pic)) return false;
  }
  // Rows with these flags do not need cf_pic, because current_layer already returns null when
  // there is no document. cmd_layer_duplicate_folder relies on this.
  if (f & (cf_folder_layer | cf_raster_layer)) {
    Layer* layer = current_layer();
    // Covers both a missing document and a missing current layer, and has to come before the two
    // member accesses that follow.
    if (!layer) return false;
    // The two layer flags exclude each other: this line demands a folder and the next one rejects
    // it, so a row with both could never be enabled.
    if ((f & cf_folder_layer) && !layer->IsFolder()) return false;
    // Raster is defined by exclusion: a layer counts when it has neither vector nor pen_stroke set
    // and is not a folder. A further kind of layer would pass as raster until it is added to this
    // list. The two flip commands depend on this test.
    if ((f & cf_raster_layer) && (layer->vector || layer->pen_stroke || layer->IsFolder())) return false;
  }
  // Checks the view independently of the document. The save rows carry cf_view without cf_pic, so
  // for them the view is the condition that counts, while the nudge rows carry both and need both.
  if ((f & cf_view) && !app().current_pic_view()) return false;
  // A null rule adds no condition, and the flags alone have then decided. Where a rule exists it
  // runs last, after the checks above have passed, and can only narrow the result: it cannot
  // enable a command that a flag has refused.
  return !row.enabled || row.enabled();
}

// Returns two separate answers. The return value says whether the table decides about this command
// at all; the decision itself goes into enabled. A return of true with enabled set to false means
// the command is known and currently disabled, so callers must not take the return value for the
// enabled state.
bool enabled_by_row(int id, bool& enabled) {
  const command_row* row = find_command_row(id);
  // The null test has to come first because has_enabled_rule takes the row by reference. On this
  // path enabled is left as the caller passed it, so it carries no result and the caller has to
  // decide by other means.
  if (!row || !has_enabled_rule(*row)) return false;
  // Evaluated against the state at this moment. Document, selection, layer or clipboard may change
  // afterwards, so the value should be fetched anew for each use instead of being stored.
  enabled = row_enabled(*row);
  return true;
}

}  // namespace paint
