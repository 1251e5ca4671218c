/*
 * Builds the brush settings panel and keeps it in step with the current brush in both directions.
 * A control's handler looks up the current brush when it fires and writes through the brush
 * manager or the brush's own setters. In the other direction the listener passes a parameter id to
 * UpdateFromBrush, which refreshes the controls concerned. The base constructor makes most
 * controls; the derived one adds the rest, connects them and loads the fold states. Arrange stacks
 * them with the members y_, w_, group_open_ and no_move_, which the Place methods share, so its
 * call order is the order on screen.
 */
#include "panels/brush_ctrl1.h"

#include <string>

#include "app/app.h"
#include "brush/settings/brush.h"
#include "brush/settings/brush_params.h"
#include "brush/tips/brush_bitmap_source.h"
#include "brush/tips/texture_bitmap.h"
#include "brush/types/type_registry.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "panels/tool_form.h"
#include "platform/gui/stdctrls.h"
#include "platform/language.h"
#include "widgets/brush_param_ctrls.h"
#include "widgets/check_box.h"
#include "widgets/menu_list.h"
#include "widgets/param_controls.h"
#include "widgets/scroll_box.h"
#include "widgets/slider.h"

namespace {

// The stacking code reads heights back from the controls, so these values set the row pitch: a
// slider row takes 20 + 2 = 22 pixels and a labelled list 18 + 4 = 22.
constexpr int kSliderHeight = 20;
constexpr int kListHeight = 18;
constexpr int kLabelWidth = 44;
constexpr int kListLeft = 50;
constexpr int kBoxHeight = 16;

// The parent is given twice, as the constructor's argument and through SetParent, because owner
// and window parent are separate links in this kind of control library. T therefore needs a
// constructor that takes the parent.
template <class T>
T* child(TWinControl* parent, int left, int top, int width, int height) {
  auto* c = new T(parent);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// Automatic sizing is turned off because the caption arrives later: the label has to end at 4 + 44
// = 48, just before the lists that start at 50.
TLabel* label(TWinControl* parent, int top) {
  auto* l = child<TLabel>(parent, 4, top, kLabelWidth, 14);
  l->SetAutoSize(false);
  return l;
}

// The value of a parameter of the brush; the fallback for an id without a numeric entry.
double param(const paint::c_brush* brush, int id, double fallback = 0) {
  paint::c_brush_mgr* mgr = paint::get_brush_mgr();
  if (!mgr || !brush) return fallback;
  try {
    return mgr->get_param(brush, id);
  } catch (...) {
    // An exception from get_param ends here, so a caller can ask for any id and choose through the
    // fallback what the control shows.
    return fallback;
  }
}

// The text is assigned in addition to the selection, so list->text holds the given text even when
// no item matches it, as with a tip from another folder. Handlers that read list->text depend on
// this.
void show_text(TMenuList* list, const AnsiString& text) {
  list->SelectText(text);
  list->text = text;
  list->Invalidate();
}

// Without an application object the message is dropped, so the panel can be filled before or
// without one.
void broadcast(const char* name) {
  if (paint::c_paint_app* app = paint::get_app()) app->Broadcast(name, nullptr, 0);
}

// These numbers become part of the configuration keys built by fold_key. Changing one loses the
// stored state of that group, and two equal ones would make two groups share a state.
constexpr int kFoldTexture = 30102;
constexpr int kFoldMix = 30103;
constexpr int kFoldPressure = 30104;
constexpr int kFoldRotation = 30105;
constexpr int kFoldLattice = 30106;

}  // namespace

// --- the builder -------------------------------------------------------------------------------

TBrushCtrl1ObjectBase::TBrushCtrl1ObjectBase() {
  // The panel has no owner, so the destructor has to free it.
  main_panel = new TPanel(nullptr);
  main_panel->SetBounds(0, 0, 259, 814);
  TPanel* p = main_panel;
  int y = 2;
  // Returns the top for a control of height h and moves y past it with a gap of 2. The first
  // slider gets 2 and leaves y at 24, so the second gets 24 and leaves 46.
  auto next = [&y](int h) {
    const int top = y;
    y += h + 2;
    return top;
  };
  size_slider = child<TQVSlider2>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  opacity_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  spacing_slider = child<TQVSlider2>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  blend_list = child<TMenuList>(p, kListLeft, next(kListHeight), 205, kListHeight);
  prs_list = child<TMenuList>(p, kListLeft, next(kListHeight), 205, kListHeight);
  texture_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  // This list starts further right than the others to leave room for its folder list, which covers
  // 2 to 51. It still ends at 54 + 201 = 255, like the lists at 50 + 205 and 46 + 209.
  tip_list = child<TMenuList>(p, 54, next(kListHeight), 201, kListHeight);
  texture_list = child<TMenuList>(p, 46, next(kListHeight), 209, kListHeight);
  mix_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  supplement_slider = child<TQVSlider2>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  image_label = label(p, next(14));
  prs_label = label(p, next(14));
  mix_mode_list = child<TMenuList>(p, kListLeft, next(kListHeight), 205, kListHeight);
  supplement_s_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  correct_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  mix_blur_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  blend_label = label(p, next(14));
  texture_image_label = label(p, next(14));
  mix_label = label(p, next(14));
  texture_separator = child<TQVSeparator>(p, 0, next(12), 259, 12);
  mix_separator = child<TQVSeparator>(p, 0, next(12), 259, 12);
  prs_separator = child<TQVSeparator>(p, 0, next(12), 259, 12);
  mix_s_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  blur_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  texture_effect_label = label(p, next(14));
  texture_effect_list = child<TMenuList>(p, kListLeft, next(kListHeight), 205, kListHeight);
  type_label = label(p, next(14));
  type_list = child<TMenuList>(p, kListLeft, next(kListHeight), 205, kListHeight);
  jitter_slider = child<TQVSlider2>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  rot_mode_list = child<TMenuList>(p, kListLeft, next(kListHeight), 205, kListHeight);
  rot_label = label(p, next(14));
  rot_separator = child<TQVSeparator>(p, 0, next(12), 259, 12);
  rand_min_size_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  rand_rot_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  min_size_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  min_opacity_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  rot_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  // Shares a row with texture_list once arranged: it covers 2 to 43 and the image list begins at
  // 46.
  texture_folder_list = child<TMenuList>(p, 2, next(kListHeight), 41, kListHeight);
  rot_point_slider = child<TQVSlider>(p, 1, next(kSliderHeight), 258, kSliderHeight);
  tip_folder_list = child<TMenuList>(p, 2, next(kListHeight), 49, kListHeight);
  aa_box = child<TQVCheckBox>(p, 5, next(kBoxHeight), 120, kBoxHeight);
  curve_interp_box = child<TQVCheckBox>(p, 5, next(kBoxHeight), 120, kBoxHeight);
  spray_box = child<TQVCheckBox>(p, 5, next(kBoxHeight), 120, kBoxHeight);
  invert_box = child<TQVCheckBox>(p, 5, next(kBoxHeight), 120, kBoxHeight);
  circle_box = child<TQVCheckBox>(p, 5, next(kBoxHeight), 120, kBoxHeight);
  correct_box = child<TQVCheckBox>(p, 5, next(kBoxHeight), 120, kBoxHeight);
}

// Runs after the derived destructor, so the controls are still there while that one saves the fold
// states.
TBrushCtrl1ObjectBase::~TBrushCtrl1ObjectBase() {
  if (main_panel) main_panel->Free();
}

// --- the panel ---------------------------------------------------------------------------------

void TBrushCtrl1Object::c_brush_ctrl_ui::on_cur_brush_changed(paint::c_brush* new_brush, paint::c_brush*) {
  // With no new brush the panel keeps the values it last showed.
  if (new_brush) panel->UpdateFromBrush(new_brush, paint::bp_all_changed);
}

void TBrushCtrl1Object::c_brush_ctrl_ui::on_brush_changed(paint::c_brush* brush, int id) {
  // The id limits the refresh to the controls of one parameter; bp_all_changed refreshes them all.
  panel->UpdateFromBrush(brush, id);
}

// Sets up a slider for one numeric brush parameter and records the pair in sliders, which is how
// UpdateFromBrush finds it later. A slider set up without bind has to be refreshed by code of its
// own.
void TBrushCtrl1Object::bind(TQVSlider* slider, const char* en, const char* ja, int id, double lo, double hi,
                             double display, int steps) {
  slider->caption = tr(en, ja);
  slider->display_max = display;
  slider->steps = steps;
  slider->SetRange(lo, hi);
  // The initial value is set before the handler is attached, so this bind does not write it back
  // to the brush.
  slider->SetValue(param(paint::get_cur_brush(), id));
  // Only the id is captured. Manager and brush are looked up at each change, so the slider acts on
  // whichever brush is current then, and does nothing when there is none.
  slider->on_change = [id](TObject* sender) {
    paint::c_brush_mgr* mgr = paint::get_brush_mgr();
    paint::c_brush* brush = paint::get_cur_brush();
    if (mgr && brush) mgr->set_param(brush, id, static_cast<TQVSlider*>(sender)->value);
  };
  sliders.push_back(bound_slider{slider, id});
}

// The steps depend on their order. Lists are filled before a value is selected in them, the
// listener is added once all controls exist, and the fold states come after the resize handler
// because loading them arranges the panel. The panel has no parent yet, so that first arrangement
// only places the controls and records stacked_height.
TBrushCtrl1Object::TBrushCtrl1Object(const AnsiString& panel_key) : key(panel_key) {
  using namespace paint;
  TPanel* p = main_panel;
  c_brush* brush = get_cur_brush();

  // 1. The controls the builder does not make.
  ps_opacity_slider = new_brush_slider(bp_ps_opacity);
  ps_opacity_slider->SetParent(p);
  // These sliders all start at top 0, one over the other, until Arrange gives them their rows. One
  // that is made here but left out of Arrange would stay there.
  auto extra = [p]() { return child<TQVSlider>(p, 1, 0, 258, kSliderHeight); };
  mix_a1_slider = extra();
  mix_a2_slider = extra();
  erase_slider = extra();
  mix_layer_slider = extra();
  jitter_h_slider = extra();
  jitter_s_slider = extra();
  jitter_v_slider = extra();
  lattice_slider = extra();
  lattice_snap_slider = extra();
  lattice_separator = child<TQVSeparator>(p, 0, 0, 259, 12);
  border_size_slider = extra();
  border_slider = extra();

  // 2. The size.
  const double top = max_brush_size();
  size_slider->caption = tr("size", "サイズ");
  size_slider->display_max = top;
  size_slider->SetRange(1, top);
  if (brush) size_slider->SetValue(brush->size);
  // The size does not go through bind because a change also has to update the size circle. The
  // circle takes b->size after the call, so it shows the size the brush actually holds rather than
  // the one requested.
  size_slider->on_change = [](TObject* sender) {
    auto* s = static_cast<TQVSlider*>(sender);
    c_brush* b = get_cur_brush();
    if (!b) return;
    b->set_size(s->value, true);
    show_brush_size_circle(b->size, s->dragging);
  };

  // 3. The bound sliders.
  bind(opacity_slider, "opacity", "濃度", bp_opacity, 0, 256, 100, 0);
  bind(spacing_slider, "spacing", "間隔", bp_spacing, 2, 512, 200, 0);
  bind(texture_slider, "texture", "テクスチャ", bp_texture_strength, 0, 256, 100, 0);
  bind(mix_slider, "mix", "混色", bp_mix, 0, 256, 100, 0);
  bind(mix_s_slider, "mix S", "混色 S", bp_mix_s, 0, 256, 100, 0);
  bind(supplement_slider, "supplement", "補充", bp_supplement, 0, 256, 100, 0);
  bind(supplement_s_slider, "supplement S", "補充 S", bp_supplement_s, 0, 256, 100, 0);
  bind(blur_slider, "blur", "ぼかし", bp_blur_2, 0, 256, 100, 0);
  bind(jitter_slider, "jitter", "ジッター", bp_jitter, 0, 50, 50, 0);
  bind(min_size_slider, "min size", "最小サイズ", bp_min_size, 0, 100, 100, 0);
  bind(min_opacity_slider, "min opacity", "最小濃度", bp_min_opacity, 0, 100, 100, 0);
  bind(correct_slider, "correct", "補正", bp_correct, 1, 10, 10, 1);
  bind(rot_slider, "rot", "回転", bp_rot, 0, 360, 360, 0);
  bind(rot_point_slider, "rot point", "回転 ﾎﾟｲﾝﾄ", bp_rot_point, 0, 360, 360, 0);
  bind(mix_blur_slider, "混色 ぼかし", "混色 ぼかし", bp_blur, 0, 4, 4, 1);
  bind(rand_min_size_slider, "random min size", "ﾗﾝﾀﾞﾑ 最小ｻｲｽﾞ", bp_rand_min_size, 0, 100, 100, 0);
  bind(rand_rot_slider, "random rot", "ﾗﾝﾀﾞﾑ 回転", bp_rot_random, 0, 360, 360, 0);
  bind(mix_a1_slider, "mix a1", "混α1", bp_mix_a1, 0, 256, 100, 0);
  bind(mix_a2_slider, "mix a2", "混α2", bp_mix_a2, 0, 1024, 100, 0);
  bind(erase_slider, "erase", "消去", bp_erase, 0, 256, 100, 0);
  bind(mix_layer_slider, "mix layer", "混 ﾚｲﾔｰ", bp_mix_layer, 0, 256, 100, 0);
  bind(jitter_h_slider, "jitter h", "ｼﾞｯﾀｰ H", bp_jitter_h, 0, 180, 100, 0);
  bind(jitter_s_slider, "jitter s", "ｼﾞｯﾀｰ S", bp_jitter_s, 0, 180, 100, 0);
  bind(jitter_v_slider, "jitter v", "ｼﾞｯﾀｰ V", bp_jitter_v, 0, 180, 100, 0);
  bind(lattice_slider, "lattice", "格子", bp_lattice, 0, 200, 100, 0);
  bind(lattice_snap_slider, "lattice snap", "格子 吸着", bp_lattice_snap, 0, 1, 100, 0);
  bind(border_size_slider, "border size", "境界ｻｲｽﾞ", bp_border_width, 1, 100, 100, 0);
  bind(border_slider, "border", "境界", bp_border_opacity, 0, 256, 100, 0);

  // 4. The texture folder and image lists.
  texture_folder_list->AddItem("all", 0);
  if (c_brush_mgr* mgr = get_brush_mgr())
    for (int i = 0; i < mgr->texture_folders.count(); ++i) texture_folder_list->AddItem(mgr->texture_folders.get(i), 0);
  texture_folder_list->OnSelect = [this](TObject*) { fill_textures(true); };
  texture_folder_list->Hint = tr("texture folder", "テクスチャフォルダ");
  texture_folder_list->ShowHint = true;
  // The stored folder has to be shown before the list is filled: fill_textures filters by the text
  // of the folder list and also writes that text back to the application.
  if (c_paint_app* app = get_app()) show_text(texture_folder_list, app->texture_folder);
  fill_textures(true);
  if (brush) show_text(texture_list, brush->get_texture_name());
  texture_list->Hint = tr("texture image", "テクスチャ画像");
  texture_list->ShowHint = true;
  // The item's value is an index into the manager's textures, not a row of the list, since a
  // folder filter leaves gaps between the values.
  texture_list->OnSelect = [this](TObject*) {
    c_brush_mgr* mgr = get_brush_mgr();
    c_brush* b = get_cur_brush();
    const int v = texture_list->value;
    // The list was filled earlier: an index past the manager's list picks nothing.
    if (!mgr || !b || v < -1 || v >= mgr->textures.size()) return;
    // The value -1 belongs to the first item, which stands for no texture, and takes the texture
    // away from the brush.
    b->set_texture(v < 0 ? nullptr : mgr->textures[static_cast<size_t>(v)], true);
  };

  // 5. The tip folder and image lists.
  tip_folder_list->AddItem("all", 0);
  // The folder names are copied once, here. A folder that the manager gains later is not in the
  // list of this panel.
  if (c_brush_mgr* mgr = get_brush_mgr())
    for (int i = 0; i < mgr->tip_folders.count(); ++i) tip_folder_list->AddItem(mgr->tip_folders.get(i), 0);
  tip_folder_list->OnSelect = [this](TObject*) { fill_tips(true); };
  tip_folder_list->Hint = tr("brush image folder", "ブラシ画像フォルダ");
  tip_folder_list->ShowHint = true;
  if (c_paint_app* app = get_app()) show_text(tip_folder_list, app->bitmap_folder);
  fill_tips(true);
  // Unlike a texture, a tip is chosen by its name together with the folder shown, so both lists
  // have to hold the right texts when this runs.
  tip_list->OnSelect = [this](TObject*) {
    if (c_brush* b = get_cur_brush()) b->set_bitmap(tip_list->text, tip_folder_list->text, true);
  };
  if (brush) {
    show_text(tip_list, brush->get_bitmap_name());
    if (BrushBitmapSource* tip = brush->tip) {
      // The brush's own source again: the folder shown may hold another tip of the same name
      // (or none), and looking the name up there would change or drop the brush's tip.
      show_text(tip_list, tip->name);
      brush->set_bitmap(tip->name, tip->folder, true);
    } else if (get_brush_mgr() && get_brush_mgr()->find_tip_source(tip_list->text, tip_folder_list->text)) {
      // Reached when the brush has no tip source. The shown name is set only if the manager finds
      // it in the shown folder; otherwise the brush is left as it is.
      brush->set_bitmap(tip_list->text, tip_folder_list->text, true);
    }
  }

  // 6. Texture effect, type and blend lists.
  texture_effect_list->AddItem(tr("brush opacity", "ブラシ 濃度"), 0);
  texture_effect_list->AddItem(tr("layer opacity", "ﾚｲﾔｰ 透明度"), 1);
  texture_effect_list->AddItem(tr("foreground color・background color", "前景色・背景色"), 2);
  texture_effect_list->Hint = tr("texture effect", "テクスチャ効果");
  texture_effect_list->ShowHint = true;
  // The items' values 0 to 2 are what the parameter stores, so items may change places but must
  // keep their values.
  texture_effect_list->OnSelect = [this](TObject*) {
    c_brush_mgr* mgr = get_brush_mgr();
    c_brush* b = get_cur_brush();
    if (mgr && b) mgr->set_param(b, bp_texture_effect, texture_effect_list->value);
  };
  texture_effect_label->SetText(tr("T effect", "T 効果"));
  // The items carry type ids, so the length or order of the list, which the developer mode can
  // affect, does not change what is written to the brush.
  for (const brush_type_entry& t : listed_brush_types(g_dev_mode)) type_list->AddItem(tr(t.english, t.japanese), t.id);
  type_list->OnSelect = [this](TObject*) {
    c_brush_mgr* mgr = get_brush_mgr();
    c_brush* b = get_cur_brush();
    if (mgr && b) mgr->set_param(b, bp_type, type_list->value);
  };
  static const char* const blend_modes[][2] = {
      {"normal", "通常"},         {"multiply", "乗算"},       {"screen", "スクリーン"},
      {"border", "境界"},         {"add", "加算"},            {"linear burn", "焼き込み(リニア)"},
      {"hardlight", "ハードライト"}, {"linearlight", "リニアライト"}, {"pinlight", "ピンライト"},
      {"overlay", "オーバーレイ"},   {"darken", "比較(暗)"},     {"lighten", "比較(明)"},
      {"diff", "差の絶対値"},        {"beta", "beta"},
  };
  // Every blend item has the value 0, so a mode is identified by its text alone. The caption in
  // the current language is exactly what set_blend_mode receives, and a reworded caption must
  // still be one it knows.
  for (const auto& m : blend_modes) blend_list->AddItem(tr(m[0], m[1]), 0);
  if (g_dev_mode) blend_list->AddItem(tr("add α", "α加算"), 0);
  blend_list->AddItem("hsv", 0);
  blend_list->AddItem(tr("none", "なし"), 0);
  if (brush) show_text(blend_list, brush->blend_name);
  blend_list->OnSelect = [this](TObject*) {
    if (c_brush* b = get_cur_brush()) b->set_blend_mode(blend_list->text, true);
  };

  // 7. The pressure list, in the brush library's own names (the texts the brush takes back).
  prs_list->AddItem("なし", 0);
  prs_list->AddItem("ｻｲｽﾞ", 0);
  prs_list->AddItem("濃度", 0);
  prs_list->AddItem(AnsiString("ｻｲｽﾞ") + "+" + "濃度", 0);
  if (brush) show_text(prs_list, brush->get_prs_mode_text());
  // The text goes back to the brush unchanged, so it has to match what set_prs_mode_text
  // understands. This is why these items do not pass through tr.
  prs_list->OnSelect = [this](TObject*) {
    if (c_brush* b = get_cur_brush()) b->set_prs_mode_text(prs_list->text, true);
  };

  // 8. Mix mode and rotation mode.
  mix_mode_list->AddItem(tr("rough", "粗く"), 1);
  mix_mode_list->AddItem(tr("fine", "細かく"), 2);
  mix_mode_list->AddItem(tr("rough2", "粗く2"), 3);
  // The values are not consecutive: this fourth item writes 5. Selecting by row instead of by
  // value would store the wrong mode.
  mix_mode_list->AddItem(tr("fine2", "細かく2"), 5);
  if (brush) mix_mode_list->SelectValue(brush->mix_mode);
  mix_mode_list->OnSelect = [this](TObject*) {
    c_brush_mgr* mgr = get_brush_mgr();
    c_brush* b = get_cur_brush();
    if (mgr && b) mgr->set_param(b, bp_mix_mode, mix_mode_list->value);
  };
  rot_mode_list->AddItem(tr("none", "なし"), 0);
  rot_mode_list->AddItem(tr("traveling direction", "進行方向"), 1);
  rot_mode_list->AddItem(tr("traveling direction R", "進行方向 逆"), 2);
  rot_mode_list->AddItem(tr("constant", "一定"), 3);
  rot_mode_list->AddItem(tr("tilt", "傾き"), 4);
  rot_mode_list->OnSelect = [this](TObject*) {
    c_brush_mgr* mgr = get_brush_mgr();
    c_brush* b = get_cur_brush();
    if (mgr && b) mgr->set_param(b, bp_rot_mode, rot_mode_list->value);
  };

  // 9. The check boxes.
  auto param_box = [](TQVCheckBox* box, int id) {
    box->OnClick = [box, id](TObject*) {
      c_brush_mgr* mgr = get_brush_mgr();
      c_brush* b = get_cur_brush();
      if (mgr && b) mgr->set_param(b, id, box->checked ? 1 : 0);
    };
  };
  param_box(spray_box, bp_spray);
  param_box(invert_box, bp_texture_invert);
  param_box(circle_box, bp_brush_circle);
  param_box(correct_box, bp_stroke_correct);
  // Antialiasing and curve interpolation are written through the brush's own setters, unlike the
  // boxes above, which write 0 or 1 through the manager.
  aa_box->OnClick = [this](TObject*) {
    if (c_brush* b = get_cur_brush()) b->set_aa(aa_box->checked, true);
  };
  curve_interp_box->OnClick = [this](TObject*) {
    if (c_brush* b = get_cur_brush()) b->set_curve_interp(curve_interp_box->checked, true);
  };

  // 10. Listening, resizing, folding.
  if (c_brush_mgr* mgr = get_brush_mgr()) mgr->add_brush_ui(&listener);
  main_panel->BevelOuter = bvNone;
  main_panel->BevelInner = bvNone;
  // This second pass is what moves the controls after a fold: the click only counts the new
  // height, and the resize it causes lands here.
  main_panel->OnResize = [this](TObject*) { Arrange(false); };
  for (TQVSeparator* s : {texture_separator, mix_separator, prs_separator, rot_separator, lattice_separator})
    s->OnClick = [this](TObject*) {
      // The old height is kept to tell whether the pass below resized the panel. If it did,
      // OnResize has already placed the controls.
      const int before = main_panel->Height();
      Arrange(true);
      // No resize follows when the height stayed (a folded window): place the controls now.
      if (main_panel->Height() == before) Arrange(false);
    };

  // 11. Every value from the brush.
  UpdateFromBrush(brush, bp_all_changed);
  invert_box->SetEnabled(true);
  min_opacity_slider->SetEnabled(true);

  // 12. Fold states.
  LoadFoldStates(get_main_config());

  // 13. Captions.
  image_label->SetText(tr("image", "画像"));
  texture_image_label->SetText(tr("T image", "Ｔ 画像"));
  type_label->SetText(tr("type", "種類"));
  blend_label->SetText("描画");
  prs_label->SetText(tr("prs", "筆圧"));
  mix_label->SetText(tr("mix", "混色"));
  rot_label->SetText(tr("rot", "回転"));
  aa_box->SetCaption(tr("antialias", "ｱﾝﾁｴｲﾘｱｽ"));
  curve_interp_box->SetCaption(tr("interpolate bezier", "曲線補間"));
  // The English caption is longer and needs the wider box. Arrange reads the width back and does
  // not change it.
  curve_interp_box->SetWidth(g_language_english ? 100 : 73);
  spray_box->SetCaption(tr("spray", "スプレー"));
  invert_box->SetCaption(tr("invert texture", "テクスチャ反転"));
  circle_box->SetCaption(tr("brush circle", "ブラシ円"));
  correct_box->SetCaption(tr("quor correct", "Quor補正"));
}

// Everything here needs the controls, which the base destructor frees afterwards.
TBrushCtrl1Object::~TBrushCtrl1Object() {
  SaveFoldStates(get_main_config());
  // After this the manager no longer holds a pointer to the listener. Without it, the next brush
  // change would call into a destroyed object.
  if (paint::c_brush_mgr* mgr = paint::get_brush_mgr()) mgr->remove_brush_ui(&listener);
  // The panel outlives this part of the object for a moment. A resize while the base destructor
  // frees it would otherwise call Arrange on members that no longer exist.
  main_panel->OnResize = nullptr;
}

// Refills the image list for the folder shown. It also makes that folder the application's current
// one, and does so before the broadcast, so that a receiver reading it finds the new folder.
void TBrushCtrl1Object::fill_textures(bool broadcast_change) {
  if (paint::c_paint_app* app = paint::get_app()) app->texture_folder = texture_folder_list->text;
  if (broadcast_change) broadcast("texture_folder_changed");
  texture_list->Clear();
  texture_list->AddItem("なし", -1);
  paint::c_brush_mgr* mgr = paint::get_brush_mgr();
  if (!mgr) return;
  const AnsiString& folder = texture_folder_list->text;
  const bool all = folder == "all";
  // Each item keeps its index in the full list. With textures in folders A, B, A and A selected,
  // the items carry -1, 0 and 2.
  for (int i = 0; i < mgr->textures.size(); ++i) {
    paint::c_texture_bitmap* t = mgr->textures[static_cast<size_t>(i)];
    if (all || t->folder == folder) texture_list->AddItem(t->name, i);
  }
}

// Works like fill_textures for the tips, except that there is no item for none: without a manager
// or a matching tip the list stays empty.
void TBrushCtrl1Object::fill_tips(bool broadcast_change) {
  if (paint::c_paint_app* app = paint::get_app()) app->bitmap_folder = tip_folder_list->text;
  if (broadcast_change) broadcast("bitmap_folder_changed");
  tip_list->Clear();
  paint::c_brush_mgr* mgr = paint::get_brush_mgr();
  if (!mgr) return;
  const AnsiString& folder = tip_folder_list->text;
  const bool all = folder == "all";
  for (int i = 0; i < mgr->tip_sources.size(); ++i) {
    paint::BrushBitmapSource* s = mgr->tip_sources[static_cast<size_t>(i)];
    // The index is stored with the item, but the selection handler goes by the item's name and the
    // folder.
    if (all || s->folder == folder) tip_list->AddItem(s->name, i);
  }
}

// Copies values from the brush to the controls, either all of them or those of one parameter. The
// given brush is read, not the current one.
void TBrushCtrl1Object::UpdateFromBrush(paint::c_brush* brush, int id) {
  using namespace paint;
  if (!brush) return;
  const bool all = id == bp_all_changed;
  // The slider's present value is the fallback, so a parameter that cannot be read leaves its
  // slider where it was.
  for (const bound_slider& s : sliders)
    if (all || s.id == id) s.slider->SetValue(param(brush, s.id, s.slider->value));
  // Moves the folder list to the folder of the brush's texture, which also changes the
  // application's texture folder and sends the broadcast. It has to come before the texture name
  // is shown below, because filling clears the image list. A brush without a texture leaves the
  // folder alone.
  if (all && brush->texture) {
    show_text(texture_folder_list, brush->texture->folder);
    fill_textures(true);
  }
  auto is = [all, id](int which) { return all || id == which; };
  if (is(bp_type)) type_list->SelectValue(static_cast<int>(param(brush, bp_type, type_list->value)));
  if (is(bp_rot_mode)) rot_mode_list->SelectValue(static_cast<int>(param(brush, bp_rot_mode, rot_mode_list->value)));
  // The check boxes use the fallback 0, so a parameter that cannot be read clears the box, whereas
  // the lists above keep their selection.
  if (is(bp_brush_circle)) circle_box->SetChecked(param(brush, bp_brush_circle) != 0);
  if (is(bp_stroke_correct)) correct_box->SetChecked(param(brush, bp_stroke_correct) != 0);
  if (is(bp_spray)) spray_box->SetChecked(param(brush, bp_spray) != 0);
  if (is(bp_texture_invert)) invert_box->SetChecked(param(brush, bp_texture_invert) != 0);
  if (is(bp_size)) size_slider->SetValue(brush->size);
  if (is(bp_aa)) aa_box->SetChecked(brush->aa != 0);
  if (is(bp_curve_interp)) curve_interp_box->SetChecked(param(brush, bp_curve_interp) != 0);
  if (is(bp_prs_mode)) show_text(prs_list, brush->get_prs_mode_text());
  // Only the text is updated for a new tip. The folder list stays, so the name shown can belong to
  // a folder other than the one selected.
  if (is(bp_tip_changed)) show_text(tip_list, brush->get_bitmap_name());
  if (is(bp_texture_changed)) show_text(texture_list, brush->get_texture_name());
  if (is(bp_texture_effect))
    texture_effect_list->SelectValue(static_cast<int>(param(brush, bp_texture_effect, texture_effect_list->value)));
  if (is(bp_blend_mode)) show_text(blend_list, brush->blend_name);
  if (is(bp_mix_mode)) mix_mode_list->SelectValue(brush->mix_mode);
}

// --- stacking ----------------------------------------------------------------------------------

void TBrushCtrl1Object::place(TControl* c, int left, int top, int width, int height) {
  // In a counting pass the bounds stay as they are, while the callers still advance y_, so the
  // height comes out the same in both kinds of pass.
  if (!no_move_) c->SetBounds(left, top, width, height);
}

void TBrushCtrl1Object::set_shown(TControl* c, bool shown) {
  // Visibility is set only when it differs, which spares the controls needless changes, as Arrange
  // runs at every resize.
  if (c->Visible() != shown) c->SetVisible(shown);
}

// The pattern of the Place methods for group members: visibility follows group_open_, and a hidden
// control takes no height. The controls below a folded group therefore move up.
void TBrushCtrl1Object::PlaceRow(TControl* control) {
  set_shown(control, group_open_);
  if (!group_open_) return;
  place(control, 1, y_, w_ - 1, control->Height());
  y_ += control->Height() + 2;
}

void TBrushCtrl1Object::PlaceLabeledList(TMenuList* list, TLabel* label) {
  set_shown(list, group_open_);
  set_shown(label, group_open_);
  if (!group_open_) return;
  // The left edge set by the builder stays and the width fills the rest, less a margin of 4. In a
  // panel 259 wide, a list at 50 gets 259 - 50 - 4 = 205.
  place(list, list->Left(), y_, w_ - list->Left() - 4, list->Height());
  // The label is 14 high and the list 18, so an offset of 2 centres it on the row.
  place(label, label->Left(), y_ + 2, label->Width(), label->Height());
  y_ += list->Height() + 4;
}

void TBrushCtrl1Object::PlaceListPair(TMenuList* list, TMenuList* folder_list) {
  set_shown(list, group_open_);
  set_shown(folder_list, group_open_);
  if (!group_open_) return;
  // Only the image list stretches with the panel; the folder list keeps its width, so the two
  // never overlap through resizing alone.
  place(list, list->Left(), y_, w_ - list->Left() - 4, list->Height());
  place(folder_list, folder_list->Left(), y_, folder_list->Width(), folder_list->Height());
  y_ += list->Height() + 4;
}

void TBrushCtrl1Object::PlaceCheckBox(TQVCheckBox* box) {
  set_shown(box, group_open_);
  if (!group_open_) return;
  place(box, 5, y_, box->Width(), box->Height());
  // The pitch is fixed at the box height of 16 plus a gap of 2, so a taller box needs a change
  // here too.
  y_ += 18;
}

// A separator is shown even when its group is folded, since clicking it is the way to open the
// group again. It returns the state, which the caller has to put into group_open_ before placing
// the members.
bool TBrushCtrl1Object::PlaceSeparator(TQVSeparator* separator) {
  const int h = separator->open ? 12 : 10;
  set_shown(separator, true);
  if (!no_move_) separator->SetBounds(0, y_, w_, h);
  y_ += h;
  return separator->open;
}

// Walks through all groups from top to bottom, then has the parent take the resulting height. With
// no_move set it only shows, hides and counts, and leaves the moving to the resize that follows.
void TBrushCtrl1Object::Arrange(bool no_move) {
  // Moving or hiding controls can lead back here through the panel's resize handler. Such a nested
  // call would reset y_ in the middle of the walk, so it is turned away.
  if (arranging_) return;
  arranging_ = true;
  no_move_ = no_move;
  w_ = main_panel->ClientWidth();
  y_ = 2;
  auto gap = [this](bool open) {
    if (open) y_ += 2;
  };

  // 1. The head: type, blend mode, tip, size, opacity, ps opacity, spacing.
  group_open_ = true;
  PlaceLabeledList(type_list, type_label);
  PlaceLabeledList(blend_list, blend_label);
  // After the two lists y_ is 2 + 22 + 22 = 46. This extra pixel puts the tip row at 47 and the
  // size slider at 69.
  y_ += 1;
  set_shown(image_label, false);
  PlaceListPair(tip_list, tip_folder_list);
  PlaceRow(size_slider);
  PlaceRow(opacity_slider);
  PlaceRow(ps_opacity_slider);
  PlaceRow(spacing_slider);
  y_ += 2;

  // 2. Texture.
  group_open_ = true;
  // Open, this group takes 12 for the separator, 22 each for two list rows and the slider, 18 for
  // the box and a gap of 2, in all 98 pixels. Folded, it takes 10.
  bool open = PlaceSeparator(texture_separator);
  group_open_ = open;
  PlaceLabeledList(texture_effect_list, texture_effect_label);
  set_shown(texture_image_label, false);
  PlaceListPair(texture_list, texture_folder_list);
  PlaceRow(texture_slider);
  PlaceCheckBox(invert_box);
  gap(open);

  // 3. Mix.
  open = PlaceSeparator(mix_separator);
  group_open_ = open;
  gap(open);
  PlaceLabeledList(mix_mode_list, mix_label);
  gap(open);
  // Hidden whether the group is open or not, though it stays bound and keeps following its
  // parameter.
  set_shown(mix_blur_slider, false);
  for (TControl* c : {static_cast<TControl*>(mix_slider), static_cast<TControl*>(supplement_slider),
                      static_cast<TControl*>(mix_s_slider), static_cast<TControl*>(supplement_s_slider),
                      static_cast<TControl*>(blur_slider), static_cast<TControl*>(mix_a1_slider),
                      static_cast<TControl*>(mix_a2_slider), static_cast<TControl*>(erase_slider),
                      static_cast<TControl*>(mix_layer_slider), static_cast<TControl*>(jitter_h_slider),
                      static_cast<TControl*>(jitter_s_slider), static_cast<TControl*>(jitter_v_slider)})
    PlaceRow(c);
  gap(open);

  // 4. Rotation.
  open = PlaceSeparator(rot_separator);
  group_open_ = open;
  gap(open);
  PlaceLabeledList(rot_mode_list, rot_label);
  for (TControl* c : {static_cast<TControl*>(rot_slider), static_cast<TControl*>(rot_point_slider),
                      static_cast<TControl*>(rand_rot_slider), static_cast<TControl*>(rand_min_size_slider),
                      static_cast<TControl*>(jitter_slider)})
    PlaceRow(c);
  gap(open);

  // 5. Pressure.
  open = PlaceSeparator(prs_separator);
  group_open_ = open;
  gap(open);
  PlaceLabeledList(prs_list, prs_label);
  PlaceRow(min_size_slider);
  PlaceRow(min_opacity_slider);
  PlaceRow(correct_slider);
  PlaceCheckBox(correct_box);
  gap(open);
  // group_open_ still holds the state of the pressure group, so folding that group hides these
  // four boxes as well. They need a group state of their own if they are to stay visible.
  PlaceCheckBox(aa_box);
  PlaceCheckBox(curve_interp_box);
  PlaceCheckBox(spray_box);
  PlaceCheckBox(circle_box);

  // 6. Lattice and border.
  open = PlaceSeparator(lattice_separator);
  group_open_ = open;
  PlaceRow(lattice_slider);
  PlaceRow(lattice_snap_slider);
  PlaceRow(border_size_slider);
  PlaceRow(border_slider);

  // The width enters only the controls' widths and never y_, so the height depends on the fold
  // states and the controls' heights. A repeated pass at another width therefore arrives at the
  // same value.
  stacked_height = y_;

  // 7. The parent takes the height, unless it is a folded tool window. The resize that follows
  // arranges again, moving the controls. In a scroll pane, the window holding the pane takes the
  // height when it is a tool window of its own (a page keeps the size its window gives it), and
  // the pane scrolls the column where the window is lower.
  arranging_ = false;
  TWinControl* parent = main_panel->Parent();
  if (auto* pane = dynamic_cast<TQVScrollPane*>(parent)) {
    // The host is asked before the pane gets its content height, so the pane already has its new
    // size when it works with the column.
    if (auto* host = dynamic_cast<TToolForm*>(pane->Parent())) host->TakeClientHeight(stacked_height);
    pane->SetContentHeight(stacked_height);
    return;
  }
  auto* window = dynamic_cast<TToolForm*>(parent);
  // For a plain parent the comparison below ends the chain: the resize calls Arrange again, which
  // counts the same height and finds nothing to change. The panel has no parent during
  // construction, and then neither branch runs.
  if (window) window->TakeClientHeight(stacked_height);
  else if (parent && parent->ClientHeight() != stacked_height) parent->SetClientHeight(stacked_height);
}

// --- fold states -------------------------------------------------------------------------------

AnsiString TBrushCtrl1Object::fold_key(int fold_number) const {
  AnsiString k;
  if (!key.IsEmpty()) {
    k += key;
    k += ".";
  }
  k += "n";
  k += AnsiString(std::to_string(fold_number).c_str());
  return k;
}

void TBrushCtrl1Object::SaveFoldStates(paint::c_config_file* file) {
  if (!file) return;
  const std::pair<TQVSeparator*, int> folds[] = {{texture_separator, kFoldTexture},
                                                  {mix_separator, kFoldMix},
                                                  {prs_separator, kFoldPressure},
                                                  {rot_separator, kFoldRotation},
                                                  {lattice_separator, kFoldLattice}};
  for (const auto& f : folds) config_set_int(file, fold_key(f.second), f.first->open ? 1 : 0);
}

void TBrushCtrl1Object::LoadFoldStates(paint::c_config_file* file) {
  // The pairs have to match those in SaveFoldStates, or a group would open with the state of
  // another.
  const std::pair<TQVSeparator*, int> folds[] = {{texture_separator, kFoldTexture},
                                                  {mix_separator, kFoldMix},
                                                  {prs_separator, kFoldPressure},
                                                  {rot_separator, kFoldRotation},
                                                  {lattice_separator, kFoldLattice}};
  // The default of 1 opens a group that has no stored state yet.
  for (const auto& f : folds) f.first->open = config_read_int(file, fold_key(f.second), 1) != 0;
  Arrange(false);
}

void TBrushCtrl1Object::OnTextureFolderChanged(const AnsiString&) {}

// Makes the panel and attaches it. A scroll pane takes it as content, which it can scroll; any
// other parent is filled by it. The caller owns the result and has to keep it for as long as the
// panel is in use, because destroying it frees the controls.
std::unique_ptr<TBrushCtrl1Object> create_brush_ctrl1(TWinControl* parent, const AnsiString& key) {
  auto panel = std::make_unique<TBrushCtrl1Object>(key);
  if (auto* pane = dynamic_cast<TQVScrollPane*>(parent)) {
    pane->SetContent(panel->main_panel);
    // The pass made in the constructor had no parent to give the height to, so it is repeated now
    // that there is one. With a null parent the panel stays unattached and the caller has to do
    // both.
    panel->Arrange(false);
  } else if (parent) {
    panel->main_panel->SetParent(parent);
    panel->main_panel->SetAlign(alClient);
    panel->Arrange(false);
  }
  return panel;
}
