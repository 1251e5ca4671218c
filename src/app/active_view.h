#pragma once
// The active document view and what follows it: the views' tool numbers, the companion view of a
// view, tool selection for the whole program, the fill and trim commands on the selection, the
// show-selection switch and the layer menu of the canvas.

#include <memory>

#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

class TPopupMenu;
class TObject;

namespace paint {

class Pic;
class Layer;
class c_pic_view;
class c_view;

// The application's step after a view's zoom, angle, mirrors, centre or size changed: the
// application's view_changed, then the linked companion kept in step while it belongs to a view
// (the link is forgotten otherwise).
void app_on_view_changed(c_pic_view* view);
// The companion shows the opposite horizontal mirror, the same centre and angle, and the zoom
// scaled by the smaller of its client-size ratios (the width's on a tie); nothing more for a
// source without a client.
void sync_mirror_view(c_pic_view* view, c_pic_view* other);
// Whether the canvas view is one of the application's document views.
bool is_live_pic_view(c_pic_view* view);
int count_views_of(Pic* pic);
void set_show_selection(bool flag);
// The rename dialogs are not built yet: each answers as if cancelled (2).
int edit_brush_set_name(void* brush_set);
int edit_custom_brush_name(void* brush, const AnsiString& default_name);

// The canvas's layer menu: one item per layer, the chosen one made current. It lives until the
// next menu replaces it, so its click (run after the menu closed) always finds it.
class c_layer_popup {
 public:
  c_layer_popup();
  ~c_layer_popup();
  c_layer_popup(const c_layer_popup&) = delete;
  c_layer_popup& operator=(const c_layer_popup&) = delete;

  void ShowLayerPopup(const ptrvector<Layer>& layers, int x, int y);
  void LayerPopupClick(TObject* sender);

 private:
  std::unique_ptr<TPopupMenu> menu_;
  std::vector<Layer*> layers_;
  Pic* pic_ = nullptr;
};

}  // namespace paint
