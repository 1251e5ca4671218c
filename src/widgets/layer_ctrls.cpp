/*
 * Shows a picture's layers as rows and turns presses on a row's parts into edits of that picture.
 * SetPic binds the picture, registers the listener and grows the rows; Rebuild then hands out
 * layers from the top index down, and LayoutRow places the parts. An edit does not lay the rows
 * out itself: the picture notifies its listener, which leads back to Refresh, RevealLayer or a
 * repaint. A row may therefore name another layer once an edit returns, so handlers read their
 * layer and picture first.
 */
#include "widgets/layer_ctrls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/active_view.h"
#include "app/app.h"
#include "app/app_resource.h"
#include "document/cmd_scope.h"
#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/pic.h"
#include "document/selection/alpha_channels.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/key_state.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/shown_text.h"
#include "widgets/idle_registry.h"

using paint::CLayer;
using paint::Layer;
using paint::Pic;

namespace {

constexpr TColor current_background = 0xBE8282;  // RGB (130, 130, 190)
constexpr TColor clip_strip = 0x808080;
constexpr TColor frame_grey = 0x808080;
constexpr int default_thumbnail_size = 40;
constexpr int min_thumbnail_size = 1;
constexpr int max_thumbnail_size = 100;
// How far a pressed title must move before it becomes a drag.
constexpr int drag_threshold = 5;

// The style is set again on each call because the text drawing leaves the brush at bsClear, and
// the title draws its insertion bar after its text.
void fill(TCanvas* c, const TRect& r, TColor color) {
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(color);
  c->FillRect(r);
}

// Whether the picture the listener was registered with still lives: a picture the application's
// registry marks deleted must not be touched again.
bool pic_alive(Pic* pic, int number) {
  if (!pic) return false;
  paint::c_paint_app* app = paint::get_app();
  // With no registry entry to consult there is no deleted mark to read, so the picture counts as
  // alive.
  if (!app || number < 0 || number >= app->pic_records.size()) return true;
  return !app->pic_records[number]->dead;
}

}  // namespace

int layer_thumbnail_size(const AnsiString& settings_prefix) {
  // A prefix of "dock1" reads "dock1.layer_thumbnail_size", so two lists can keep different sizes;
  // an empty prefix reads the bare key.
  const AnsiString key = settings_prefix.empty() ? AnsiString("layer_thumbnail_size")
                                                 : settings_prefix + "." + "layer_thumbnail_size";
  const int size = config_read_int(get_layout_config(), key, default_thumbnail_size);
  // A hand-edited file may hold anything; the rows are sized from this.
  return std::clamp(size, min_thumbnail_size, max_thumbnail_size);
}

// --- TLayerTitle -------------------------------------------------------------------------------

TLayerTitle::TLayerTitle(TComponent* owner, TLayerCtrl* r) : sgui::TGraphicControl2(owner), row(r) {}

// The marks are put in front one after another, so the last test ends up outermost: an 8-bit
// vector layer with a mask reads "v: 8: name [LM]". The name is cut before the marks are added, so
// a very long name cannot push them out.
AnsiString TLayerTitle::TitleText() const {
  Layer* layer = row->GetLayer();
  if (!layer) return AnsiString();
  AnsiString text = shown_text(layer->name, shown_name_bytes);
  if (paint::is_1bit_layer(layer)) text = "1: " + text;
  if (paint::is_8bit_layer(layer)) text = "8: " + text;
  if (layer->vector) text = "v: " + text;
  if (paint::has_layer_mask(layer)) text += " [LM]";
  return text;
}

void TLayerTitle::DrawTo(TCanvas* c, int x, int y) {
  Layer* layer = row->GetLayer();
  Pic* pic = row->GetPic();
  if (!layer || !pic) return;
  const int w = Width(), h = Height();
  const TColor background = pic->GetCurrentCLayer() == layer ? current_background : clWhite;
  // The reference frame is a red fill with the background drawn over it 2 pixels in, so a layer
  // that is both current and reference shows both colours.
  if (pic->GetReferenceCLayer() == layer) {
    fill(c, TRect(x, y, x + w, y + h), clRed);
    fill(c, TRect(x + 2, y + 2, x + w - 2, y + h - 2), background);
  } else {
    fill(c, TRect(x, y, x + w, y + h), background);
  }
  const AnsiString text = TitleText();
  c->Font->SetColor(clBlack);
  c->Brush->SetStyle(bsClear);
  c->TextOut(x + 3, y + (h - c->TextHeight(text)) / 2, text);
  // The pointer can hover over the dragged title itself, which then gets a bar value like any
  // other target; it is not drawn, since dropping a layer on itself moves nothing.
  if (drag_source) return;
  if (insertion_bar == -1) fill(c, TRect(x, y, x + w, y + 2), clRed);
  else if (insertion_bar == 1) fill(c, TRect(x, y + h - 3, x + w, y + h - 1), clRed);
}

// The press is recorded before the layer becomes current, because that change can come back
// through RevealLayer and lay out or scroll the rows. This title outlives that, since rows are
// reused.
void TLayerTitle::LeftDown(int x, int y, WPARAM) {
  Layer* layer = row->GetLayer();
  Pic* pic = row->GetPic();
  if (!layer || !pic) return;
  drag_armed = true;
  press_x = x;
  press_y = y;
  pic->SetCurrentCLayer(layer);
}

void TLayerTitle::LeftDoubleClick(int, int, WPARAM) {
  // Disarmed before the options open, so the press that belongs to the double click cannot go on
  // as a drag.
  end_drag();
  if (CLayer* layer = row->layer) paint::edit_layer_options(layer);
}

void TLayerTitle::RightDown(int, int, WPARAM) {
  Layer* layer = row->GetLayer();
  Pic* pic = row->GetPic();
  if (!layer || !pic) return;
  // A second right press on the reference layer clears the reference.
  pic->SetReferenceCLayer(pic->GetReferenceCLayer() == layer ? nullptr : layer);
}

void TLayerTitle::LeftDrag(int x, int y, WPARAM) {
  if (!drag_armed) return;
  if (!drag_source) {
    // Movement on either axis is enough: after a press at (10, 5), (14, 9) is still a click and
    // (15, 5) starts the drag. Once started, it stays a drag even if the pointer returns.
    if (std::abs(x - press_x) < drag_threshold && std::abs(y - press_y) < drag_threshold) return;
    drag_source = true;
  }
  track(x, y);
}

void TLayerTitle::LeftUp(int x, int y, WPARAM) {
  if (!drag_armed) return;
  if (drag_source) {
    // Tracked once more so the drop uses the release point, even if no move was reported there.
    track(x, y);
    if (TLayerTitle* target = hovered) {
      // Goes from this title's coordinates to the body's and then to the target's. With 34-pixel
      // rows, titles at top 1, this row at 0 and the target row at 68, y = 75 becomes 75 + 0 + 1 -
      // 68 - 1 = 7. DragDrop clears this title's drag state, so end_drag is not needed after it.
      const int ty = y + row->Top() + Top() - target->row->Top() - target->Top();
      target->DragDrop(this, ty);
      return;
    }
  }
  end_drag();
}

// Finds the title under the pointer (x, y in this title's coordinates) and moves the bar there.
void TLayerTitle::track(int x, int y) {
  TLayerCtrls* list = row->list;
  const int body_x = x + row->Left() + Left(), body_y = y + row->Top() + Top();
  TLayerCtrl* under = list ? list->RowAt(body_x, body_y) : nullptr;
  TLayerTitle* target = under ? under->title : nullptr;
  // The old title loses its bar before the new one gets its own, so one drag shows at most one
  // bar.
  if (hovered && hovered != target) hovered->DragLeave();
  hovered = target;
  if (target) target->DragOver(this, body_y - under->Top() - target->Top());
}

void TLayerTitle::end_drag() {
  if (hovered) hovered->DragLeave();
  hovered = nullptr;
  drag_armed = false;
  // Also runs after a plain click, where no drag began and no repaint is needed.
  if (drag_source) {
    drag_source = false;
    if (row->list) row->list->RepaintBody();
  }
}

void TLayerTitle::DragOver(TLayerTitle* source, int y) {
  if (!source) return;
  // For a title 32 high, y = 15 gives the bar above and y = 16 the bar below; DragDrop splits at
  // the same point, so the drop matches the bar.
  const int bar = y < Height() / 2 ? -1 : 1;
  if (bar == insertion_bar) return;
  insertion_bar = bar;
  if (row->list) row->list->RepaintBody();
}

void TLayerTitle::DragLeave() {
  if (insertion_bar == 0) return;
  insertion_bar = 0;
  if (row->list) row->list->RepaintBody();
}

// Both layers are read and the drag state of both titles is cleared before the move, because the
// move notifies the list, which may give these rows other layers. A drop on the same layer, or
// with either layer missing, only clears the state and repaints.
void TLayerTitle::DragDrop(TLayerTitle* source, int y) {
  Layer* target = row->GetLayer();
  Layer* moved = source ? source->row->GetLayer() : nullptr;
  insertion_bar = 0;
  if (source) {
    source->hovered = nullptr;
    source->drag_armed = false;
    source->drag_source = false;
  }
  if (target && moved && target != moved && moved->pic) {
    paint::c_pic_set_cmd command(moved->pic, paint::layer_cmd_move);
    // Above means a higher layer index: with L0 to L3 from bottom to top, L3 dropped on the upper
    // half of L0 gives L0 L3 L1 L2, and on the lower half L3 L0 L1 L2.
    if (y < Height() / 2) paint::move_layer_above(moved, target);
    else paint::move_layer_below(moved, target);
  }
  if (row->list) row->list->RepaintBody();
}

// --- the row's parts ---------------------------------------------------------------------------

TVisibleButton::TVisibleButton(TComponent* owner, TLayerCtrl* r) : sgui::TGraphicControl2(owner), row(r) {}

void TVisibleButton::LeftDown(int, int, WPARAM) {
  Layer* layer = row->GetLayer();
  Pic* pic = row->GetPic();
  if (!layer || !pic) return;
  // The id stays current until the end of the scope, so listeners notified by SetVisible see it as
  // the picture's current command; afterwards it is back to 0.
  paint::c_pic_set_cmd command(pic, paint::layer_cmd_visible);
  Pic::GetLayerOps(pic)->SetVisible(layer, layer->visible ? 0 : 1);
}

void TVisibleButton::Draw() { DrawTo(Canvas(), 0, 0); }

void TVisibleButton::DrawTo(TCanvas* c, int x, int y) {
  Layer* layer = row->GetLayer();
  fill(c, TRect(x, y, x + Width(), y + Height()), clWhite);
  if (!layer) return;
  const bool shown = layer->visible != 0;
  // Without an icon the state is drawn as a character instead.
  if (c_dib24* icon = paint::get_app_icon(shown ? 1 : 0)) {
    blt_dib24_to_canvas(c, icon, x, y);
    return;
  }
  c->Font->SetColor(clBlack);
  c->Brush->SetStyle(bsClear);
  c->TextOut(x, y, shown ? "○" : "_");
}

TLayerThumbnail::TLayerThumbnail(TComponent* owner, TLayerCtrl* r) : sgui::TGraphicControl2(owner), row(r) {}

void TLayerThumbnail::LeftDown(int, int, WPARAM) {
  Layer* layer = row->GetLayer();
  Pic* pic = row->GetPic();
  if (!layer || !pic) return;
  // A plain press does nothing. Alt or Ctrl replaces the selection with the layer's alpha, and
  // Shift along with either adds to it.
  if (!g_key_state.alt && !g_key_state.ctrl) return;
  paint::c_pic_set_cmd command(pic, paint::layer_cmd_select_alpha);
  pic->SelectCLayerAlpha(layer, g_key_state.shift ? 1 : 0);
}

void TLayerThumbnail::DrawTo(TCanvas* c, int x, int y) {
  const int w = Width(), h = Height();
  c_dib24* image = row->GetPic() ? paint::layer_thumbnail(row->GetLayer()) : nullptr;
  if (!image || image->is_null()) {
    fill(c, TRect(x, y, x + w, y + h), frame_grey);
    return;
  }
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(frame_grey);
  c->FrameRect(TRect(x, y, x + w, y + h));
  // The 1-pixel frame takes 2 off each dimension, which leaves exactly the thumbnail box, as
  // Rebuild makes this part 2 larger than that box.
  stretch_dib24(c->Handle(), x + 1, y + 1, w - 2, h - 2, 0, 0, image->width, image->height, image);
}

TLayerFolderButton::TLayerFolderButton(TComponent* owner, TLayerCtrl* r)
    : sgui::TGraphicControl2(owner), row(r) {
  SetBounds(0, 0, 20, 20);
}

void TLayerFolderButton::LeftDown(int, int, WPARAM) {
  Layer* layer = row->GetLayer();
  Pic* pic = row->GetPic();
  if (!layer || !pic) return;
  // Kind 1 is an open folder and 2 a closed one; other kinds are left alone. The rows follow
  // through OnFolderStateChanged.
  if (layer->kind == 1) pic->SetLayerKind(layer, 2);
  else if (layer->kind == 2) pic->SetLayerKind(layer, 1);
}

void TLayerFolderButton::DrawTo(TCanvas* c, int x, int y) {
  Layer* layer = row->GetLayer();
  paint::c_paint_app* app = paint::get_app();
  if (!layer || !app) return;
  if (c_dib24* bitmap = app->folder_bitmap(layer->kind == 1)) blt_dib24_to_canvas(c, bitmap, x, y);
}

// --- TLayerCtrl --------------------------------------------------------------------------------

TLayerCtrl::TLayerCtrl(TComponent* owner, TLayerCtrls* l) : sgui::TWinControl2(owner), list(l) {
  // DrawBackground fills the whole row, so erasing first would only add flicker.
  erase_background = false;
  focus_on_click = false;
  thumbnail = new TLayerThumbnail(this, this);
  thumbnail->SetParent(this);
  folder_button = new TLayerFolderButton(this, this);
  folder_button->SetParent(this);
  title = new TLayerTitle(this, this);
  title->SetParent(this);
  visible_button = new TVisibleButton(this, this);
  visible_button->SetParent(this);
}

Layer* TLayerCtrl::GetLayer() const { return layer ? Pic::AsLayer(layer) : nullptr; }

// The list pointer is null once the list is being destroyed, so handlers that test the picture
// stop there.
Pic* TLayerCtrl::GetPic() const { return layer && list ? list->picture : nullptr; }

// Works from the content size, not the window size, because a row out of view has no window area.
// In a 34-high row with a 42-wide thumbnail the button sits at 1, the thumbnail at 17 and the
// title at 59; a folder's title starts at 37. Clipping shifts them all by 6.
void TLayerCtrl::LayoutRow() {
  Layer* l = GetLayer();
  if (!l) return;
  const int R = content_height, Wr = content_width;
  const int x0 = l->clipping ? 7 : 1;
  visible_button->SetBounds(x0, (R - 16) / 2, 16, 16);
  int x = x0 + 16;
  if (l->kind == 1 || l->kind == 2) {
    thumbnail->Hide();
    folder_button->SetBounds(x, (R - 20) / 2, 20, 20);
    folder_button->Show();
    x += 20;
  } else {
    folder_button->Hide();
    // Keeps the thumbnail's present size, so Rebuild must set that size before calling this.
    thumbnail->SetBounds(x, (R - thumbnail->Height()) / 2, thumbnail->Width(), thumbnail->Height());
    thumbnail->Show();
    x += thumbnail->Width();
  }
  title->SetBounds(x, 1, Wr - x, R - 2);
}

void TLayerCtrl::DrawBackground(TCanvas* c, int x, int y) {
  const int w = Width(), h = Height();
  fill(c, TRect(x, y, x + w, y + h), clWhite);
  Layer* l = GetLayer();
  // The strip ends where the visibility button begins, at 7 for a clipped layer, so it is right
  // only after LayoutRow has run for the current clipping state.
  if (l && l->clipping) fill(c, TRect(x, y, x + visible_button->Left(), y + h), clip_strip);
  draw_sunken_frame(c, x, y, x + w, y + h);
}

void TLayerCtrl::Draw() { DrawTo(Canvas(), 0, 0); }

void TLayerCtrl::DrawTo(TCanvas* c, int x, int y) {
  DrawBackground(c, x, y);
  thumbnail->DrawToParent(c, x, y);
  folder_button->DrawToParent(c, x, y);
  title->DrawToParent(c, x, y);
  visible_button->DrawToParent(c, x, y);
}

// --- TLayerCtrls -------------------------------------------------------------------------------

TLayerCtrls::TLayerCtrls(TComponent* owner) : TQVScrollBox(owner) {
  erase_background = false;
  // The listener is registered by address and is a member of the list, so the destructor has to
  // take it out again.
  if (paint::c_paint_app* app = paint::get_app()) app->app_listeners.push_back(&app_listener);
  add_idle_win_control(this);
}

TLayerCtrls::~TLayerCtrls() {
  remove_idle_win_control(this);
  if (paint::c_paint_app* app = paint::get_app()) app->app_listeners.remove(&app_listener);
  if (pic_alive(pic_listener.pic, pic_listener.pic_number)) pic_listener.pic->RemoveListener(&pic_listener);
  pic_listener.pic = nullptr;
  // The rows are the body's children and go with it; they must not reach back into the list.
  for (TLayerCtrl* row : rows) row->list = nullptr;
}

void TLayerCtrls::AddRow(TLayerCtrl* row) {
  row->SetParent(body);
  // The test keeps a row from being entered twice.
  if (children.index_of(row) < 0) children.push_back(row);
}

// Also called with the picture already bound: the listener then stays as it is, but the rows are
// still counted and rebuilt, which is what Refresh relies on.
void TLayerCtrls::SetPic(Pic* p) {
  if (p != pic_listener.pic) {
    if (pic_alive(pic_listener.pic, pic_listener.pic_number)) pic_listener.pic->RemoveListener(&pic_listener);
    pic_listener.pic = p;
    // The number is copied so that liveness can be checked later without reading the picture
    // itself.
    pic_listener.pic_number = p ? p->number : -1;
    if (p) p->AddListener(&pic_listener);
  }
  picture = p;
  if (!p) {
    for (TLayerCtrl* row : rows) {
      row->layer = nullptr;
      row->Hide();
    }
    return;
  }
  const int n = paint::get_layer_count(p);
  // One row per layer, listed or not, so Rebuild never runs past the end. Going from 50 layers to
  // 30 keeps 50 rows and hides 20.
  while (rows.size() < n) {
    auto* row = new TLayerCtrl(body, this);
    rows.push_back(row);
    AddRow(row);
  }
  for (int i = n; i < rows.size(); ++i) {
    rows[i]->layer = nullptr;
    rows[i]->Hide();
  }
  Rebuild();
}

void TLayerCtrls::Rebuild() {
  Pic* p = picture;
  if (!p) return;
  // Comes first because the walk below reads each layer's depth and listed flag.
  p->RebuildTree();
  const int n = paint::get_layer_count(p);
  const int S = layer_thumbnail_size(settings_prefix);
  const double W = p->width, H = p->height;
  // The longer side gets S and the other is scaled and cut to a whole number: with S = 40, 400 x
  // 300 gives 40 x 30 and 300 x 400 gives 30 x 40. With S = 10, 400 x 300 gives 10 x 7.
  if (H < W) {
    thumbnail_width = S;
    thumbnail_height = static_cast<int>(std::trunc(S / W * H));
  } else {
    thumbnail_height = S;
    // The test avoids dividing by zero for a picture without width or height.
    thumbnail_width = W > 0 && H > 0 ? static_cast<int>(std::trunc(S / H * W)) : S;
  }
  // At least 20, the folder button's height. A 30-high thumbnail gives rows of 34, a 7-high one
  // gives 20.
  const int R = std::max(20, thumbnail_height + 4);
  const int row_width = ClientWidth();
  int i = 0;
  for (int index = n - 1; index >= 0; --index) {
    TLayerCtrl* row = rows[i];
    CLayer* layer = p->GetCLayer(index);
    row->layer = layer;
    // i does not advance, so the next layer takes over this row and no gap is left. With a closed
    // folder under a top layer, these take rows 0 and 1, and the folder's content reuses row 2,
    // which is hidden after the walk.
    if (!layer || !layer->listed) continue;
    // Only the content bounds: PlaceChildren gives the rows in view their window bounds and
    // parks the others, so a parked row never takes a full-size image just to give it up.
    row->content_left = layer->depth * 10;
    row->content_top = i * R;
    row->content_width = row_width;
    row->content_height = R;
    row->thumbnail->SetBounds(0, 0, thumbnail_width + 2, thumbnail_height + 2);
    row->LayoutRow();
    row->Show();
    if (row->Width() > 0) row->InvalidateNoErase();
    ++i;
  }
  // The rows past the listed ones may still name a layer from the walk above; they show nothing.
  for (int k = i; k < n; ++k) rows[k]->Hide();
  // Needs the content bounds and visibility set above, so it comes after the walk.
  PlaceChildren();
  UpdateExtent();
}

void TLayerCtrls::Refresh() {
  SetPic(picture);
  // Matters when no picture is bound, since SetPic then returns before Rebuild updates the extent.
  UpdateExtent();
  RepaintBody();
}

void TLayerCtrls::RevealLayer(CLayer* layer) {
  // Refreshed first, so that the row exists and has its new position before it is scrolled to. A
  // layer inside a closed folder has no visible row and causes no scrolling.
  Refresh();
  if (!layer) return;
  if (TLayerCtrl* row = FindRow(layer)) ScrollIntoView(row);
}

TLayerCtrl* TLayerCtrls::FindRow(CLayer* layer) const {
  if (!layer) return nullptr;
  for (TLayerCtrl* row : rows)
    if (row->layer == layer && row->Visible()) return row;
  return nullptr;
}

void TLayerCtrls::LayerChanged(Layer* layer, int what) {
  TLayerCtrl* row = FindRow(layer);
  switch (what) {
    case 0:
      if (row) row->InvalidateNoErase();
      break;
    case 3:
      // The parts' positions depend on the layer's clipping and kind, so they are placed again
      // before the repaint. The row is null for a layer that is not listed.
      if (row) row->LayoutRow();
      RepaintBody();
      break;
    case 4: RepaintBody(); break;
    default: break;
  }
}

void TLayerCtrls::RepaintBody() {
  body->InvalidateNoErase();
  // Parked rows (outside the body, 0 x 0) have nothing to show.
  for (TLayerCtrl* row : rows)
    if (row->Visible() && row->Width() > 0) row->InvalidateNoErase();
}

TLayerCtrl* TLayerCtrls::RowAt(int body_x, int body_y) const {
  for (TLayerCtrl* row : rows) {
    if (!row->Visible() || !row->layer) continue;
    const TRect r = row->BoundsRect();
    // Right and bottom are exclusive, so at y = 34 only the second of two 34-high rows matches,
    // and a parked 0 x 0 row matches nothing.
    if (body_x >= r.Left && body_x < r.Right && body_y >= r.Top && body_y < r.Bottom) return row;
  }
  return nullptr;
}

void TLayerCtrls::IdleUpdate() {
  // A picture deleted under the list (its view closed) is let go before anything reads it.
  if (pic_listener.pic && !pic_alive(pic_listener.pic, pic_listener.pic_number)) {
    // Cleared first, so SetPic(nullptr) sees no change of picture and leaves the deleted one
    // alone. The same call can then go on to bind the active picture.
    pic_listener.pic = nullptr;
    SetPic(nullptr);
  }
  if (picture || !HandleAllocated()) return;
  if (Pic* active = paint::get_current_pic()) SetPic(active);
}

// --- listeners ---------------------------------------------------------------------------------

void TLayerCtrls::c_layer_pic_ui::OnLayerChanged(Layer* layer, int what) { list->LayerChanged(layer, what); }
void TLayerCtrls::c_layer_pic_ui::OnFolderStateChanged(Layer*) { list->Refresh(); }
void TLayerCtrls::c_layer_pic_ui::OnLayerAdded(Layer*) { list->Refresh(); }
void TLayerCtrls::c_layer_pic_ui::OnLayerRemoved(Layer*) { list->Refresh(); }
void TLayerCtrls::c_layer_pic_ui::OnLayerMoved(Layer*) { list->Refresh(); }
// Only a repaint: the thumbnail box follows from the picture's size and the stored setting, not
// from the image.
void TLayerCtrls::c_layer_pic_ui::OnLayerThumbnail(Layer*) { list->RepaintBody(); }
void TLayerCtrls::c_layer_pic_ui::OnReferenceLayerChanged(Layer*, Layer*) { list->Refresh(); }
void TLayerCtrls::c_layer_pic_ui::OnCurrentLayerChanged(Layer* now, Layer*) { list->RevealLayer(now); }

void TLayerCtrls::c_layer_app_ui::OnActivePicChanged(paint::CPicture* pic) {
  // Null for a picture of another type as well, which empties the list.
  Pic* p = dynamic_cast<Pic*>(pic);
  list->SetPic(p);
  list->RevealLayer(p ? p->GetCurrentCLayer() : nullptr);
}
