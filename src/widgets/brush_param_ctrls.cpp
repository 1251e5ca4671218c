/*
 * Connects sliders, a curve editor and the tip and texture pickers to the current brush, and makes
 * the control that suits a parameter id. Each control listens to the brush manager: a notice makes
 * it read its value again, while a user's change goes out through AfterChange, Changed or
 * Selected. The slider work sits in free functions, because the two slider classes have different
 * bases and share it that way. A picker pairs a folder list with a file list; the two point at
 * each other, and the folder list refills the file list. A control needs its param_id before a
 * refresh can show the right value.
 */
#include "widgets/brush_param_ctrls.h"

#include "app/app.h"
#include "brush/settings/brush.h"
#include "brush/settings/brush_params.h"
#include "brush/tips/brush_bitmap_source.h"
#include "brush/tips/texture_bitmap.h"
#include "foundation/spline.h"
#include "platform/language.h"
#include "widgets/param_controls.h"

namespace paint {

namespace {

// One slider's settings: lo and hi bound the stored value, while display becomes display_max and
// may differ from hi. Opacity, for example, runs from 0 to 256 with a display_max of 100.
struct slider_def {
  int id;
  const char* en;
  const char* ja;
  double lo, hi, display;
  int steps;
};

// The sliders of the parameter controls; the size (1) takes its range from the maximum brush size.
const slider_def slider_defs[] = {
    {2, "opacity", "濃度", 0, 256, 100, 0},
    {3, "spacing", "間隔", 2, 512, 200, 0},
    {4, "mix", "混色", 0, 256, 100, 0},
    {5, "supplement", "補充", 0, 256, 100, 0},
    {6, "texture", "テクスチャ", 0, 256, 100, 0},
    {13, "mix S", "混色 S", 0, 256, 100, 0},
    {14, "supplement S", "補充 S", 0, 256, 100, 0},
    {16, "correct", "補正", 1, 10, 10, 1},
    {18, "blur", "ぼかし", 0, 256, 100, 0},
    {24, "jitter", "ジッター", 0, 50, 50, 0},
    {26, "random min size", "ﾗﾝﾀﾞﾑ 最小ｻｲｽﾞ", 0, 100, 100, 0},
    {27, "random rot", "ﾗﾝﾀﾞﾑ 回転", 0, 360, 360, 0},
    {28, "min size", "最小サイズ", 0, 100, 100, 0},
    {29, "min opacity", "最小濃度", 0, 100, 100, 0},
    {31, "rot", "回転", 0, 360, 360, 0},
    {32, "rot point", "回転 ﾎﾟｲﾝﾄ", 0, 360, 360, 0},
    {35, "lattice", "格子", 0, 200, 100, 0},
    {36, "lattice snap", "格子 吸着", 0, 1, 100, 0},
    {37, "border size", "境界ｻｲｽﾞ", 1, 100, 100, 0},
    {38, "border", "境界", 0, 256, 100, 0},
    {45, "correct strength", "Quor補正 強度", 0, 8, 8, 0},
    {48, "ps opacity", "ps 不透明度", 0, 256, 100, 0},
    {49, "mix a1", "混α1", 0, 256, 100, 0},
    {50, "mix a2", "混α2", 0, 1024, 100, 0},
    {51, "erase", "消去", 0, 256, 100, 0},
    {52, "mix layer", "混色 ﾚｲﾔｰ", 0, 256, 100, 0},
    {53, "jitter H", "ｼﾞｯﾀｰ H", 0, 180, 100, 0},
    {54, "jitter S", "ｼﾞｯﾀｰ S", 0, 255, 100, 0},
    {55, "jitter V", "ｼﾞｯﾀｰ V", 0, 255, 100, 0},
};

// Returns nullptr for an id without a row, which includes the size, since brush_slider_setup
// handles that one itself.
const slider_def* find_slider_def(int id) {
  for (const slider_def& d : slider_defs)
    if (d.id == id) return &d;
  return nullptr;
}

bool is_one_of(int id, std::initializer_list<int> ids) {
  for (int i : ids)
    if (i == id) return true;
  return false;
}

// Without a manager nothing is registered, and the control simply never hears a notice.
void listen(c_brush_ui* listener) {
  if (c_brush_mgr* mgr = get_brush_mgr()) mgr->add_brush_ui(listener);
}

void stop_listening(c_brush_ui* listener) {
  if (c_brush_mgr* mgr = get_brush_mgr()) mgr->remove_brush_ui(listener);
}

bool concerns(int id, int own) { return id == bp_all_changed || id == own; }

// The two slider classes each have their own param_id and no common base that holds it, hence the
// casts. A slider of another type gets its range and caption but no id.
void set_param_id(TQVSlider* slider, int id) {
  if (auto* s = dynamic_cast<TBrushSlider*>(slider)) s->param_id = static_cast<short>(id);
  else if (auto* s2 = dynamic_cast<TBrushSlider2*>(slider)) s2->param_id = static_cast<short>(id);
}

// The manager's value of a parameter of the current brush; false without one, or for an id that
// has no numeric entry.
bool read_current(int id, double* out) {
  c_brush_mgr* mgr = get_brush_mgr();
  c_brush* brush = get_cur_brush();
  // On false, *out is untouched, so callers keep what they show.
  if (!mgr || !brush) return false;
  try {
    *out = mgr->get_param(brush, id);
  } catch (...) {
    return false;
  }
  return true;
}

void broadcast(const char* name) {
  if (c_paint_app* app = get_app()) app->Broadcast(name, nullptr, 0);
}

// The identity curve, stored as the empty text.
bool is_identity(const c_spline* s) {
  // A missing curve counts as the identity too.
  if (!s) return true;
  const auto& pts = s->points();
  // Only exactly two points at (0, 0) and (1, 1) match. A curve with a third point on the same
  // diagonal is stored as text.
  return pts.size() == 2 && pts[0]->x == 0 && pts[0]->y == 0 && pts[1]->x == 1 && pts[1]->y == 1;
}

void place_pair(sgui::TWinControl2* self, TControl* dir, TControl* file, int width) {
  // The folder list gets about 40 percent. For a width of 200, a = 196 * 4 / 10 = 78: the folder
  // list covers 2 to 76 and the file list 80 to 196, leaving a gap of 4 between them and at the
  // right.
  const int a = (width - 4) * 4 / 10;
  dir->SetBounds(2, 1, a - 4, 18);
  file->SetBounds(a + 2, 1, width - a - 6, 18);
  self->SetBounds(self->Left(), self->Top(), width, 20);
}

}  // namespace

// --- the slider functions ----------------------------------------------------------------------

void brush_slider_setup(TQVSlider* slider, int id) {
  if (!slider) return;
  if (id == bp_size) {
    // The maximum is read when the slider is set up, so a later change of it reaches this slider
    // only through another setup.
    const double top = max_brush_size();
    slider->caption = tr("size", "サイズ");
    slider->display_max = top;
    slider->SetRange(1, top);
    set_param_id(slider, id);
    // Without a current brush the slider has its range and id but keeps the value it had.
    if (c_brush* brush = get_cur_brush()) slider->SetValue(brush->size);
    return;
  }
  const slider_def* d = find_slider_def(id);
  // An id without a row leaves the slider entirely as it was, param_id included.
  if (!d) return;
  // Set before the bind, which already puts the brush's value into the slider.
  slider->display_max = d->display;
  slider->steps = d->steps;
  brush_slider_bind(slider, tr(d->en, d->ja), d->lo, d->hi, id);
}

void brush_slider_bind(TQVSlider* slider, const AnsiString& caption, double lo, double hi, int id) {
  if (!slider) return;
  slider->caption = caption;
  slider->SetRange(lo, hi);
  set_param_id(slider, id);
  // Comes last: the range must be in place before the value is set.
  brush_slider_refresh(slider, id);
}

void brush_slider_apply(int id, double value, bool dragging) {
  c_brush* brush = get_cur_brush();
  if (!brush) return;
  if (id == bp_size) {
    // The size goes through the brush itself and needs no manager; the other parameters do.
    brush->set_size(value, true);
    // Shows brush->size rather than the value passed in, so the circle matches what the brush
    // holds after set_size.
    show_brush_size_circle(brush->size, dragging);
  } else if (c_brush_mgr* mgr = get_brush_mgr()) {
    mgr->set_param(brush, id, value);
  }
}

void brush_slider_refresh(TQVSlider* slider, int id) {
  double v = 0;
  // A failed read leaves the slider where it is instead of dropping it to 0.
  if (slider && read_current(id, &v)) slider->SetValue(v);
}

void brush_ctrl_refresh_enabled(TControl* control, int id) {
  if (!control) return;
  const bool on = brush_param_enabled(get_cur_brush(), id);
  // Called on every notice, so it returns early when nothing changes and repaints only on a real
  // switch.
  if (control->Enabled() == on) return;
  control->SetEnabled(on);
  control->Invalidate();
}

void brush_curve_refresh(TBrushSplineCtrl* ctrl) {
  c_brush_mgr* mgr = get_brush_mgr();
  c_brush* brush = get_cur_brush();
  if (!ctrl || !mgr || !brush) return;
  const AnsiString text = mgr->get_text_param(brush, ctrl->param_id);
  // An unchanged text is not parsed again. This also covers the editor's own edits, because
  // Changed records the text before writing it to the brush.
  if (text == ctrl->last_text) return;
  try {
    ctrl->SetCurveText(text);
  } catch (...) {
    // A damaged curve text: the editor keeps the curve it shows.
    return;
  }
  // Recorded only after the text was accepted, so a damaged one is tried again at the next refresh
  // rather than taken as shown.
  ctrl->last_text = text;
}

// --- TBrushSlider, TBrushSlider2 ---------------------------------------------------------------

void TBrushSlider::c_brush_ctrl_ui::on_cur_brush_changed(c_brush*, c_brush*) {
  brush_slider_refresh(control, control->param_id);
  brush_ctrl_refresh_enabled(control, control->param_id);
}

void TBrushSlider::c_brush_ctrl_ui::on_brush_changed(c_brush*, int id) {
  if (concerns(id, control->param_id)) brush_slider_refresh(control, control->param_id);
  // Other parameters decide whether this one applies.
  brush_ctrl_refresh_enabled(control, control->param_id);
}

// The listener is registered while param_id is not yet set; brush_slider_setup or
// brush_slider_bind fills it in afterwards.
TBrushSlider::TBrushSlider(TComponent* owner) : TQVSlider(owner) { listen(&listener); }

// Unregisters while the listener member still exists, since members are destroyed after this body.
TBrushSlider::~TBrushSlider() { stop_listening(&listener); }

// Passes on whether the drag is still going, which the size circle is told along with the size.
void TBrushSlider::AfterChange() { brush_slider_apply(param_id, value, dragging); }

void TBrushSlider2::c_brush_ctrl_ui::on_cur_brush_changed(c_brush*, c_brush*) {
  brush_slider_refresh(control, control->param_id);
}

void TBrushSlider2::c_brush_ctrl_ui::on_brush_changed(c_brush*, int id) {
  // This slider follows the value only; its notices do not touch the enabled state.
  if (concerns(id, control->param_id)) brush_slider_refresh(control, control->param_id);
}

TBrushSlider2::TBrushSlider2(TComponent* owner) : TQVSlider2(owner) { listen(&listener); }

TBrushSlider2::~TBrushSlider2() { stop_listening(&listener); }

void TBrushSlider2::AfterChange() { brush_slider_apply(param_id, value, dragging); }

// --- TBrushSplineCtrl --------------------------------------------------------------------------

void TBrushSplineCtrl::c_brush_ctrl_ui::on_cur_brush_changed(c_brush*, c_brush*) {
  brush_curve_refresh(control);
  brush_ctrl_refresh_enabled(control, control->param_id);
}

void TBrushSplineCtrl::c_brush_ctrl_ui::on_brush_changed(c_brush*, int id) {
  // The text is read again only for the editor's own parameter or a change of everything, but the
  // enabled state is checked each time.
  if (concerns(id, control->param_id)) brush_curve_refresh(control);
  brush_ctrl_refresh_enabled(control, control->param_id);
}

TBrushSplineCtrl::TBrushSplineCtrl(TComponent* owner) : TSplineCtrl(owner) { listen(&listener); }

TBrushSplineCtrl::~TBrushSplineCtrl() { stop_listening(&listener); }

void TBrushSplineCtrl::Changed() {
  // Without a selected curve nothing is written, though the base class is still told below.
  if (curve) {
    const c_spline* s = curve->spline.get();
    // Must be set before set_text_param: if the write brings a notice back, brush_curve_refresh
    // finds the same text and does not rebuild the curve being edited.
    last_text = is_identity(s) ? AnsiString() : spline_to_text(s);
    c_brush_mgr* mgr = get_brush_mgr();
    c_brush* brush = get_cur_brush();
    if (mgr && brush) mgr->set_text_param(brush, param_id, last_text);
  }
  // Called last, so whatever the base class sets off finds the brush already updated.
  TSplineCtrl::Changed();
}

// --- the texture-effect list -------------------------------------------------------------------

TBrushTextureEffectList::TBrushTextureEffectList(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = bp_texture_effect;
  AddItem(tr("brush opacity", "ブラシ 濃度"), 0);
  AddItem(tr("layer opacity", "ﾚｲﾔｰ 透明度"), 1);
  // The values 0 to 2 are what the inherited Selected writes to the brush.
  AddItem(tr("foreground color・background color", "前景色・背景色"), 2);
  Hint = tr("texture effect", "テクスチャ効果");
  ShowHint = true;
  // Off every item's value, so that the first refresh shows the brush's value, even 0.
  value = -1;
  brush_param_changed(get_cur_brush(), param_id);
  update_enabled();
}

// --- the tip picker ----------------------------------------------------------------------------

TBrushBitmapDir::TBrushBitmapDir(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = bp_tip_changed;
  // Picks here go by caption, so the items all carry 0. The folders are read once, at
  // construction.
  AddItem("all", 0);
  if (c_brush_mgr* mgr = get_brush_mgr())
    for (int i = 0; i < mgr->tip_folders.count(); ++i) AddItem(mgr->tip_folders.get(i), 0);
  Hint = tr("brush image folder", "ブラシ画像フォルダ");
  ShowHint = true;
}

void TBrushBitmapDir::brush_param_changed(c_brush* brush, int id) {
  // A brush without a tip gives no folder to follow, so the list keeps its own.
  if (!brush || !concerns(id, bp_tip_changed) || !brush->tip) return;
  // Saves refilling the file list when the folder is already shown. With "all" shown and a tip
  // from "soft", the texts differ, so the list moves to "soft" and the file list shrinks to that
  // folder.
  if (brush->tip->folder == text) return;
  SelectText(brush->tip->folder);
  // Set as well as selected, so the folder's name appears even if no item carries it.
  text = brush->tip->folder;
  Invalidate();
  // Following the brush refills the files but, unlike a pick, neither changes the application's
  // folder nor sends the notice.
  brush_bitmap_files_fill(file_list);
}

void TBrushBitmapDir::Selected() {
  // Stored before the notice goes out, so that receivers can read the new folder from the
  // application.
  if (c_paint_app* app = get_app()) app->bitmap_folder = text;
  broadcast("bitmap_folder_changed");
  brush_bitmap_files_fill(file_list);
}

void brush_bitmap_files_fill(TBrushBitmapFile* files) {
  if (!files) return;
  // Cleared before the next check, so without a manager or a linked folder list the result is an
  // empty list, not a stale one.
  files->Clear();
  c_brush_mgr* mgr = get_brush_mgr();
  if (!mgr || !files->dir_list) return;
  const AnsiString& folder = files->dir_list->text;
  // "all" is the literal caption of the first folder item, so a folder of that name could not be
  // shown alone.
  const bool all = folder == "all";
  for (int i = 0; i < mgr->tip_sources.size(); ++i) {
    BrushBitmapSource* s = mgr->tip_sources[static_cast<size_t>(i)];
    if (all || s->folder == folder) files->AddItem(s->name, i);
  }
}

TBrushBitmapFile::TBrushBitmapFile(TComponent* owner) : s_brush_menu_list(owner) { param_id = bp_tip_changed; }

void TBrushBitmapFile::brush_param_changed(c_brush* brush, int id) {
  if (!brush || !concerns(id, bp_tip_changed)) return;
  // Sets the text without looking for an item, so the name shows even when the tip is not among
  // the listed files.
  text = brush->get_bitmap_name();
  Invalidate();
}

void TBrushBitmapFile::Selected() {
  c_brush* brush = get_cur_brush();
  // The folder list's text goes along, "all" included, because tips in different folders can share
  // a name.
  if (brush && dir_list) brush->set_bitmap(text, dir_list->text, true);
}

TBrushBitmapSelect::TBrushBitmapSelect(TComponent* owner) : sgui::TWinControl2(owner) {
  dir_list = new TBrushBitmapDir(this);
  dir_list->SetParent(this);
  file_list = new TBrushBitmapFile(this);
  file_list->SetParent(this);
  // The lists must be linked before anything is filled: without file_list the fill has no target,
  // and without dir_list it stops after clearing.
  dir_list->file_list = file_list;
  file_list->dir_list = dir_list;
  c_brush* brush = get_cur_brush();
  // Without a tip to follow, the folder list shows the application's tip folder.
  if (c_paint_app* app = get_app(); app && !(brush && brush->tip)) {
    dir_list->SelectText(app->bitmap_folder);
    dir_list->text = app->bitmap_folder;
    brush_bitmap_files_fill(file_list);
  }
  // Runs in both cases; without a tip it returns at once and leaves the application's folder in
  // place.
  dir_list->brush_param_changed(brush, bp_tip_changed);
  file_list->brush_param_changed(brush, bp_tip_changed);
  SetLayoutWidth(200);
}

void TBrushBitmapSelect::SetLayoutWidth(int width) { place_pair(this, dir_list, file_list, width); }

// --- the texture picker ------------------------------------------------------------------------

namespace {

// A folder picked (or shown for the brush's texture): the application's texture folder, the
// notice, and the file list refilled.
void texture_folder_picked(TTextureBitmapDir* dir) {
  // Stored before the notice, so receivers that ask the application get the new folder.
  if (c_paint_app* app = get_app()) app->texture_folder = dir->text;
  broadcast("texture_folder_changed");
  TTextureBitmapFile* files = dir->file_list;
  // The folder is stored and announced even when no file list is linked.
  if (!files) return;
  files->Clear();
  // -1 keeps "none" apart from index 0, which is a real texture.
  files->AddItem(tr("none", "なし"), -1);
  c_brush_mgr* mgr = get_brush_mgr();
  if (!mgr) return;
  const bool all = dir->text == "all";
  for (int i = 0; i < mgr->textures.size(); ++i) {
    c_texture_bitmap* t = mgr->textures[static_cast<size_t>(i)];
    // The item carries the index in the manager's full list, not its place among the files shown.
    if (all || t->folder == dir->text) files->AddItem(t->name, i);
  }
}

}  // namespace

TTextureBitmapDir::TTextureBitmapDir(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = bp_texture_changed;
  AddItem("all", 0);
  if (c_brush_mgr* mgr = get_brush_mgr())
    for (int i = 0; i < mgr->texture_folders.count(); ++i) AddItem(mgr->texture_folders.get(i), 0);
  Hint = tr("texture folder", "テクスチャフォルダ");
  ShowHint = true;
}

void TTextureBitmapDir::brush_param_changed(c_brush* brush, int id) {
  // There is no check for an unchanged folder, so each notice that concerns the texture selects,
  // announces and refills again.
  if (!brush || !concerns(id, bp_texture_changed) || !brush->texture) return;
  SelectText(brush->texture->folder);
  text = brush->texture->folder;
  Invalidate();
  texture_folder_picked(this);
}

void TTextureBitmapDir::Selected() { texture_folder_picked(this); }

TTextureBitmapFile::TTextureBitmapFile(TComponent* owner) : s_brush_menu_list(owner) { param_id = bp_texture_changed; }

void TTextureBitmapFile::brush_param_changed(c_brush* brush, int id) {
  if (!brush || !concerns(id, bp_texture_changed)) return;
  // Unlike the folder list, this one has something to show for a brush without a texture.
  text = brush->texture ? brush->texture->name : AnsiString(tr("none", "なし"));
  Invalidate();
}

void TTextureBitmapFile::Selected() {
  c_brush_mgr* mgr = get_brush_mgr();
  c_brush* brush = get_cur_brush();
  if (!mgr || !brush) return;
  // The list was filled earlier: an index the manager's list no longer reaches picks nothing.
  if (value < -1 || value >= mgr->textures.size()) return;
  // -1 removes the texture by passing nullptr; 0 and above index the manager's list.
  brush->set_texture(value < 0 ? nullptr : mgr->textures[static_cast<size_t>(value)], true);
}

TTextureBitmapSelect::TTextureBitmapSelect(TComponent* owner) : sgui::TWinControl2(owner) {
  dir_list = new TTextureBitmapDir(this);
  dir_list->SetParent(this);
  file_list = new TTextureBitmapFile(this);
  file_list->SetParent(this);
  // Linked first, because the fill below reaches the file list through the folder list.
  dir_list->file_list = file_list;
  file_list->dir_list = dir_list;
  // Without a current brush the file list stays empty, even without its "none" entry, until a
  // folder is picked or a notice brings a texture.
  if (c_brush* brush = get_cur_brush()) {
    if (c_paint_app* app = get_app()) {
      dir_list->SelectText(app->texture_folder);
      dir_list->text = app->texture_folder;
    }
    // Fills by the application's folder, not the texture's own, so the texture named by the next
    // call may be missing from the list. It also sends the folder notice during construction.
    texture_folder_picked(dir_list);
    file_list->brush_param_changed(brush, bp_texture_changed);
  }
  SetLayoutWidth(200);
}

void TTextureBitmapSelect::SetLayoutWidth(int width) { place_pair(this, dir_list, file_list, width); }

// --- the factory -------------------------------------------------------------------------------

TBrushSlider* new_brush_slider(int id) {
  // The controls made here have neither owner nor parent, so the caller has to place them and see
  // to their release.
  auto* s = new TBrushSlider(nullptr);
  s->SetHeight(20);
  brush_slider_setup(s, id);
  // Setup does not touch the enabled state, so it is settled here rather than at the first notice.
  brush_ctrl_refresh_enabled(s, id);
  return s;
}

TBrushSlider2* new_brush_slider2(int id) {
  auto* s = new TBrushSlider2(nullptr);
  s->SetBounds(0, 0, 100, 20);
  brush_slider_setup(s, id);
  return s;
}

TControl* new_brush_check_box(int id) {
  auto* box = new s_brush_check_box(nullptr);
  box->SetBounds(0, 0, 100, 18);
  box->bind_param(id);
  return box;
}

TBrushSplineCtrl* new_brush_curve_ctrl(int id) {
  auto* c = new TBrushSplineCtrl(nullptr);
  c->SetBounds(0, 0, 100, 100);
  // Must come before the two refresh calls, as brush_curve_refresh takes the id from the control.
  c->param_id = static_cast<short>(id);
  c->title = brush_param_caption(id);
  brush_curve_refresh(c);
  brush_ctrl_refresh_enabled(c, id);
  return c;
}

// Chooses the control by id: 3 gets a TBrushSlider2 and 2 a TBrushSlider, though both take their
// range from the same table. A new slider needs a row in slider_defs and its id in one of these
// lists; with the row alone it would end up as a curve editor.
TControl* new_brush_param_ctrl(int id) {
  if (is_one_of(id, {1, 3, 5, 24})) return new_brush_slider2(id);
  if (is_one_of(id, {2, 4, 6, 13, 14, 16, 18, 26, 27, 28, 29, 31, 32, 35, 36, 37, 38, 45, 48, 49, 50, 51, 52, 53, 54, 55}))
    return new_brush_slider(id);
  if (is_one_of(id, {11, 12, 23, 30, 33, 34})) return new_brush_check_box(id);
  switch (id) {
    case bp_blend_mode: return new s_brush_blend_mode_list(nullptr);
    case bp_prs_mode: return new s_brush_prs_mode_list(nullptr);
    case bp_mix_mode: return new s_brush_mix_mode_list(nullptr);
    case bp_texture_effect: return new TBrushTextureEffectList(nullptr);
    case bp_type: return new s_brush_type_list(nullptr);
    case bp_rot_mode: return new s_brush_rot_mode_list(nullptr);
    // Every id not named above lands here, so an unknown id also gives a curve editor rather than
    // nullptr.
    default: return new_brush_curve_ctrl(id);
  }
}

}  // namespace paint
