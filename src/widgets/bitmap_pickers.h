#pragma once
// The tip and texture pickers: a scrolling grid of thumbnails of one folder (or of every folder
// for "all") under a folder list. Pressing a thumbnail gives the current brush that tip or
// texture; the thumbnail of the current brush's own is framed red. Picking a folder in the list
// changes the application's tip or texture folder and tells every window; the grid changes only
// when the windows answer that notice (SelectFolder).
//
// Items are made once, one per tip source or texture the brush manager knows when the grid is
// built, and hold an index into the manager's list. The list may have shrunk since: an item whose
// index lies past its end is hidden, draws nothing and ignores presses.

#include <functional>

#include "brush/library/brush_mgr.h"
#include "foundation/ptrvector.h"
#include "widgets/control_bases.h"
#include "widgets/menu_list.h"
#include "widgets/scroll_box.h"

class TPanel;

namespace paint {
class BrushBitmapSource;
class c_texture_bitmap;
}  // namespace paint

class TBrushBitmapItem : public sgui::TGraphicControl2 {
 public:
  TBrushBitmapItem(TComponent* owner, int index);

  int index;

  // The manager's tip source at the index; null past the list or without a manager.
  paint::BrushBitmapSource* source() const;
  void LeftDown(int x, int y, WPARAM keys) override;
  void Draw() override;
};

class TTextureItem : public sgui::TGraphicControl2 {
 public:
  TTextureItem(TComponent* owner, int index);

  int index;

  paint::c_texture_bitmap* texture() const;
  void LeftDown(int x, int y, WPARAM keys) override;
  void Draw() override;
};

// The grid shared by both pickers: cells of one size placed row by row in the parent's width.
class TBitmapGrid : public TScrollBox2 {
 public:
  TBitmapGrid(TComponent* owner, int cell);

  int cell;
  AnsiString folder;
  ptrvector<sgui::TGraphicControl2> items;  // children

  void SetFolder(const AnsiString& name);
  void Relayout();
  // Draws every shown item at once.
  void RepaintItems();

 protected:
  void bounds_changed(int old_w, int old_h) override;
  // The folder of item i's source now; false when the manager's list no longer reaches it.
  virtual bool item_folder(int i, AnsiString* out) const = 0;
};

class TBrushBitmapCtrl : public TBitmapGrid {
 public:
  class c_brush_ctrl_ui : public paint::c_brush_ui {
   public:
    explicit c_brush_ctrl_ui(TBrushBitmapCtrl* c) : ctrl(c) {}
    void on_cur_brush_changed(paint::c_brush* new_brush, paint::c_brush* old_brush) override;
    void on_brush_changed(paint::c_brush* brush, int id) override;
    TBrushBitmapCtrl* ctrl;
  };

  explicit TBrushBitmapCtrl(TComponent* owner);
  ~TBrushBitmapCtrl() override;

  c_brush_ctrl_ui listener{this};

 protected:
  bool item_folder(int i, AnsiString* out) const override;
};

class TTextureCtrl : public TBitmapGrid {
 public:
  class c_brush_ctrl_ui : public paint::c_brush_ui {
   public:
    explicit c_brush_ctrl_ui(TTextureCtrl* c) : ctrl(c) {}
    void on_cur_brush_changed(paint::c_brush* new_brush, paint::c_brush* old_brush) override;
    void on_brush_changed(paint::c_brush* brush, int id) override;
    TTextureCtrl* ctrl;
  };

  explicit TTextureCtrl(TComponent* owner);
  ~TTextureCtrl() override;

  c_brush_ctrl_ui listener{this};

  // Moves the grid to the folder of the current brush's texture (the folder list stays), then
  // draws the items.
  void FollowBrush();

 protected:
  bool item_folder(int i, AnsiString* out) const override;
};

// A folder list over a grid.
class TBitmapPicker : public sgui::TWinControl2 {
 public:
  // tips: the tip folders, the application's tip folder and "bitmap_folder_changed"; else the
  // texture ones.
  TBitmapPicker(TComponent* owner, TBitmapGrid* grid, bool tips);

  bool tips;

  TPanel* top_panel;
  TMenuList* folder_list;
  TBitmapGrid* grid;

  // Shows the folder in the grid and names it in the list, telling nobody.
  void SelectFolder(const AnsiString& name);

  void Resized() override;
};

class TBrushBitmapCtrl2 : public TBitmapPicker {
 public:
  explicit TBrushBitmapCtrl2(TComponent* owner);
  TBrushBitmapCtrl* bitmap_ctrl() const { return static_cast<TBrushBitmapCtrl*>(grid); }
};

class TTextureCtrl2 : public TBitmapPicker {
 public:
  explicit TTextureCtrl2(TComponent* owner);
  TTextureCtrl* texture_ctrl() const { return static_cast<TTextureCtrl*>(grid); }
};
