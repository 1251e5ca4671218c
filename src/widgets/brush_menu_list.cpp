/*
 * Ties menu lists to parameters of the current brush. A notice from the brush manager reaches a
 * list's listener, which passes it to brush_param_changed to move the selection and then to
 * update_enabled. A pick runs the other way through Selected, into the manager's set_param or, for
 * the lists that go by caption, into the brush's own setters. The base constructor registers the
 * listener but cannot know the parameter, so each derived constructor sets param_id, adds its
 * items and only then makes the first update itself.
 */
#include "widgets/brush_menu_list.h"

#include "brush/settings/brush.h"
#include "brush/settings/brush_params.h"
#include "brush/types/type_registry.h"
#include "foundation/config_globals.h"
#include "platform/gui/control_helpers.h"
#include "platform/language.h"

namespace paint {

namespace {

// get_param throws for an id without a numeric entry; such a list keeps what it shows.
bool read_param(const c_brush* brush, int id, int* out) {
  c_brush_mgr* mgr = get_brush_mgr();
  // On false, *out is left as it was, so the caller must not use it. On success the number is cut
  // to an integer: 2.9 would give 2.
  if (!mgr || !brush) return false;
  try {
    *out = static_cast<int>(mgr->get_param(brush, id));
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace

// --- the base ----------------------------------------------------------------------------------

void s_brush_menu_list::c_brush_ctrl_ui::on_cur_brush_changed(c_brush* new_brush, c_brush* old_brush) {
  list->brush_changed(new_brush, old_brush);
  list->update_enabled();
}

void s_brush_menu_list::c_brush_ctrl_ui::on_brush_changed(c_brush* brush, int id) {
  // The id is filtered inside brush_param_changed, but the enabled state is worked out again on
  // every notice, since it can depend on parameters other than the list's own.
  list->brush_param_changed(brush, id);
  list->update_enabled();
}

s_brush_menu_list::s_brush_menu_list(TComponent* owner) : TMenuList(owner) {
  text_color = 0x1E1E1E;
  // From here on notices can arrive; param_id is still 0 until the derived constructor sets it.
  if (c_brush_mgr* mgr = get_brush_mgr()) mgr->add_brush_ui(&listener);
}

s_brush_menu_list::~s_brush_menu_list() {
  // The body runs before the listener member is destroyed, so the manager drops its pointer while
  // the object still exists.
  if (c_brush_mgr* mgr = get_brush_mgr()) mgr->remove_brush_ui(&listener);
}

// A switch to another brush counts as a change of every parameter, which lets it pass the id
// filter of the overrides.
void s_brush_menu_list::brush_changed(c_brush* new_brush, c_brush*) { brush_param_changed(new_brush, bp_all_changed); }

void s_brush_menu_list::brush_param_changed(c_brush* brush, int id) {
  if (id != param_id && id != bp_all_changed) return;
  int v = 0;
  if (read_param(brush, param_id, &v)) SelectValue(v);
}

void s_brush_menu_list::Selected() {
  c_brush_mgr* mgr = get_brush_mgr();
  c_brush* brush = get_cur_brush();
  if (!mgr || !brush) return;
  // Writes the value of the picked item, so an item's number is what the brush stores. Lists whose
  // items are all 0 must override this.
  mgr->set_param(brush, param_id, static_cast<double>(value));
}

void s_brush_menu_list::update_enabled() {
  // Asks about the current brush, not the one a notice named.
  set_control_enabled(this, brush_param_enabled(get_cur_brush(), param_id));
}

// --- blend mode --------------------------------------------------------------------------------

s_brush_blend_mode_list::s_brush_blend_mode_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = bp_blend_mode;
  Hint = "描画";
  ShowHint = true;
  static const char* const modes[][2] = {
      {"normal", "通常"},         {"multiply", "乗算"},       {"screen", "スクリーン"},
      {"border", "境界"},         {"add", "加算"},            {"linear burn", "焼き込み(リニア)"},
      {"hardlight", "ハードライト"}, {"linearlight", "リニアライト"}, {"pinlight", "ピンライト"},
      {"overlay", "オーバーレイ"},   {"darken", "比較(暗)"},     {"lighten", "比較(明)"},
      {"diff", "差の絶対値"},        {"beta", "beta"},
  };
  // The items all carry 0, because the caption itself is what Selected hands to the brush.
  // Changing a caption here changes what gets written.
  for (const auto& m : modes) AddItem(tr(m[0], m[1]), 0);
  // Read once, at construction: 14 modes plus "hsv" and "none" make 16 entries, and 17 in
  // developer mode. An open list does not follow a later switch.
  if (g_dev_mode) AddItem(tr("add α", "α加算"), 0);
  AddItem("hsv", 0);
  AddItem(tr("none", "なし"), 0);
  // Called from a constructor, this resolves to the class's own override, so the list starts on
  // the brush's blend name.
  brush_param_changed(get_cur_brush(), param_id);
}

void s_brush_blend_mode_list::brush_param_changed(c_brush* brush, int id) {
  if (id != param_id && id != bp_all_changed) return;
  // A null brush leaves the shown caption alone.
  if (brush) SelectText(brush->blend_name);
}

void s_brush_blend_mode_list::Selected() {
  if (c_brush* brush = get_cur_brush()) brush->set_blend_mode(text, true);
}

// --- type --------------------------------------------------------------------------------------

s_brush_type_list::s_brush_type_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = bp_type;
  Hint = "種類";
  ShowHint = true;
  for (const brush_type_entry& t : listed_brush_types(g_dev_mode)) AddItem(tr(t.english, t.japanese), t.id);
  brush_param_changed(get_cur_brush(), param_id);
}

// --- pressure mode -----------------------------------------------------------------------------

s_brush_prs_mode_list::s_brush_prs_mode_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = bp_prs_mode;
  AddItem("なし", 0);
  AddItem("ｻｲｽﾞ", 0);
  AddItem("濃度", 0);
  // Joins the size and density captions into the fourth choice. The texts go to and from the brush
  // as they stand, so they are not passed through tr.
  AddItem(AnsiString("ｻｲｽﾞ") + "+" + "濃度", 0);
  brush_param_changed(get_cur_brush(), param_id);
}

void s_brush_prs_mode_list::brush_param_changed(c_brush* brush, int id) {
  if (id != param_id && id != bp_all_changed) return;
  if (brush) SelectText(brush->get_prs_mode_text());
}

void s_brush_prs_mode_list::Selected() {
  if (c_brush* brush = get_cur_brush()) brush->set_prs_mode_text(text, true);
}

// --- mix mode ----------------------------------------------------------------------------------

s_brush_mix_mode_list::s_brush_mix_mode_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = bp_mix_mode;
  AddItem(tr("rough", "粗く"), 1);
  AddItem(tr("fine", "細かく"), 2);
  AddItem(tr("rough2", "粗く2"), 3);
  // The values are 1, 2, 3 and 5. No item carries 4, so a brush with 4 matches no entry.
  AddItem(tr("fine2", "細かく2"), 5);
  brush_param_changed(get_cur_brush(), param_id);
}

// --- rotation mode -----------------------------------------------------------------------------

s_brush_rot_mode_list::s_brush_rot_mode_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = bp_rot_mode;
  Font()->SetSize(8);
  AddItem(tr("none", "なし"), 0);
  AddItem(tr("traveling direction", "進行方向"), 1);
  AddItem(tr("traveling direction R", "進行方向 逆"), 2);
  AddItem(tr("constant", "一定"), 3);
  AddItem(tr("tilt", "傾き"), 4);
  // Starting off every item's value makes the first update take the brush's value, even 0.
  value = -1;
  brush_param_changed(get_cur_brush(), param_id);
}

void s_brush_rot_mode_list::brush_param_changed(c_brush* brush, int) {
  int v = 0;
  // Neither the id of the notice nor param_id is consulted, so an unrelated notice also brings the
  // list up to date.
  if (read_param(brush, bp_rot_mode, &v)) SelectValue(v);
}

}  // namespace paint
