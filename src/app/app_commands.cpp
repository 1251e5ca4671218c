// The application's commands that need dialogs or the whole application: new canvas, quick new,
// duplicating a picture, preferences, the tone-curve filters, the selection amounts, and the tool
// windows' auto-fold.

#include <algorithm>
#include <memory>

#include "app/app.h"
#include "app/app_impl.h"
#include "app/idle_loop.h"
#include "app/quorvalin_form.h"
#include "app/ui_mgr.h"
#include "commands/preset_sizes.h"
#include "document/edits/copy_layer_from.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/paint/filter.h"
#include "document/pic.h"
#include "document/selection/alpha_channels.h"
#include "document/tiles/tile_mgr.h"
#include "foundation/app_services.h"
#include "foundation/config_globals.h"
#include "panels/dialog_forms.h"
#include "panels/tool_form.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
#include "platform/file_system.h"
#include "platform/input_state.h"
#include "platform/virtual_keys.h"
#include "view/doc_view.h"

namespace paint {

namespace {

bool point_in_rect(int x, int y, int left, int top, int width, int height) {
  return left <= x && x < left + width && top <= y && y < top + height;
}

// The filter a filter dialog previews: the application's active filter, advanced by the idle
// pass, for the life of the scope.
class c_set_active_filter {
 public:
  c_set_active_filter(c_paint_app* app, Filter* filter)
      : app_(app), preview_(idle_hooks().filter_preview, [filter](int& budget, bool& done) {
          preview_filter(filter, budget, done);
        }) {
    app_->active_filter = filter;
  }
  ~c_set_active_filter() { app_->active_filter = nullptr; }
  c_set_active_filter(const c_set_active_filter&) = delete;
  c_set_active_filter& operator=(const c_set_active_filter&) = delete;

 private:
  c_paint_app* app_;
  hook_scope<hook<void(int& budget, bool& done)>> preview_;
};

// Runs the curve dialog on a new filter of the current layer: OK commits the filter as one undo
// step, anything else (an error too) puts the layer back as it was.
template <typename F>
void run_filter_dialog(c_paint_app* app, int (c_tone_curve_form::*execute)(Filter*)) {
  Pic* pic = get_current_pic();
  Layer* layer = pic ? pic->GetCurrentLayer() : nullptr;
  if (!layer) return;
  F filter(layer);
  int result = 2;
  try {
    c_set_active_filter active(app, &filter);
    c_modal_topmost topmost;
    result = (app->tone_curve_form.get()->*execute)(&filter);
  } catch (...) {
    filter.Revert();
    throw;
  }
  if (result == 1)
    filter.Commit();
  else
    filter.Revert();
}

// The selection changed by the amount, positive growing it; at most 50 pixels either way.
void change_selection_by(Pic* pic, int amount) {
  if (amount > 0) pic->ExpandSelection(std::min(amount, 50));
  if (amount < 0) pic->ContractSelection(std::min(-amount, 50));
}

}  // namespace

void c_paint_app::new_canvas_dialog() {
  c_modal_topmost topmost;
  if (new_form->execute() != 1) return;
  new_picture(g_new_pic_width, g_new_pic_height, g_new_pic_resolution, new_form->name);
}

void c_paint_app::quick_new_canvas() {
  new_picture(g_preset_size.width, g_preset_size.height, g_preset_size.resolution, "");
}

Pic* c_app1::duplicate_picture(Pic* source, int width, int height) {
  if (!source) return nullptr;
  auto pic = std::make_unique<Pic>(get_tile_mgr(), width, height);
  for (int i = 0; i < source->GetLayerCount(); ++i)
    copy_layer_from(pic.get(), pic->layers->new_layer(i), source, source->GetLayer(i));
  pic->RebuildTree();
  if (Layer* current = source->GetCurrentLayer(); current && source->IndexOfLayer(current) < pic->GetLayerCount())
    pic->SetCurrentLayer(pic->GetLayer(source->IndexOfLayer(current)));
  if (!pic->GetCurrentLayer() && pic->GetLayerCount() > 0) pic->SetCurrentLayer(pic->GetLayer(0));
  pic->folder = source->folder;
  const AnsiString ext = extract_file_ext(source->file_name);
  pic->file_name = source->file_name.substr(0, source->file_name.size() - ext.size()) + "のコピー" + ext;
  Pic* shown = pic.release();
  pictures.push_back(shown);
  shown->FlushPaper();
  if (app_impl) shown->AddListener(app_impl.get());
  show_picture(shown);
  return shown;
}

void c_paint_app::options_dialog() {
  c_modal_topmost topmost;
  c_option_form form;
  form.read_settings();
  form.execute();
}

void c_paint_app::tone_curve_filter() { run_filter_dialog<Filter>(this, &c_tone_curve_form::execute_rgb); }

void c_paint_app::hsv_filter() { run_filter_dialog<c_filter_hsv>(this, &c_tone_curve_form::execute_hsv); }

void c_paint_app::expand_selection_dialog() {
  Pic* pic = get_current_pic();
  if (!pic) return;
  c_modal_topmost topmost;
  if (select_expand_form->execute_expand() == 1) change_selection_by(pic, select_expand_form->amount);
}

void c_paint_app::contract_selection_dialog() {
  Pic* pic = get_current_pic();
  if (!pic) return;
  c_modal_topmost topmost;
  if (select_expand_form->execute_shrink() == 1) change_selection_by(pic, -select_expand_form->amount);
}

void c_paint_app::update_auto_fold() {
  if (!idle_hooks().app_active()) return;
  // The pointer (a round trip to the window system) is asked for only when a shown window may fold
  // or unfold by it: a folded one, or one with auto-fold on at the top edge. Windows placed below
  // the edge cost an idle pass nothing.
  POINT p{};
  bool left_up = false, asked = false;
  for (int i = 0; i < tool_forms.size(); ++i) {
    TToolForm* form = tool_forms[i];
    if (!form->Visible() || (!form->fold && (!form->auto_fold || form->Top() > 0))) continue;
    if (!asked) {
      GetCursorPos(&p);
      left_up = GetKeyState(VK_LBUTTON) >= 0;
      asked = true;
    }
    const bool inside = point_in_rect(p.x, p.y, form->Left(), form->Top(), form->Width(), form->Height());
    if (form->fold) {
      if (inside && p.y == 0) {
        // Back along the top edge: this platform's frame has no invisible border to hide above it.
        form->fold = 0;
        form->SetBounds(form->Left(), 0, form->fold_bounds.width, form->fold_bounds.height);
        form->SetFocus();
      }
    } else if (form->auto_fold && left_up && !inside && form->Top() <= 0) {
      const bool was_active = form->Active();
      form->fold_bounds.width = form->Width();
      form->fold_bounds.height = form->Height();
      form->fold_bounds.top = form->Top();
      form->fold = 1;
      form->SetFoldedBounds();
      if (was_active)
        if (c_ui_mgr* mgr = get_ui_mgr())
          if (TQuorvalinForm* main = mgr->find_main_form_of_view(get_active_view())) main->SetFocus();
    }
  }
}

TWinControl* c_paint_app::tool_option_host() {
  for (int i = 0; i < tool_forms.size(); ++i)
    if (tool_forms[i]->tool_option_sheet) return tool_forms[i]->tool_option_sheet;
  return tool_option_form;
}

}  // namespace paint
