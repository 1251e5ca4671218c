// The vector pressure editor.

#include "panels/vec_prs.h"

#include <algorithm>
#include <memory>

#include "app/key_routing.h"
#include "app/quorvalin_form.h"
#include "document/layer.h"
#include "document/pen_stroke_copy.h"
#include "document/pic.h"
#include "document/selection/alpha_channels.h"
#include "document/vec_path.h"
#include "platform/gui/application.h"
#include "platform/gui/draw/canvas.h"
#include "view/canvas_view.h"
#include "view/vec_layer_edit.h"

namespace paint {

// Null until the window is made, and null again after its destructor, so the free functions below
// test it first.
TVecPrsForm* VecPrsForm = nullptr;

// Row 0 is full pressure, 4096, and row h is 0; y is clamped between them. The integer division
// drops the fraction: y 50 of 125 gives 4096 x 75 / 125 = 2457.
double vec_prs_pressure_of(int y, int h) {
  if (h <= 0) return 0;
  const long long c = std::min(h, std::max(0, y));
  return static_cast<double>(4096LL * (h - c) / h);
}

// The inverse scale, truncated to a whole row: 2457 in height 125 gives 125 - 74.98 = 50.02, so
// row 50. The pressure is not clamped.
int vec_prs_row_of(double pressure, int h) { return static_cast<int>(h - h * pressure / 4096); }

TVecPrs::TVecPrs(TComponent* owner) : sgui::TWinControl2(owner) {}

TVecPrs::~TVecPrs() {
  delete before;
  before = nullptr;
}

void TVecPrs::pen_stroke_gone(c_pen_points* gone) {
  if (gone != stroke) return;
  stroke = nullptr;
  delete before;
  before = nullptr;
}

// A stroke missing from the current layer is forgotten for good, so switching back does not
// restore it. A stroke without an outline also gives null but stays set.
c_pen_points* TVecPrs::checked_stroke() {
  Pic* pic = get_current_pic();
  if (!pic) return nullptr;
  if (stroke && !layer_has_stroke(pic->GetCurrentLayer(), stroke)) stroke = nullptr;
  return stroke && stroke->path ? stroke : nullptr;
}

void TVecPrs::Draw() {
  TCanvas* canvas = Canvas();
  if (!canvas) return;
  canvas->FillRect(ClientRect());
  c_pen_points* s = checked_stroke();
  if (!s) return;
  const int h = ClientHeight();
  const int n = s->path->items.size();
  for (int i = 0; i < n; ++i) {
    const vec::c_path_item* item = s->path->items[static_cast<unsigned>(i)];
    const int x = margin + 4 * step * i;
    const double prs[4] = {item->pressure, item->pressure_q1, item->pressure_q2, item->pressure_q3};
    // The last item has no segment after it, so only its anchor dot is drawn.
    for (int k = 0; k < (i + 1 < n ? 4 : 1); ++k) {
      const int dx = x + step * k, dy = vec_prs_row_of(prs[k], h);
      canvas->Ellipse(dx - 2, dy - 2, dx + 2, dy + 2);
    }
  }
}

void TVecPrs::set_pressure_at(int x, int y, int h) {
  c_pen_points* s = checked_stroke();
  // A control without height has no pressure scale.
  if (!s || h <= 0 || x <= margin) return;
  // Each item spans 4 x 12 = 48 pixels: x 80 gives 75 / 48 = item 1, then 27 / 12 = slot 2,
  // pressure_q2. Division truncates toward zero, so without the margin check a press just left of
  // it would count as item 0.
  const int i = (x - margin) / (4 * step);
  if (i < 0 || i >= s->path->items.size()) return;
  const int k = (x - margin - 4 * step * i) / step;
  vec::c_path_item* item = s->path->items[static_cast<unsigned>(i)];
  double* slot[4] = {&item->pressure, &item->pressure_q1, &item->pressure_q2, &item->pressure_q3};
  // Copied before the first change of a gesture only, so later drags keep the state at the press
  // and the undo covers the whole gesture.
  if (!before) before = copy_pen_stroke(*s);
  *slot[std::clamp(k, 0, 3)] = vec_prs_pressure_of(y, h);
}

void TVecPrs::LeftDown(int x, int y, WPARAM) {
  if (!get_current_pic()) return;
  set_pressure_at(x, y, ClientHeight());
  Repaint();
}

void TVecPrs::LeftDrag(int x, int y, WPARAM keys) { LeftDown(x, y, keys); }

void TVecPrs::LeftUp(int, int, WPARAM) {
  Pic* pic = get_current_pic();
  // Taking the copy out of the member first ends the gesture on every path: an early return frees
  // it, and a release without a change finds null and commits nothing.
  std::unique_ptr<c_pen_points> saved(before);
  before = nullptr;
  c_pen_points* s = checked_stroke();
  if (!pic || !s || !saved) return;
  // The stroke's points follow its edited outline; the change is one undo step whose undo gives
  // back the former outline, points and pixels.
  s->flatten();
  commit_stroke_edit(pic, view, pic->GetCurrentLayer(), s, saved.release());
  if (auto* v = dynamic_cast<CanvasView*>(view)) {
    int budget = 200;
    bool done = false;
    v->RedrawIncremental(0, budget, done);
  }
}

void TVecPrs::KeyPressed(WPARAM key) {
  route_key_down(static_cast<int>(key), 0);
  if (auto* canvas_view = dynamic_cast<CanvasView*>(view)) canvas_view->KeyDown(static_cast<int>(key));
}

TVecPrsForm::TVecPrsForm(TComponent* owner) : TForm(owner) {
  SetCaption(AnsiString("ベクター　筆圧"));
  SetLeft(339);
  SetTop(145);
  SetClientWidth(486);
  SetClientHeight(125);
  SetFormStyle(fsStayOnTop);
  FormCreate();
}

TVecPrsForm::~TVecPrsForm() {
  // Destroying a form that is not the registered one leaves the global alone.
  if (VecPrsForm == this) VecPrsForm = nullptr;
}

void TVecPrsForm::FormCreate() {
  // The window takes the keys when it opens; they act as in the document window, so that the W
  // that hands the editor a stroke needs no click back on the canvas first.
  OnKeyDown = [](TObject*, WORD& key, TShiftState shift) { main_window_key_down(key, shift); };
  OnKeyUp = [](TObject*, WORD& key, TShiftState shift) { main_window_key_up(key, shift); };
  editor = create_object<TVecPrs>(this);
  editor->SetParent(this);
  editor->SetAlign(alClient);
}

TVecPrsForm* create_vec_prs_form() {
  if (!VecPrsForm) VecPrsForm = create_object<TVecPrsForm>(Application);
  return VecPrsForm;
}

void vec_prs_set_stroke(PicView* view, c_pen_points* stroke) {
  if (!VecPrsForm || !VecPrsForm->editor) return;
  TVecPrs* e = VecPrsForm->editor;
  e->view = view;
  // Setting the same stroke again keeps the copy of a gesture in progress; for another stroke that
  // copy would be the wrong undo state.
  if (e->stroke != stroke) {
    delete e->before;
    e->before = nullptr;
  }
  e->stroke = stroke;
  e->Repaint();
}

void vec_prs_forget_view(PicView* view) {
  // Only the view being shown is forgotten, so closing another one leaves the editor attached.
  if (VecPrsForm && VecPrsForm->editor && VecPrsForm->editor->view == view) VecPrsForm->editor->view = nullptr;
}

}  // namespace paint
