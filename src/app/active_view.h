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

class AlphaChannel;
class c_brush;
class c_brush_set;
class CLayer;
class Pic;
class Layer;
class c_pic_view;
class c_view;

// Whether the canvas view is one of the application's document views.
bool is_live_pic_view(c_pic_view* view);
int count_views_of(Pic* pic);
void set_show_selection(bool flag);
// The layer options dialog on the layer; OK renames it (one undo step) to the name typed. The
// dialog's result: 1 for OK, 2 otherwise (also, showing nothing, without a layer or application).
int edit_layer_options(CLayer* layer);
// The channel options dialog on the picture's channel; OK renames the channel. The dialog's
// result, as above.
int edit_channel_name(Pic* pic, AlphaChannel* channel);
// The rename dialogs of a brush set and of a stored brush (its edit starting with default_name
// when the brush has no name); OK renames in place. The dialog's result, as above.
int edit_brush_set_name(c_brush_set* brush_set);
int edit_custom_brush_name(c_brush* brush, const AnsiString& default_name);

// The canvas's layer menu: one item per layer, the chosen one made current. It lives until the
// next menu replaces it, so its click (run after the menu closed) always finds it.
class c_layer_menu_popup {
 public:
  c_layer_menu_popup();
  ~c_layer_menu_popup();
  c_layer_menu_popup(const c_layer_menu_popup&) = delete;
  c_layer_menu_popup& operator=(const c_layer_menu_popup&) = delete;

  void ShowLayerPopup(const ptrvector<Layer>& layers, int x, int y);
  void LayerPopupClick(TObject* sender);

 private:
  std::unique_ptr<TPopupMenu> menu_;
  std::vector<Layer*> layers_;
  Pic* pic_ = nullptr;
};

}  // namespace paint
