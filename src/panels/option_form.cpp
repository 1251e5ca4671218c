// The preferences dialog.

#include "panels/option_form.h"

#include "app/app.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "app/app_lists.h"
#include "panels/dialog_build.h"
#include "panels/dialog_forms.h"
#include "panels/tool_form.h"
#include "widgets/check_box.h"
#include "widgets/param_controls.h"
#include "widgets/slider.h"

namespace paint {

namespace {

TQVCheckBox* box_at(TWinControl* parent, int left, int top, int width, const char* caption) {
  return place<TQVCheckBox>(parent, left, top, width, 20, caption);
}

// The fold windows in the order the dialog reads and writes them.
constexpr fold_window_kind fold_order[] = {
    fold_window_kind::layer,   fold_window_kind::color,   fold_window_kind::brush,   fold_window_kind::brush_set,
    fold_window_kind::navi,    fold_window_kind::tool_option, fold_window_kind::panel1, fold_window_kind::panel2,
    fold_window_kind::custom1, fold_window_kind::custom2, fold_window_kind::custom3, fold_window_kind::custom4};

// Relies on the custom kinds being the last ones in the enum; a kind added after them would be
// taken for a custom window.
bool is_custom(fold_window_kind kind) { return kind >= fold_window_kind::custom1; }

// The predefined tool window under the key, made first when asked to and it does not exist yet.
TToolForm* tool_window_by_key(const char* key, bool create) {
  return create ? open_tool_form(key) : find_tool_form(key);
}

}  // namespace

// Finds the window behind a kind, or null without an application object. The create flag only
// matters for the kinds looked up by key; the tool option window and the custom windows are
// returned if they exist and are never made here.
TToolForm* fold_window(fold_window_kind kind, bool create) {
  c_paint_app* app = get_app();
  if (!app) return nullptr;
  switch (kind) {
    case fold_window_kind::layer: return tool_window_by_key("layer_form", create);
    case fold_window_kind::color: return tool_window_by_key("color_form", create);
    case fold_window_kind::brush: return tool_window_by_key("brush_form", create);
    case fold_window_kind::brush_set: return tool_window_by_key("brush_set_form", create);
    case fold_window_kind::navi: return tool_window_by_key("navi_form", create);
    case fold_window_kind::tool_option: return app->tool_option_form;
    case fold_window_kind::panel1: return tool_window_by_key("パネル1", create);
    // These strings are lookup keys, not titles. This one differs from the caption of its box, so
    // the two must not be brought into line by changing the key.
    case fold_window_kind::panel2: return tool_window_by_key("s2", create);
    default: {
      // custom_index counts from 1: custom1 looks for 1 and custom3 for 3. This needs the four
      // custom kinds to follow one another in the enum.
      const int i = static_cast<int>(kind) - static_cast<int>(fold_window_kind::custom1) + 1;
      // The list may hold null entries, which are skipped. Without a match the result is null, and
      // callers must be ready for that.
      for (TToolForm* f : app->tool_forms)
        if (f && f->custom_index == i) return f;
      return nullptr;
    }
  }
}

// --- the builder -----------------------------------------------------------------------------------

TOptionFormObjectBase::TOptionFormObjectBase() {
  Form = make_dialog_form(623, 455, "環境設定");
  undo_slider = place<TQVSlider>(Form, 16, 16, 125, 30);
  recent_slider = place<TQVSlider>(Form, 16, 56, 125, 30);
  brush_size_slider = place<TQVSlider>(Form, 150, 16, 173, 30);
  brush_sets_slider = place<TQVSlider>(Form, 150, 56, 173, 30);
  ok_button = place_button(Form, 432, 384, "OK", mrOk);
  cancel_button = place_button(Form, 516, 384, "Cancel", mrCancel);
  tablet_box = box_at(Form, 16, 104, 300, "タブレットの座標を使用する");
  cache_box = box_at(Form, 16, 128, 300, "キャッシュを使用する");
  pack_layers_box = box_at(Form, 16, 152, 300, "メモリ圧縮(アクティブレイヤー以外)");
  pack_active_box = box_at(Form, 16, 176, 300, "メモリ圧縮(アクティブレイヤー)");
  pack_undo_box = box_at(Form, 16, 200, 300, "メモリ圧縮(undo)");
  fold_group = place<TGroupBox>(Form, 340, 8, 260, 150);
  fold_brush_box = box_at(fold_group, 12, 20, 110, "ブラシ");
  fold_brush_set_box = box_at(fold_group, 12, 44, 110, "ブラシセット");
  fold_color_box = box_at(fold_group, 12, 68, 110, "色");
  fold_layer_box = box_at(fold_group, 12, 92, 110, "レイヤー");
  fold_navi_box = box_at(fold_group, 12, 116, 110, "ナビゲータ");
  fold_tool_option_box = box_at(fold_group, 136, 20, 110, "ツールオプション");
  const char* const custom_captions[4] = {"カスタム1", "カスタム2", "カスタム3", "カスタム4"};
  // The tops come out at 44, 68, 92 and 116, level with the rows of the left column.
  for (int i = 0; i < 4; ++i) fold_custom_boxes[i] = box_at(fold_group, 136, 44 + 24 * i, 110, custom_captions[i]);
  canvas_in_main_box = box_at(Form, 340, 208, 270, "ｷｬﾝﾊﾞｽをﾒｲﾝｳｨﾝﾄﾞｳに格納(要再起動)");
  navi_rotation_box = box_at(Form, 340, 232, 270, "ナビゲータ　回転");
  navi_zoom_box = box_at(Form, 340, 256, 270, "ナビゲータ 拡大縮小");
}

TOptionFormObjectBase::~TOptionFormObjectBase() { FreeAndNil(Form); }

// --- the wrapper -----------------------------------------------------------------------------------

c_option_form::c_option_form() : c_gene_form("preference_dialog"), object(new TOptionFormObject) {
  // The form is built once here and kept until the destructor, unlike the dialogs that build one
  // for each run. Its controls therefore keep their state between two calls of execute.
  TOptionFormObject& o = *object;
  // The group grows from 150 to 180 to make room for one more row. The panel boxes go in at 116 +
  // 30 = 146 and, being 20 high, end at 166.
  o.fold_group->SetBounds(o.fold_group->Left(), o.fold_group->Top(), o.fold_group->Width(), o.fold_group->Height() + 30);
  panel1_box = box_at(o.fold_group, o.fold_navi_box->Left(), o.fold_navi_box->Top() + 30, 100, "パネル1");
  panel2_box = box_at(o.fold_group, o.fold_custom_boxes[3]->Left(), panel1_box->Top(), 100, "パネル2");
  // Moves the box from 208 to 280, one step of 24 below the navigator zoom box at 256.
  o.canvas_in_main_box->SetBounds(o.canvas_in_main_box->Left(), 280, o.canvas_in_main_box->Width(),
                                  o.canvas_in_main_box->Height());
}

// The two panel boxes were placed inside this object's form and are not deleted separately.
c_option_form::~c_option_form() { delete object; }

TQVCheckBox* c_option_form::fold_box(fold_window_kind kind) const {
  const TOptionFormObject& o = *object;
  switch (kind) {
    case fold_window_kind::layer: return o.fold_layer_box;
    case fold_window_kind::color: return o.fold_color_box;
    case fold_window_kind::brush: return o.fold_brush_box;
    case fold_window_kind::brush_set: return o.fold_brush_set_box;
    case fold_window_kind::navi: return o.fold_navi_box;
    case fold_window_kind::tool_option: return o.fold_tool_option_box;
    case fold_window_kind::panel1: return panel1_box;
    case fold_window_kind::panel2: return panel2_box;
    // The array counts from 0, so custom3 is entry 2, while the same kind has custom_index 3 in
    // fold_window.
    default: return o.fold_custom_boxes[static_cast<int>(kind) - static_cast<int>(fold_window_kind::custom1)];
  }
}

// Fills the controls from the current settings. execute does not call it and refreshes only the
// cache box and the brush set slider, yet on OK it stores nearly all the controls; they have to be
// filled before the dialog is shown, or old control states would be written over the settings.
void c_option_form::read_settings() {
  TOptionFormObject& o = *object;
  o.fold_group->SetText("折りたたみ");
  o.undo_slider->caption = "取り消し回数";
  o.undo_slider->SetIntRange(5, 100);
  o.undo_slider->SetValue(g_undo_limit);
  o.recent_slider->caption = "ファイルの履歴数";
  o.recent_slider->SetIntRange(0, 20);
  o.recent_slider->SetValue(recent_files_limit());
  o.brush_sets_slider->caption = "ブラシ数(要再起動)";
  o.brush_sets_slider->SetIntRange(10, 30);
  o.brush_sets_slider->SetValue(g_setting_30540);
  o.tablet_box->SetChecked(g_use_tablet);
  // This slider is tied to a parameter by number instead of being given a value, and execute has
  // no line that stores it.
  bind_slider_param(o.brush_size_slider, 30520);
  o.pack_active_box->SetChecked(g_pack_active_layer);
  o.pack_layers_box->SetChecked(g_pack_layers);
  o.pack_undo_box->SetChecked(g_pack_undo);
  o.canvas_in_main_box->SetChecked(g_doc_window_menu);
  o.navi_zoom_box->SetChecked(g_setting_30570);
  o.navi_rotation_box->SetChecked(g_setting_30571);
  for (fold_window_kind kind : fold_order) {
    // Predefined windows are made if they do not exist yet, so that there is a flag to read.
    // Custom windows are only looked up; where there is none, the box is left unticked.
    TToolForm* window = fold_window(kind, !is_custom(kind));
    fold_box(kind)->SetChecked(window && window->auto_fold);
  }
}

int c_option_form::execute() {
  if (dialog_answer.installed()) return dialog_answer(*this, "execute");
  TOptionFormObject& o = *object;
  o.cache_box->SetChecked(g_setting_30407);
  o.brush_sets_slider->SetValue(g_setting_30540);
  o.ok_button->Default = true;
  o.cancel_button->Cancel = true;
  const int result = show_modal(o.Form);
  // Any result but OK leaves before the first assignment, so the settings stored below stay as
  // they were.
  if (result != mrOk) return result;
  g_undo_limit = static_cast<int>(o.undo_slider->GetValue());
  g_use_tablet = o.tablet_box->GetChecked();
  g_setting_30407 = o.cache_box->GetChecked();
  const int recent = static_cast<int>(o.recent_slider->GetValue());
  // The history length goes into the main configuration under its key, not into a global like its
  // neighbours; read_settings gets it back through recent_files_limit.
  config_set_int(get_main_config(), "r010253", recent);
  g_pack_layers = o.pack_layers_box->GetChecked();
  g_pack_active_layer = o.pack_active_box->GetChecked();
  g_pack_undo = o.pack_undo_box->GetChecked();
  g_doc_window_menu = o.canvas_in_main_box->GetChecked();
  g_setting_30570 = o.navi_zoom_box->GetChecked();
  g_setting_30571 = o.navi_rotation_box->GetChecked();
  // Uses the same lookup as read_settings, so each box is written to the window it was read from.
  // A kind without a window is passed over, since the flag lives in the window itself.
  for (fold_window_kind kind : fold_order)
    if (TToolForm* window = fold_window(kind, !is_custom(kind))) window->auto_fold = fold_box(kind)->GetChecked() ? 1 : 0;
  // Stored at once, though the slider's caption tells the user that a restart is needed.
  g_setting_30540 = static_cast<int>(o.brush_sets_slider->GetValue());
  return result;
}

}  // namespace paint
