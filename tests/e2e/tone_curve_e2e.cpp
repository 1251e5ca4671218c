// A driven run of the tone-curve and new-canvas dialogs on a real display: the program starts as
// quorvalin does with the pictures named on the command line, in Japanese, and reports on stdout,
// one line each, once each, the points a script driving it with the X test extension cannot know
// (scripts/tone_curve_e2e.sh):
//   "sample X Y"   the screen point of picture pixel (60, 60) of the active view, once it shows;
//   "curve X Y"    the middle of the RGB curve in the tone-curve dialog, once the dialog shows;
//   "cancel X Y"   its Cancel button, at the same time;
//   "curve_closed" once the tone-curve dialog has gone;
//   "preset X Y"   the drop-down arrow of the new-canvas dialog's preset list, once it shows;
//   "ok X Y"       its OK button, at the same time;
//   "item X Y"     the list's first size ("640 x 480"), once the list is open;
//   "new_closed"   once the new-canvas dialog has gone.
// It runs until it is ended like the program (SIGTERM).
//
// Run as "qv_tone_curve_e2e --grey-canvas <file>" it writes a 400 x 300 one-layer PSD of
// mid-grey (128, 128, 128) with the program's own writer and ends.

#include <QAbstractItemView>
#include <QComboBox>
#include <cstring>
#include <string>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/tiles/pool_scope.h"
#include "document/tiles/tile_view.h"
#include "document/tiles/tiles.h"
#include "driven_app.h"
#include "files/psd_saver.h"
#include "panels/dialog_forms.h"
#include "panels/new_canvas_forms.h"
#include "panels/tone_curve_form.h"
#include "platform/gui/stdctrls.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "view/pic_view.h"
#include "widgets/spline_ctrl.h"

namespace {

int write_grey_canvas(const char* path) {
  paint::tile_pools_scope pools;
  paint::Pic pic(&pools.mgr, 400, 300);
  paint::Layer* layer = pic.NewLayer(0);
  layer->name = "grey";
  // Every tile whole (the grid's tiles past the picture's edge are only padding).
  paint::Tiles& grid = *layer->image->image;
  for (int row = 0; row < pic.tiles_y; ++row)
    for (int col = 0; col < pic.tiles_x; ++col) {
      paint::tile4* t = grid.get(col, row);
      if (!t->data) grid.mgr()->alloc(t);
      c_tile_w view(t);
      unsigned char* p = view.data();
      for (int i = 0; i < 64 * 64; ++i, p += 4) p[0] = p[1] = p[2] = 128, p[3] = 255;
    }
  pic.SetCurrentLayer(layer);
  return paint::save_psd_file(&pic, path) ? 0 : 1;
}

// The screen point of a point of a windowed control's client area.
QPoint on_screen(TWinControl* control, QPoint p) { return control->client_widget()->mapToGlobal(p); }

// Whether the form's window is on the screen.
bool shown(TCustomForm* form) {
  QWidget* frame = form ? form->window_widget() : nullptr;
  QWindow* w = frame ? frame->windowHandle() : nullptr;
  return frame && frame->isVisible() && w && w->isExposed();
}

// Each line is said once; the two dialogs are watched independently of each other.
struct c_run {
  bool sample_said = false, curve_said = false, curve_closed = false;
  bool preset_said = false, item_said = false, new_closed = false;
  e2e::c_steady view, curve, preset;

  static void say_line(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
  }

  void poll() {
    paint::c_paint_app* app = paint::get_app();
    if (!app) return;
    if (!sample_said) watch_view();
    paint::TToneCurveFormObject* tone = app->tone_curve_form->object;
    if (!curve_said && tone) watch_curve(tone);
    if (curve_said && !curve_closed && !tone) {
      curve_closed = true;
      say_line("curve_closed");
    }
    paint::TNewFormObject* made = app->new_form->object;
    if (!preset_said && made) watch_new(made);
    if (preset_said && !item_said && made) watch_list(made);
    if (preset_said && !new_closed && !made) {
      new_closed = true;
      say_line("new_closed");
    }
  }

  void watch_view() {
    paint::c_view* v = paint::get_active_view();
    if (!v || !v->control || !v->view || !v->control->client_widget()->isVisible()) return;
    const paint::Pos2d at = v->view->PicToScreen(60, 60);
    const QPoint p = on_screen(v->control, QPoint(static_cast<int>(at.x), static_cast<int>(at.y)));
    if (!view.held(p)) return;
    e2e::say("sample", p);
    sample_said = true;
  }

  void watch_curve(paint::TToneCurveFormObject* o) {
    if (!shown(o->Form)) return;
    // The editor is windowless: its client area is the form's at its bounds; its plot is the
    // area inside the margins, and the straight curve's middle is the plot's centre.
    TSplineCtrl* e = o->spline;
    const QPoint middle(e->Left() + e->left_margin + e->plot_width / 2, e->Top() + e->top_margin + e->plot_height / 2);
    const QPoint p = on_screen(o->Form, middle);
    if (!curve.held(p)) return;
    e2e::say("curve", p);
    e2e::say("cancel", on_screen(o->cancel_button, o->cancel_button->client_widget()->rect().center()));
    curve_said = true;
  }

  void watch_new(paint::TNewFormObject* o) {
    if (!shown(o->Form)) return;
    QComboBox* c = o->preset_combo->combo();
    const QPoint p = c->mapToGlobal(QPoint(c->width() - 8, c->height() / 2));
    if (!preset.held(p)) return;
    e2e::say("preset", p);
    e2e::say("ok", on_screen(o->ok_button, o->ok_button->client_widget()->rect().center()));
    preset_said = true;
  }

  void watch_list(paint::TNewFormObject* o) {
    QAbstractItemView* list = o->preset_combo->combo()->view();
    if (!list || !list->isVisible()) return;
    const QRect r = list->visualRect(list->model()->index(0, 0));
    if (r.isEmpty()) return;
    e2e::say("item", list->viewport()->mapToGlobal(r.center()));
    item_said = true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--grey-canvas") == 0) return write_grey_canvas(argv[2]);
  c_run run;
  e2e::c_start start;
  start.japanese = true;
  return e2e::run_driven(argc, argv, start, [&run] { run.poll(); });
}
