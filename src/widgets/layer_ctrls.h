#pragma once
// The layer list: one row per listed layer of one picture, top layer first, in a scroll box.
//
// A row (TLayerCtrl) is a window holding four windowless parts: the visibility button, the
// thumbnail or (for a folder) the folder button, and the title. The list owns its rows as
// children for its whole life; a row without a layer is hidden, and rows are reused, never
// freed, so a part may keep a pointer to another row's part for the length of a drag.
//
// The list follows the active picture: an application listener rebinds it when the active
// picture changes, its idle update binds the active picture when none is bound, and a picture
// listener registered with the bound picture refreshes the rows on every change of the layer
// list. Every change the list makes goes through the picture's layer operations inside a
// current-command id.
//
// Titles are dragged by hand (the platform has no drag and drop between controls): a press on a
// title arms the drag, moving past a small threshold makes it the drag source, the title under
// the pointer shows an insertion bar above or below, and the release drops there.

#include "document/pic_listener.h"
#include "foundation/ptrvector.h"
#include "widgets/scroll_box.h"

namespace paint {
class CLayer;
class CPicture;
class Layer;
class Pic;

// Current-command ids of the layer list's edits.
constexpr int layer_cmd_visible = 0x8530;
constexpr int layer_cmd_move = 0x8531;
constexpr int layer_cmd_select_alpha = 0x8612;
}  // namespace paint

class TLayerCtrl;
class TLayerCtrls;

class TLayerTitle : public sgui::TGraphicControl2 {
 public:
  TLayerTitle(TComponent* owner, TLayerCtrl* row);

  TLayerCtrl* row;
  // -1 above, 0 none, 1 below.
  int insertion_bar = 0;
  bool drag_source = false;
  // From a press to its release: where it was pressed and the title now showing a bar.
  bool drag_armed = false;
  int press_x = 0, press_y = 0;
  TLayerTitle* hovered = nullptr;

  void LeftDown(int x, int y, WPARAM keys) override;
  void LeftDrag(int x, int y, WPARAM keys) override;
  void LeftUp(int x, int y, WPARAM keys) override;
  void LeftDoubleClick(int x, int y, WPARAM keys) override;
  void RightDown(int x, int y, WPARAM keys) override;
  void Draw() override {}
  void DrawTo(TCanvas* canvas, int x, int y) override;

  // The drag protocol, also called by the hand tracking above: the pointer (y in this title's
  // coordinates) moved over this title, left it, or released a title over it.
  void DragOver(TLayerTitle* source, int y);
  void DragLeave();
  void DragDrop(TLayerTitle* source, int y);
  // The text the title shows for its layer ("" without one).
  AnsiString TitleText() const;

 private:
  void track(int x, int y);
  void end_drag();
};

class TVisibleButton : public sgui::TGraphicControl2 {
 public:
  TVisibleButton(TComponent* owner, TLayerCtrl* row);
  TLayerCtrl* row;
  void LeftDown(int x, int y, WPARAM keys) override;
  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
};

class TLayerThumbnail : public sgui::TGraphicControl2 {
 public:
  TLayerThumbnail(TComponent* owner, TLayerCtrl* row);
  TLayerCtrl* row;
  void LeftDown(int x, int y, WPARAM keys) override;
  void Draw() override {}
  void DrawTo(TCanvas* canvas, int x, int y) override;
};

class TLayerFolderButton : public sgui::TGraphicControl2 {
 public:
  TLayerFolderButton(TComponent* owner, TLayerCtrl* row);
  TLayerCtrl* row;
  void LeftDown(int x, int y, WPARAM keys) override;
  void Draw() override {}
  void DrawTo(TCanvas* canvas, int x, int y) override;
};

class TLayerCtrl : public sgui::TWinControl2 {
 public:
  TLayerCtrl(TComponent* owner, TLayerCtrls* list);

  paint::CLayer* layer = nullptr;  // not owned
  TLayerTitle* title;
  TVisibleButton* visible_button;
  TLayerThumbnail* thumbnail;
  TLayerFolderButton* folder_button;
  TLayerCtrls* list;

  // The row's layer as the picture's own type; null without one.
  paint::Layer* GetLayer() const;
  // The picture the row's layer belongs to (the list's picture); null without a layer.
  paint::Pic* GetPic() const;

  // Places the parts for the row's content width and height.
  void LayoutRow();
  void DrawBackground(TCanvas* canvas, int x, int y);
  // The whole row: the parts draw nothing on their own except the visibility button, and this
  // platform shows a row's own image over the body's, so the row paints itself through DrawTo.
  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
};

class TLayerCtrls : public TQVScrollBox {
 public:
  explicit TLayerCtrls(TComponent* owner);
  ~TLayerCtrls() override;

  class c_layer_pic_ui : public paint::PicListener {
   public:
    explicit c_layer_pic_ui(TLayerCtrls* list) : paint::PicListener("layer_ctrls"), list(list) {}
    void OnLayerChanged(paint::Layer* layer, int what) override;
    void OnFolderStateChanged(paint::Layer*) override;
    void OnLayerAdded(paint::Layer*) override;
    void OnLayerRemoved(paint::Layer*) override;
    void OnLayerMoved(paint::Layer*) override;
    void OnLayerThumbnail(paint::Layer*) override;
    void OnReferenceLayerChanged(paint::Layer*, paint::Layer*) override;
    void OnCurrentLayerChanged(paint::Layer* now, paint::Layer* before) override;

    TLayerCtrls* list;
    paint::Pic* pic = nullptr;  // the picture it is registered with
    int pic_number = -1;        // that picture's registry number, to tell whether it still lives
  };
  class c_layer_app_ui : public paint::AppListener {
   public:
    explicit c_layer_app_ui(TLayerCtrls* list) : list(list) {}
    void OnActivePicChanged(paint::CPicture* pic) override;
    TLayerCtrls* list;
  };

  paint::Pic* picture = nullptr;  // not owned
  ptrvector<TLayerCtrl> rows;     // children of the body; reused, never shrinks
  AnsiString settings_prefix;
  c_layer_pic_ui pic_listener{this};
  c_layer_app_ui app_listener{this};
  // The thumbnail box of the last Rebuild.
  int thumbnail_width = 0;
  int thumbnail_height = 0;

  void SetPic(paint::Pic* p);
  void Rebuild();
  void Refresh();
  void RevealLayer(paint::CLayer* layer);
  void LayerChanged(paint::Layer* layer, int what);
  TLayerCtrl* FindRow(paint::CLayer* layer) const;
  void AddRow(TLayerCtrl* row);
  // The body and the rows shown on it, drawn again.
  void RepaintBody();
  // The row whose title lies under a point of the body; null when none does.
  TLayerCtrl* RowAt(int body_x, int body_y) const;
  void IdleUpdate() override;
};

// The thumbnail size stored under the key, taken into 1..100 (the dialog offers 20 to 100);
// 40 when the file or the key is missing.
int layer_thumbnail_size(const AnsiString& settings_prefix);
