#include "app/active_view.h"

#include <algorithm>

#include "app/app.h"
#include "app/app_cursors.h"
#include "app/quorvalin_form.h"
#include "app/tool_box.h"
#include "app/ui_mgr.h"
#include "brush/engine/brush_engine.h"
#include "commands/command_ids.h"
#include "document/cmd_scope.h"
#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/paint/paper.h"
#include "document/pic.h"
#include "foundation/bitmap.h"
#include "foundation/config_globals.h"
#include "foundation/tool_kinds.h"
#include "panels/brush_name_forms.h"
#include "panels/one_value_forms.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "platform/shown_text.h"
#include "tools/tool_data.h"
#include "view/doc_view.h"
#include "view/pic_view.h"

namespace paint {

namespace {

// Paint kind of a stroke over the whole layer.
constexpr int whole_layer_paint = 33;

c_pic_view* canvas_of(c_view* view) { return view ? dynamic_cast<c_pic_view*>(view_canvas(view)) : nullptr; }
Pic* picture_of(c_view* view) { return view ? dynamic_cast<Pic*>(view_picture(view)) : nullptr; }

// The cursor a view shows for the id: the no-entry sign over a hidden current layer that the tool
// in force paints on, unless setting 30004 keeps the tool's own cursor.
int view_cursor_for(c_view* view, int id) {
  Pic* pic = picture_of(view);
  Layer* layer = pic ? pic->GetCurrentLayer() : nullptr;
  if (layer && !layer->visible && !g_setting_30004 && is_layer_edit(get_current_tool())) return no_entry_cursor;
  return id;
}

}  // namespace

void c_paint_app::set_cursor(short id) {
  cursor_id = id;
  for (c_view* view : views) set_view_cursor(view, view_cursor_for(view, id));
}

void c_app0::apply_view_cursor(c_view* view) {
  if (view) set_view_cursor(view, view_cursor_for(view, tool_to_ui_mode(get_current_tool())));
}

void c_paint_app::show_picture(Pic* pic) {
  if (!pic) return;
  // A window without a tab bar has no way to reach a second view: the next picture gets a window
  // of its own (the note book keeps its pages in one window). A view bound for a named window
  // goes there.
  if (c_ui_mgr* mgr = get_ui_mgr(); mgr && pending_form_key == -1) {
    if (!current_main_form()) mgr->create_main_form(-1);
    TQuorvalinForm* form = current_main_form();
    if (!note_book_mode && form && !is_tab_bar_visible(form) && get_main_form_view(form)) mgr->create_main_form(-1);
  }
  c_view* view = new_document_view(pic);
  if (!view) return;
  views.push_back(view);
  set_active_view(view);
  apply_view_cursor(view);
}

void c_paint_app::bring_forward(Pic* pic) {
  if (!pic) return;
  c_view* active = get_active_view();
  if (active && picture_of(active) == pic) return;
  for (int i = 0; i < main_form_count(); ++i) {
    TQuorvalinForm* form = main_form_at(i);
    TQVTab* tab = form ? form->FindTabOfPic(pic) : nullptr;
    if (!tab) continue;
    set_current_main_form(form);
    form->pages->ActivateTab(tab, false);
    form->Show();
    form->BringToFront();
    return;
  }
  // A view in no window (as before the windows exist) is made active all the same.
  for (int i = views.size() - 1; i >= 0; --i)
    if (picture_of(views[i]) == pic) {
      set_active_view(views[i]);
      return;
    }
}

bool is_live_pic_view(c_pic_view* view) {
  c_paint_app* app = get_app();
  if (!app || !view) return false;
  for (c_view* v : app->views)
    if (canvas_of(v) == view) return true;
  return false;
}

int count_views_of(Pic* pic) {
  c_paint_app* app = get_app();
  if (!app) return 0;
  int n = 0;
  for (c_view* v : app->views) {
    c_pic_view* canvas = canvas_of(v);
    n += canvas && canvas->pic == pic;
  }
  return n;
}

void c_paint_app::select_tool(unsigned short tool) {
  if (c_tool_data* data = get_tool_data()) data->set_tool(tool);
  // The selected tool's cursor, whatever tool held keys put in force meanwhile.
  set_cursor(static_cast<short>(tool_to_ui_mode(tool)));
  if (Pic* pic = picture_of(get_active_view())) pic->DropFloat();
  if (c_pic_view* canvas = canvas_of(get_active_view())) canvas->SetToolNumber(tool);
  for (AppListener* l : app_listeners) l->OnToolChanged(tool);
  if (TToolBoxForm* box = get_tool_box()) box->SelectToolButton(tool);
  place_tool_option_panel(tool);
}

// The tool's option panel fills the tool-option page, in place of the panel that was there.
void c_paint_app::place_tool_option_panel(unsigned short tool) {
  c_tool_data* data = get_tool_data();
  TWinControl* host = tool_option_host();
  if (!data || !host) return;
  c_tool_option_object* object = data->get_option_panel(tool);
  TWinControl* panel = object ? object->GetPanel() : nullptr;
  for (c_tool_option_object* o : data->option_objects())
    if (TWinControl* other = o->GetPanel(); other && other != panel && other->Parent() == host) other->SetParent(nullptr);
  if (!panel) return;
  if (auto* p = dynamic_cast<TPanel*>(panel)) {
    p->BevelOuter = bvNone;
    p->BevelInner = bvNone;
  }
  panel->SetAlign(alClient);
  panel->SetParent(host);
  panel->SetVisible(true);
}

void c_app0::fill_selection(Pic* pic) {
  c_pic_view* canvas = canvas_of(get_active_view());
  if (!canvas || !pic || canvas->pic != pic || !is_current_layer_visible(pic)) return;
  BrushEngine* engine = get_paint_engine();
  if (!engine) return;
  engine->BeginPaint(pic, canvas, whole_layer_paint);
  engine->FillLayer();
  engine->EndPaint();
}

void c_app0::trim_canvas_to_selection(Pic* pic) {
  if (!pic || !pic->has_selection) return;
  auto* mask = static_cast<c_bitmap_shift<unsigned char>*>(pic->GetSelectionMask());
  if (!mask) return;
  const int top = mask->bound_top(), left = mask->bound_left();
  if (top < 0 || left < 0) return;
  const int bottom = std::min(mask->bound_bottom(), pic->height - 1);
  const int right = std::min(mask->bound_right(), pic->width - 1);
  const int cut_right = pic->width - right - 1, cut_bottom = pic->height - bottom - 1;
  if (left == 0 && top == 0 && cut_right == 0 && cut_bottom == 0) return;
  if (!pic->ResizeCanvas(-left, -top, -cut_right, -cut_bottom))
    MessageBox(nullptr, "キャンバスサイズ変更失敗", "Quorvalin", MB_OK);
}

void set_show_selection(bool flag) {
  g_show_selection = flag;
  if (flag) return;
  c_paint_app* app = get_app();
  if (!app) return;
  for (c_view* v : app->views)
    if (c_pic_view* canvas = canvas_of(v)) {
      canvas->InvalidateAll();
      canvas->Redraw();
    }
}

int edit_layer_options(CLayer* layer) {
  c_paint_app* app = get_app();
  if (!app || !layer) return 2;
  Pic* pic = layer->GetPic();
  if (!pic) return 2;
  c_modal_topmost topmost;
  const int result = app->layer_option_form->execute(layer);
  if (result != 1) return result;
  c_pic_set_cmd running(pic, cmd_layer_rename);
  Pic::GetLayerOps(pic)->SetName(Pic::AsLayer(layer), app->layer_option_form->name);
  return result;
}

int edit_channel_name(Pic* pic, AlphaChannel* channel) {
  c_paint_app* app = get_app();
  if (!app || !pic) return 2;
  c_modal_topmost topmost;
  const int result = app->channel_option_form->execute(channel);
  if (result != 1) return result;
  c_pic_set_cmd running(pic, cmd_select_rename_channel);
  pic->RenameChannel(channel, app->channel_option_form->name);
  return result;
}

int edit_brush_set_name(c_brush_set* brush_set) {
  c_paint_app* app = get_app();
  if (!app) return 2;
  c_modal_topmost topmost;
  return app->brush_set_form->execute(brush_set);
}

int edit_custom_brush_name(c_brush* brush, const AnsiString& default_name) {
  c_paint_app* app = get_app();
  if (!app) return 2;
  c_modal_topmost topmost;
  return app->custom_brush_form->execute(brush, default_name);
}

c_layer_menu_popup::c_layer_menu_popup() = default;
c_layer_menu_popup::~c_layer_menu_popup() = default;

void c_layer_menu_popup::ShowLayerPopup(const ptrvector<Layer>& layers, int x, int y) {
  menu_ = std::make_unique<TPopupMenu>(nullptr);
  menu_->AutoHotkeys = maManual;
  layers_.assign(layers.begin(), layers.end());
  pic_ = layers_.empty() ? nullptr : layers_.front()->GetPic();
  for (size_t i = 0; i < layers_.size(); ++i) {
    auto* item = new TMenuItem(menu_.get());
    item->SetCaption(shown_text(layers_[i]->name, shown_name_bytes));
    item->Tag = static_cast<int>(i);
    item->OnClick = [this](TObject* sender) { LayerPopupClick(sender); };
    menu_->Items()->Add(item);
  }
  menu_->Popup(x, y);
}

void c_layer_menu_popup::LayerPopupClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item || item->Tag < 0 || item->Tag >= static_cast<int>(layers_.size())) return;
  Layer* layer = layers_[static_cast<size_t>(item->Tag)];
  // The list was taken when the menu opened: the layer may have left its picture since, and the
  // picture may be closed.
  c_paint_app* app = get_app();
  if (!app || !pic_ || app->pictures.index_of(pic_) < 0 || pic_->IndexOfLayer(layer) < 0) return;
  if (pic_->GetCurrentLayer() != layer) pic_->SetCurrentLayer(layer);
}

void c_paint_app::ShowLayerPopup(const ptrvector<Layer>& layers, int x, int y) {
  if (!layer_popup) layer_popup = std::make_unique<c_layer_menu_popup>();
  layer_popup->ShowLayerPopup(layers, x, y);
}

}  // namespace paint
