/*
 * Connects thumbnail grids to the brush manager's lists and the current brush. Items keep only an
 * index and look up their entry again for each draw, press or layout, so a changed list is noticed
 * late but without stale pointers. A press changes the brush, and the grid's listener, registered
 * with the manager, redraws the thumbnails when a change is reported. A pick in the folder list
 * travels through the application's folder field and a broadcast, and reaches the grid only
 * through SelectFolder.
 */
#include "widgets/bitmap_pickers.h"

#include <algorithm>

#include "app/app.h"
#include "brush/settings/brush.h"
#include "brush/settings/brush_params.h"
#include "brush/tips/brush_bitmap_source.h"
#include "brush/tips/texture_bitmap.h"
#include "platform/gui/draw/canvas.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/gui/stdctrls.h"

namespace {

constexpr int tip_cell = 32;
constexpr int texture_cell = 48;
const char* const all_folders = "all";

// The frame is drawn after the thumbnail so that it stays on top, and it is drawn even when there
// is no thumbnail.
void draw_thumbnail(TCanvas* c, c_dib24* thumbnail, bool framed, int w, int h) {
  if (thumbnail) blt_dib24_to_canvas(c, thumbnail, 0, 0);
  if (!framed) return;
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(clRed);
  c->FrameRect(TRect(0, 0, w, h));
}

// Returns null for an index outside the list, so callers must check the result before using it.
template <class T>
T* at_index(const ptrvector<T>& list, int i) {
  return i >= 0 && i < list.size() ? list[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

// --- items -------------------------------------------------------------------------------------

TBrushBitmapItem::TBrushBitmapItem(TComponent* owner, int index) : sgui::TGraphicControl2(owner), index(index) {
  SetBounds(0, 0, tip_cell, tip_cell);
}

paint::BrushBitmapSource* TBrushBitmapItem::source() const {
  paint::c_brush_mgr* mgr = paint::get_brush_mgr();
  return mgr ? at_index(mgr->tip_sources, index) : nullptr;
}

void TBrushBitmapItem::LeftDown(int, int, WPARAM) {
  paint::BrushBitmapSource* s = source();
  paint::c_brush* brush = paint::get_cur_brush();
  // The tip is looked up by name in the top folder first, whatever folder this item shows.
  if (s && brush) brush->set_bitmap(s->name, "/", true);
}

void TBrushBitmapItem::Draw() {
  paint::BrushBitmapSource* s = source();
  if (!s) return;
  paint::c_brush* brush = paint::get_cur_brush();
  // The frame goes by pointer identity: the brush must hold this very source, not merely one of
  // the same name.
  draw_thumbnail(Canvas(), s->get_thumbnail(), brush && brush->tip == s, Width(), Height());
}

TTextureItem::TTextureItem(TComponent* owner, int index) : sgui::TGraphicControl2(owner), index(index) {
  SetBounds(0, 0, texture_cell, texture_cell);
}

paint::c_texture_bitmap* TTextureItem::texture() const {
  paint::c_brush_mgr* mgr = paint::get_brush_mgr();
  return mgr ? at_index(mgr->textures, index) : nullptr;
}

void TTextureItem::LeftDown(int, int, WPARAM) {
  paint::c_texture_bitmap* t = texture();
  paint::c_brush* brush = paint::get_cur_brush();
  if (t && brush) brush->set_texture(t, true);
}

void TTextureItem::Draw() {
  paint::c_texture_bitmap* t = texture();
  if (!t) return;
  paint::c_brush* brush = paint::get_cur_brush();
  draw_thumbnail(Canvas(), t->get_thumbnail(), brush && brush->texture == t, Width(), Height());
}

// --- the grid ----------------------------------------------------------------------------------

TBitmapGrid::TBitmapGrid(TComponent* owner, int cell) : TScrollBox2(owner), cell(cell) {}

// Naming the folder already shown does nothing, so a caller that needs a fresh layout for other
// reasons must call Relayout itself.
void TBitmapGrid::SetFolder(const AnsiString& name) {
  if (name == folder) return;
  folder = name;
  Relayout();
}

// Packs the shown items row by row and hides the rest; hidden items take up no cell. With a width
// of 200 and 48 pixel cells there are 4 columns, so the sixth shown item lands in column 1, row 1,
// at (48, 48) before scrolling.
void TBitmapGrid::Relayout() {
  const int width = Parent() ? Parent()->ClientWidth() : ClientWidth();
  // At least one column is needed: with 0 the wrap test below would never match and all items
  // would run on in a single row.
  const int columns = std::max(1, width / cell);
  // Items are positioned relative to the visible area, so the scroll offsets are subtracted to
  // keep the scrolled position through a new layout.
  const int dx = HorzScrollBar.Position();
  const int dy = VertScrollBar.Position();
  int col = 0;
  int row = 0;
  for (int i = 0; i < items.size(); ++i) {
    sgui::TGraphicControl2* item = items[static_cast<size_t>(i)];
    AnsiString f;
    // An empty folder name shows nothing. f is compared only after item_folder has succeeded and
    // filled it.
    const bool shown = !folder.empty() && item_folder(i, &f) && (f == folder || folder == all_folders);
    if (!shown) {
      item->SetVisible(false);
      continue;
    }
    item->SetBounds(col * cell - dx, row * cell - dy, cell, cell);
    item->SetVisible(true);
    if (++col == columns) {
      col = 0;
      ++row;
    }
  }
  UpdateScrollBars();
}

void TBitmapGrid::RepaintItems() {
  for (sgui::TGraphicControl2* item : items)
    if (item->Visible()) item->RepaintNow();
}

// A new width can change the number of columns, so the cells are placed again once the base class
// has handled the change.
void TBitmapGrid::bounds_changed(int old_w, int old_h) {
  TScrollBox2::bounds_changed(old_w, old_h);
  Relayout();
}

// --- the tip grid ------------------------------------------------------------------------------

void TBrushBitmapCtrl::c_brush_ctrl_ui::on_cur_brush_changed(paint::c_brush*, paint::c_brush*) { ctrl->RepaintItems(); }

void TBrushBitmapCtrl::c_brush_ctrl_ui::on_brush_changed(paint::c_brush*, int id) {
  if (id == paint::bp_tip_changed) ctrl->RepaintItems();
}

// Items start hidden and stay so until a folder is set, because the first layouts run with an
// empty folder name. Without a manager the grid has no items and no listener.
TBrushBitmapCtrl::TBrushBitmapCtrl(TComponent* owner) : TBitmapGrid(owner, tip_cell) {
  paint::c_brush_mgr* mgr = paint::get_brush_mgr();
  if (!mgr) return;
  for (int i = 0; i < mgr->tip_sources.size(); ++i) {
    auto* item = new TBrushBitmapItem(this, i);
    item->SetVisible(false);
    item->SetParent(this);
    items.push_back(item);
  }
  mgr->add_brush_ui(&listener);
}

// The listener is a member of this grid, so the manager must drop its pointer before the grid is
// gone.
TBrushBitmapCtrl::~TBrushBitmapCtrl() {
  if (paint::c_brush_mgr* mgr = paint::get_brush_mgr()) mgr->remove_brush_ui(&listener);
}

// The cast relies on the constructor, which puts only TBrushBitmapItem objects into items.
bool TBrushBitmapCtrl::item_folder(int i, AnsiString* out) const {
  paint::BrushBitmapSource* s = static_cast<TBrushBitmapItem*>(items[static_cast<size_t>(i)])->source();
  if (!s) return false;
  *out = s->folder;
  return true;
}

// --- the texture grid --------------------------------------------------------------------------

void TTextureCtrl::c_brush_ctrl_ui::on_cur_brush_changed(paint::c_brush*, paint::c_brush*) { ctrl->FollowBrush(); }

void TTextureCtrl::c_brush_ctrl_ui::on_brush_changed(paint::c_brush*, int id) {
  if (id == paint::bp_texture_changed || id == paint::bp_all_changed) ctrl->FollowBrush();
}

TTextureCtrl::TTextureCtrl(TComponent* owner) : TBitmapGrid(owner, texture_cell) {
  paint::c_brush_mgr* mgr = paint::get_brush_mgr();
  if (!mgr) return;
  for (int i = 0; i < mgr->textures.size(); ++i) {
    auto* item = new TTextureItem(this, i);
    item->SetVisible(false);
    item->SetParent(this);
    items.push_back(item);
  }
  mgr->add_brush_ui(&listener);
}

TTextureCtrl::~TTextureCtrl() {
  if (paint::c_brush_mgr* mgr = paint::get_brush_mgr()) mgr->remove_brush_ui(&listener);
}

void TTextureCtrl::FollowBrush() {
  paint::c_brush* brush = paint::get_cur_brush();
  if (!brush) return;
  if (brush->texture) SetFolder(brush->texture->folder);
  // Needed even after SetFolder, which returns early for an unchanged folder and would leave the
  // red frame on the previous texture.
  RepaintItems();
}

bool TTextureCtrl::item_folder(int i, AnsiString* out) const {
  paint::c_texture_bitmap* t = static_cast<TTextureItem*>(items[static_cast<size_t>(i)])->texture();
  if (!t) return false;
  *out = t->folder;
  return true;
}

// --- the pickers -------------------------------------------------------------------------------

TBitmapPicker::TBitmapPicker(TComponent* owner, TBitmapGrid* g, bool tips)
    : sgui::TWinControl2(owner), tips(tips), grid(g) {
  focus_on_click = false;
  top_panel = new TPanel(this);
  top_panel->BevelOuter = bvNone;
  top_panel->BevelInner = bvNone;
  top_panel->SetParent(this);
  folder_list = new TMenuList(top_panel);
  folder_list->SetParent(top_panel);
  folder_list->SetBounds(1, 1, 100, 18);
  if (paint::c_brush_mgr* mgr = paint::get_brush_mgr()) {
    const c_string_list& folders = tips ? mgr->tip_folders : mgr->texture_folders;
    for (int i = 0; i < folders.count(); ++i) folder_list->AddItem(folders.get(i), 0);
  }
  // The handler says this->tips because the plain name would mean the constructor's parameter,
  // which is not captured. The folder is stored before the broadcast so that receivers can already
  // read the new value.
  folder_list->OnSelect = [this](TObject*) {
    paint::c_paint_app* app = paint::get_app();
    if (!app) return;
    (this->tips ? app->bitmap_folder : app->texture_folder) = folder_list->text;
    app->Broadcast(this->tips ? "bitmap_folder_changed" : "texture_folder_changed", nullptr, 0);
  };
  grid->SetParent(this);
  // Comes last because Resized places both the panel and the grid.
  Resized();
}

void TBitmapPicker::SelectFolder(const AnsiString& name) {
  grid->SetFolder(name);
  folder_list->SelectText(name);
}

void TBitmapPicker::Resized() {
  top_panel->SetBounds(0, 0, ClientWidth(), 20);
  // The grid takes what is left below the 20 pixel panel; a client height of 15 gives it height 0
  // instead of -5.
  grid->SetBounds(0, 20, ClientWidth(), std::max(0, ClientHeight() - 20));
}

// The grid is created before the picker's base exists, so it gets no owner here and is attached
// later by SetParent. Its type must match the cast in bitmap_ctrl().
TBrushBitmapCtrl2::TBrushBitmapCtrl2(TComponent* owner) : TBitmapPicker(owner, new TBrushBitmapCtrl(nullptr), true) {}

TTextureCtrl2::TTextureCtrl2(TComponent* owner) : TBitmapPicker(owner, new TTextureCtrl(nullptr), false) {}
