// The layer-name popup, the brush-size circle, their timing in the view's idle pass, and the
// canvas view's entries that show the circle for the brush-size sliders and commands.

#include "view/canvas_popups.h"

#include <cmath>

#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/app_services.h"
#include "document/layer.h"
#include "platform/clock.h"
#include "platform/gui/draw/canvas.h"
#include "platform/gui/draw/dib_draw.h"
#include "platform/shown_text.h"
#include "view/canvas_view.h"
#include "view/view_numbers.h"

namespace paint {

namespace {

// The frame around the popup's thumbnail (red 225, green 10, blue 10).
constexpr TColor popup_frame_colour = static_cast<TColor>(658145);
constexpr int popup_font_size = 12;

// Copies a client rectangle of the screen buffer back to the window over whatever was drawn there.
void restore_from_screen(CanvasView* view, int x, int y, int w, int h) {
  // A rectangle without area has nothing to give back, so no blit is made for it.
  if (w > 0 && h > 0) view->BlitRectToWindow(x, y, w, h, nullptr);
}

}  // namespace

// --- the layer-name popup ---

Pos2d place_layer_popup(c_layer_popup* popup, Layer* layer, int x, int y) {
  const c_dib24* thumb = layer_thumbnail(layer);
  if (!popup || !popup->view || !thumb) return Pos2d();
  CanvasView* view = popup->view;
  // The name sits above the thumbnail, so its height counts toward the room needed below the
  // point; without a canvas it counts as 0.
  const int text_h = view->canvas ? view->canvas->TextHeight(shown_text(layer->name, shown_name_bytes)) : 0;
  Pos2d at(x + 20, y + 10);
  // With a 40 pixel wide thumbnail in a 400 pixel client, x = 340 needs exactly 400 and stays
  // right at 360, while x = 341 goes left to 291.
  if (view->client_width < x + thumb->width + 20) at.x = x - thumb->width - 10;
  if (view->client_height < thumb->height + text_h + y + 10) at.y = y - thumb->height - 10;
  return at;
}

void show_layer_popup(c_layer_popup* popup, Layer* layer, int x, int y) {
  if (!popup || !popup->view || !layer) return;
  CanvasView* view = popup->view;
  // Stored before the checks below can return, so the popup remembers its layer and point even
  // when nothing is drawn; canvas_popups_after_redraw passes them in again while the popup is
  // held.
  popup->layer = layer;
  popup->x = x;
  popup->y = y;
  TCanvas* canvas = view->canvas;
  const c_dib24* thumb = layer_thumbnail(layer);
  if (!view->pic || !canvas || !thumb) return;
  const Pos2d at = place_layer_popup(popup, layer, x, y);
  const int px = trunc_to_int(at.x), py = trunc_to_int(at.y);

  const int saved_size = canvas->Font->Size();
  canvas->Font->SetSize(popup_font_size);
  const AnsiString name = shown_text(layer->name, shown_name_bytes);
  const SIZE extent = canvas->TextExtent(name);
  // Two pixels of white on each side of the name, matching the + 2 offsets of TextOut; an empty
  // name gets none.
  const int pad = name.empty() ? 0 : 4;
  popup->text_x = px;
  popup->text_y = py;
  popup->text_w = extent.cx + pad;
  popup->text_h = extent.cy + pad;
  const TBrushStyle saved_brush = canvas->Brush->Style();
  const TColor saved_brush_colour = canvas->Brush->Color();
  canvas->Brush->SetColor(clWhite);
  canvas->FillRect(TRect(px, py, px + popup->text_w, py + popup->text_h));
  canvas->TextOut(px + 2, py + 2, name);
  canvas->Font->SetSize(saved_size);

  popup->thumb_x = px;
  popup->thumb_y = py + popup->text_h;
  popup->thumb_w = thumb->width;
  popup->thumb_h = thumb->height;
  // From here hide_layer_popup has something to undo: it needs both rectangles filled in and
  // clears both flags again.
  popup->shown = 1;
  view->edge_anim_suspended = 1;
  blt_dib24_to_canvas(canvas, thumb, popup->thumb_x, popup->thumb_y);
  // The frame goes on after the thumbnail because it covers the thumbnail's own outermost pixels;
  // the blit would otherwise paint over it.
  canvas->Brush->SetColor(popup_frame_colour);
  canvas->FrameRect(TRect(popup->thumb_x, popup->thumb_y, popup->thumb_x + popup->thumb_w,
                          popup->thumb_y + popup->thumb_h));
  canvas->Brush->SetColor(saved_brush_colour);
  // Style comes back after colour, because in VCL setting the colour of a clear brush makes it
  // solid.
  canvas->Brush->SetStyle(saved_brush);
}

// Leaves `layer` and `held` as they are, so a popup hidden while still held is drawn again after
// the next redraw.
void hide_layer_popup(c_layer_popup* popup) {
  if (!popup || !popup->shown) return;
  CanvasView* view = popup->view;
  restore_from_screen(view, popup->thumb_x, popup->thumb_y, popup->thumb_w, popup->thumb_h);
  restore_from_screen(view, popup->text_x, popup->text_y, popup->text_w, popup->text_h);
  popup->shown = 0;
  view->edge_anim_suspended = 0;
}

// --- the brush-size circle ---

void draw_size_circle(c_size_circle* circle) {
  if (!circle || !circle->view || !circle->view->canvas) return;
  const double r = std::hypot(circle->rim.x - circle->centre.x, circle->rim.y - circle->centre.y);
  if (std::fabs(circle->last_radius - r) <= 0.1) return;
  // The old ring must go before the box is overwritten, since hiding restores the rectangle stored
  // there. Hiding also zeroes flash_time, so a new radius drawn over a flashed circle ends its
  // timeout and the new circle stays until hidden.
  hide_size_circle(circle);
  circle->box_left = circle->centre.x - r;
  circle->box_right = circle->centre.x + r;
  circle->box_top = circle->centre.y - r;
  circle->box_bottom = circle->centre.y + r;
  TCanvas* canvas = circle->view->canvas;
  const TPen saved_pen = *canvas->Pen;
  const TBrushStyle saved_brush = canvas->Brush->Style();
  canvas->Pen->SetColor(clBlack);
  canvas->Pen->SetWidth(1);
  canvas->Pen->SetStyle(psSolid);
  // A black pen merged with the inverted screen: the ring shows as the inverse of the picture.
  canvas->Pen->SetMode(pmMergePenNot);
  canvas->Brush->SetStyle(bsClear);
  canvas->Ellipse(trunc_to_int(circle->box_left), trunc_to_int(circle->box_top), trunc_to_int(circle->box_right),
                  trunc_to_int(circle->box_bottom));
  canvas->Pen->Assign(saved_pen);
  canvas->Brush->SetStyle(saved_brush);
  circle->shown = 1;
  circle->last_radius = r;
}

void hide_size_circle(c_size_circle* circle) {
  if (!circle || !circle->shown) return;
  const int left = trunc_to_int(circle->box_left), top = trunc_to_int(circle->box_top);
  const int width = trunc_to_int(circle->box_right) - left, height = trunc_to_int(circle->box_bottom) - top;
  // One pixel more on each side than the ellipse's box: radius 20 around (200, 150) restores 42 x
  // 42 pixels from (179, 129).
  restore_from_screen(circle->view, left - 1, top - 1, width + 2, height + 2);
  circle->shown = 0;
  circle->last_radius = 0;
  circle->flash_time = 0;
}

void CanvasView::ShowBrushSizeCircle(double size, bool show) {
  if (!show) {
    hide_size_circle(&size_circle);
    return;
  }
  size_circle.centre = Pos2d(client_width / 2, client_height / 2);
  // `size` is a diameter in picture pixels: 40 at 200 % is 80 on the screen, which puts the rim 40
  // right of the centre.
  size_circle.rim = Pos2d(size_circle.centre.x + ToScreenLength(size) / 2, size_circle.centre.y);
  draw_size_circle(&size_circle);
}

void CanvasView::FlashBrushSizeCircle(double size) {
  // Hiding first keeps the stamp alive: it leaves `shown` at 0, so the hide inside
  // draw_size_circle returns before it can zero flash_time. It also resets last_radius, so a flash
  // of the same size is drawn afresh.
  hide_size_circle(&size_circle);
  size_circle.flash_time = timeGetTime();
  ShowBrushSizeCircle(size, true);
}

void show_active_brush_size_circle(double size, bool show) {
  // The cast gives null when there is no active view or it is of another kind, and then nothing
  // happens.
  if (auto* view = dynamic_cast<CanvasView*>(get_current_pic_view())) view->ShowBrushSizeCircle(size, show);
}

// --- timing ---

void canvas_popups_timeouts(CanvasView* view) {
  const uint32_t now = timeGetTime();
  c_layer_popup& popup = view->layer_popup;
  // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps past zero.
  // The comparison is strict: at 250 ms the popup is still there, at 251 it goes.
  if (popup.shown && !popup.held && now - popup.hide_time > layer_popup_linger_ms) hide_layer_popup(&popup);
  c_size_circle& circle = view->size_circle;
  if (circle.flash_time != 0 && now - circle.flash_time > size_circle_flash_ms) {
    hide_size_circle(&circle);
    // Needed when the flash drew nothing, as without a canvas: hide_size_circle then returns early
    // and leaves the stamp set.
    circle.flash_time = 0;
  }
}

void canvas_popups_after_redraw(CanvasView* view) {
  c_layer_popup& popup = view->layer_popup;
  // The redraw may have painted over the popup, so it is drawn anew from the stored point, with
  // its corner worked out again for the current client size.
  if (popup.held && popup.layer) show_layer_popup(&popup, popup.layer, popup.x, popup.y);
}

// --- the pick-layer and brush-size tools ---

void view_size_drag_down(CanvasView& view, int x, int y) {
  // The press is kept twice: in picture coordinates to measure the drag, in client coordinates to
  // draw the circle around.
  view.size_circle.press_pos = view.ScreenToPic(x, y);
  view.size_circle.centre = Pos2d(x, y);
}

void view_size_drag(CanvasView& view, int x, int y) {
  c_brush* brush = get_cur_brush();
  if (!brush) return;
  const Pos2d p = view.ScreenToPic(x, y);
  c_size_circle& circle = view.size_circle;
  // The distance from the press is the radius, hence the doubling. At 200 %, dragging 60 client
  // pixels is 30 picture pixels and gives size 60.
  brush->set_size(2 * std::hypot(p.x - circle.press_pos.x, p.y - circle.press_pos.y), true);
  // Uses the size the brush now holds, not the one asked for, so the ring shows the brush's actual
  // size. Size 60 at 200 % is 120 on the screen, so the rim lies 60 left of the centre.
  circle.rim = Pos2d(circle.centre.x - view.ToScreenLength(brush->size) / 2, circle.centre.y);
  draw_size_circle(&circle);
}

void view_size_drag_up(CanvasView& view, int, int) { hide_size_circle(&view.size_circle); }

}  // namespace paint
