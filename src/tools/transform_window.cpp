/*
 * Turns pointer drags into a centre, a scale and an angle, and those into pixels on a layer. The
 * mouse handlers change the control's params without rendering; transform_idle sees that they
 * differ from the rendered set, renders the preview and repaints over several calls.
 * commit_transform renders again from the final params and writes the result to the layer or to
 * the layers of a folder. begin_transform has to come first, because rendering and commit need the
 * source it stores in the form, and a commit uses that source up.
 */
#include "tools/transform_window.h"

#include <numbers>
#include <vector>

#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/undo/undo_data.h"
#include "document/undo/undo_paint.h"
#include "foundation/dprint.h"
#include "platform/gui/win_messages.h"
#include "platform/input_state.h"
#include "platform/virtual_keys.h"

namespace paint {

const char* const transform_caption = "変形 ctrl+ドラッグ 拡大縮小 alt+ドラッグ 回転";

namespace {

// The move tool's command: what a folder's transform is recorded as.
constexpr int folder_transform_command = 0x8C40;

}  // namespace

// --- the control ---

TModalCtrl::TModalCtrl(TModalForm* owner, Pic* pic) : sgui::TWinControl2(owner), form(owner) {
  erase_background = false;
  view = std::make_unique<c_modal_ui>(this, Canvas(), pic);
  // A 4000 x 3000 picture starts at centre (2000, 1500). The rendered set starts at centre (0, 0),
  // so the first transform_idle finds a difference and draws the preview.
  if (pic) params = {pic->width / 2.0, pic->height / 2.0, 1, 0};
}

TModalCtrl::~TModalCtrl() = default;

void TModalCtrl::WndProc(TMessage& msg) {
  if (msg.Msg == WM_ERASEBKGND) {
    // A result of 1 tells Windows the background is already erased, so nothing is filled in before
    // the view paints.
    msg.Result = 1;
    return;
  }
  sgui::TWinControl2::WndProc(msg);
  if (msg.Msg == WM_GETDLGCODE) msg.Result += 3;
}

Pos2d TModalCtrl::source_point(double x, double y) const {
  const Pic* pic = view->pic;
  return transform_source_point(params, pic->width, pic->height, x, y);
}

// One correction is enough because the source point moves one for one with the centre: if s1.x is
// 110 and s0.x is 100, the centre goes down by 10.
void TModalCtrl::keep_in_place(const Pos2d& p, const Pos2d& s0) {
  const Pos2d s1 = source_point(p.x, p.y);
  params.centre_x -= s1.x - s0.x;
  params.centre_y -= s1.y - s0.y;
}

void TModalCtrl::LeftDown(int x, int y, WPARAM keys) {
  if (!view->pic) return;
  // The modifiers are read at the press alone, so letting go of a key during the drag doesn't
  // change its mode. With both held, LeftDrag scales.
  ctrl_at_press = (keys & MK_CONTROL) ? 1 : 0;
  alt_at_press = (GetKeyState(VK_MENU) & 0x8000) ? 1 : 0;
  last_x = x;
  last_y = y;
  scale_at_press = params.scale;
  angle_at_press = params.angle;
  const Pos2d p = view->ScreenToPic(x, y);
  source_at_press = source_point(p.x, p.y);
}

void TModalCtrl::LeftDrag(int x, int y, WPARAM) {
  if (!view->pic) return;
  if (ctrl_at_press || alt_at_press) {
    // The press point keeps showing the same source point.
    const Pos2d p = view->ScreenToPic(last_x, last_y);
    const Pos2d s0 = source_point(p.x, p.y);
    // In this branch last_x and last_y stay at the press point, so dy is the whole travel and is
    // applied to the values saved at the press. 180 pixels down gives 180 * pi / 360, a quarter
    // turn. The 64-bit type keeps the subtraction from overflowing.
    const int64_t dy = int64_t{y} - last_y;
    if (ctrl_at_press)
      params.scale = clamp_transform_scale(scale_by_steps(scale_at_press, dy));
    else
      params.angle = angle_at_press + static_cast<double>(dy) * std::numbers::pi / 360;
    keep_in_place(p, s0);
    return;
  }
  const Pos2d before = view->ScreenToPic(last_x, last_y);
  const Pos2d now = view->ScreenToPic(x, y);
  // The source point that was under the previous pointer position is put under the new one; the
  // position then advances, so each move event adds its own step.
  keep_in_place(now, source_point(before.x, before.y));
  last_x = x;
  last_y = y;
}

void TModalCtrl::LeftUp(int, int, WPARAM) {}

void TModalCtrl::Draw() { view->Paint(); }

void TModalCtrl::Resized() {
  view->Resize(ClientWidth(), ClientHeight());
  view->Paint();
}

// --- the form ---

TModalForm::TModalForm(Pic* p) : TForm(nullptr), pic(p) {
  SetClientWidth(976);
  SetClientHeight(767);
  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetAlign(alRight);
  Panel1->SetWidth(92);
  Panel1->SetText("");
  ok_btn = new TButton(this);
  ok_btn->SetParent(Panel1);
  ok_btn->SetBounds(8, 8, 75, 25);
  ok_btn->SetText("OK");
  ok_btn->ModalResult = mrOk;
  ok_btn->Default = true;
  cancel_btn = new TButton(this);
  cancel_btn->SetParent(Panel1);
  cancel_btn->SetBounds(8, 40, 75, 25);
  cancel_btn->SetText("Cancel");
  cancel_btn->ModalResult = mrCancel;
  ctrl = new TModalCtrl(this, pic);
  ctrl->SetParent(this);
  ctrl->SetAlign(alClient);
}

TModalForm::~TModalForm() {
  // The source refers to the control's view: it goes first.
  src.reset();
}

void begin_transform(TModalForm* form) {
  if (!form || !form->pic) return;
  Layer* layer = form->pic->GetCurrentLayer();
  if (!layer) return;
  form->src = std::make_unique<c_transform_src>(form->ctrl->view.get(), layer);
  form->layer = layer;
}

namespace {

// Renders the parameters into the picture's preview object attached to the layer.
void render_preview(Pic* pic, c_transform_src& src, const transform_params& p, Layer* layer) {
  // The existing preview object is handed to the source, and whatever comes back takes its place
  // in the picture.
  FloatObject* object = src.render(p.centre_x, p.centre_y, p.scale, p.angle, pic->preview_object);
  pic->preview_object = object;
  object->layer = layer;
  pic->InvalidateLayer(layer);
}

// Puts the preview object down into the layer through the source's record. On failure the layer
// is as it was before the lift.
void apply_into(Pic* pic, c_transform_src& src) {
  // ApplyPreviewObject runs with the source's record as the picture's paint record. The previous
  // one is put back on both paths, so the picture isn't left pointing into a source that is about
  // to be deleted.
  UndoPaintData* open = pic->paint_record;
  pic->paint_record = src.undo.get();
  try {
    pic->ApplyPreviewObject();
  } catch (...) {
    pic->paint_record = open;
    pic->DiscardPreview();
    src.restore_layer();
    throw;
  }
  pic->paint_record = open;
}

}  // namespace

void commit_transform(TModalForm* form) {
  if (!form || !form->src) return;
  // Taking the source out of the form first means it is deleted on every way out, exceptions
  // included, and a second call returns at once.
  std::unique_ptr<c_transform_src> src = std::move(form->src);
  Pic* pic = form->pic;
  Layer* target = form->layer;
  const transform_params p = form->ctrl->params;
  if (!target->IsFolder()) {
    try {
      // Rendered afresh, since the params may have changed after the last idle step.
      render_preview(pic, *src, p, target);
    } catch (...) {
      pic->DiscardPreview();
      src->restore_layer();
      throw;
    }
    apply_into(pic, *src);
    pic->PushUndo(src->take_record().release(), 0);
    return;
  }
  // A folder: each layer inside it with the same parameters, one record each, one step.
  pic->DiscardPreview();
  // Sources of finished layers stay alive here until all have succeeded, because they are what can
  // undo a layer if a later one fails.
  std::vector<std::unique_ptr<c_transform_src>> moved;
  try {
    for (Layer* layer : pic->layers->layers) {
      if (!layer_in_folder(target, layer) || layer->IsFolder() || layer->IsFolderEnd()) continue;
      dprint(layer->name);
      auto one = std::make_unique<c_transform_src>(form->ctrl->view.get(), layer);
      try {
        render_preview(pic, *one, p, layer);
      } catch (...) {
        pic->DiscardPreview();
        one->restore_layer();
        throw;
      }
      apply_into(pic, *one);
      // Added only once applied: a layer that fails has already been restored by its own handler,
      // so the outer one restores just the earlier layers.
      moved.push_back(std::move(one));
    }
  } catch (...) {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) (*it)->restore_layer();
    src->restore_layer();
    throw;
  }
  auto set = std::make_unique<UndoSet>();
  for (auto& one : moved) set->children.push_back(one->take_record().release());
  pic->PushUndo(set.release(), folder_transform_command);
  pic->FlushPaper();
  // The folder's own lift is forgotten; whatever it took goes back first.
  src->restore_layer();
}

bool transform_idle(TModalCtrl* ctrl) {
  if (!ctrl || !ctrl->form) return true;
  TModalForm* form = ctrl->form;
  Pic* pic = form->pic;
  if (form->src && ctrl->params != ctrl->rendered) {
    // Done before rendering, while the picture still holds the old preview, so that its layer is
    // redrawn too.
    if (pic->preview_object) pic->InvalidateLayer(pic->preview_object->layer);
    render_preview(pic, *form->src, ctrl->params, pic->GetCurrentLayer());
    ctrl->rendered = ctrl->params;
    ctrl->render_complete = 0;
  }
  // An unfinished redraw leaves the flag at 0 and the next call carries on; a change of params in
  // between renders first and sets it to 0 again.
  if (!ctrl->render_complete) {
    int budget = 300;
    bool done = true;
    ctrl->view->Idle(budget, done);
    if (done) ctrl->render_complete = 1;
  }
  return ctrl->render_complete != 0;
}

}  // namespace paint
