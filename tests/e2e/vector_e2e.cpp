// A driven run of pen-stroke editing on a real display: the program starts as quorvalin does,
// shows window 0 with a new one-layer picture and reports on stdout, one line each, for a script
// that works it with the X test extension (scripts/vector_e2e.sh):
//   "title X Y"    the screen point of the Layer title in the menu bar, once the window is shown;
//   "item X Y"     the screen point of the new vector-layer item, once the Layer list is open;
//   "strokes AX AY BX BY CX CY DX DY"  once the current layer is a pen-stroke layer: the screen
//                  points of picture points (40, 60), (260, 60), (40, 160) and (260, 160), where
//                  the script draws its two strokes (A to B, C to D);
//   "count N"      the layer's stroke count, once two strokes are drawn and whenever it changes;
//   "dot X Y" and "top X Y"  once the pressure editor shows a stroke: the screen point of item 1's
//                  first dot and the point above the editor's top edge at the same x;
//   "pressure P"   item 1's pressure once a release in the editor has changed it.
// It ends by itself two seconds after "pressure", or after three minutes ("fault ..." first).

#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "app/app.h"
#include "app/quorvalin_form.h"
#include "app/startup.h"
#include "commands/quor_menu.h"
#include "document/layer.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "document/vec_path.h"
#include "panels/vec_prs.h"
#include "platform/gui/application.h"
#include "platform/gui/menus.h"
#include "platform/language.h"
#include "platform/process_setup.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"

namespace {

constexpr int kNewVectorLayer = 0x8507;
constexpr int kPollMs = 50;
constexpr int kMaxPolls = 180 * 1000 / kPollMs;

void say(const char* what, QPoint p) {
  std::printf("%s %d %d\n", what, p.x(), p.y());
  std::fflush(stdout);
}

TMenuItem* child_with_tag(TMenuItem* parent, int tag) {
  for (int i = 0; i < parent->Count(); ++i)
    if (parent->Items(i)->Tag == tag) return parent->Items(i);
  return nullptr;
}

struct c_run {
  paint::Pic* pic = nullptr;
  bool title_said = false, item_said = false, strokes_said = false, dot_said = false;
  QPoint title_point{-1, -1};
  int title_polls = 0;
  int polls = 0;
  int count = -1;
  double pressure_before = -1;
  int end_poll = -1;

  void poll() {
    ++polls;
    if (end_poll >= 0) {
      if (polls >= end_poll) Application->Terminate();
      return;
    }
    if (polls >= kMaxPolls) return finish("no end within three minutes");
    paint::TQuorvalinForm* form = paint::main_form_at(0);
    paint::TQuorMenu* menu = form ? form->menu.get() : nullptr;
    TMenuItem* layer_menu = menu ? menu->layer_menu : nullptr;
    QWidget* frame = form ? form->window_widget() : nullptr;
    QMenuBar* bar = frame ? frame->findChild<QMenuBar*>() : nullptr;
    if (!layer_menu || !bar) return finish("the window has no Layer menu");
    if (!title_said) {
      QWindow* window = frame->windowHandle();
      if (!frame->isVisible() || !window || !window->isExposed()) return;
      const QRect r = bar->actionGeometry(layer_menu->action());
      if (r.isEmpty()) return;
      const QPoint p = bar->mapToGlobal(r.center());
      if (p != title_point) {
        title_point = p;
        title_polls = 0;
        return;
      }
      if (++title_polls < 5) return;
      title_said = true;
      say("title", p);
    }
    TMenuItem* item = child_with_tag(layer_menu, kNewVectorLayer);
    if (!item) return finish("the Layer menu has no new vector-layer item");
    if (!item_said && layer_menu->submenu()->isVisible()) {
      const QRect r = layer_menu->submenu()->actionGeometry(item->action());
      if (r.isEmpty()) return;
      item_said = true;
      say("item", layer_menu->submenu()->mapToGlobal(r.center()));
    }
    paint::Layer* layer = pic->GetCurrentLayer();
    paint::c_view* doc = paint::get_active_view();
    if (!layer || !layer->pen_stroke || !doc || !doc->view || !doc->control) return;
    if (!strokes_said) {
      strokes_said = true;
      std::printf("strokes");
      for (auto [x, y] : {std::pair{40.0, 60.0}, {260.0, 60.0}, {40.0, 160.0}, {260.0, 160.0}}) {
        const paint::Pos2d c = doc->view->PicToScreen(x, y);
        const TPoint s = doc->control->ClientToScreen(TPoint(static_cast<int>(c.x), static_cast<int>(c.y)));
        std::printf(" %d %d", s.x, s.y);
      }
      std::printf("\n");
      std::fflush(stdout);
    }
    const int n = layer->pen_strokes.size();
    if ((count >= 0 || n >= 2) && n != count) {
      count = n;
      std::printf("count %d\n", n);
      std::fflush(stdout);
    }
    paint::TVecPrsForm* editor_form = paint::VecPrsForm;
    if (!editor_form) return finish("no pressure editor window");
    paint::TVecPrs* editor = editor_form->editor;
    paint::c_pen_points* shown = editor->stroke;
    if (!shown || !shown->path || shown->path->items.size() < 2) return;
    if (!dot_said) {
      if (!editor_form->Visible()) editor_form->Show();
      QWidget* w = editor_form->window_widget();
      if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed()) return;
      dot_said = true;
      pressure_before = shown->path->items[1]->pressure;
      const int x = editor->margin + 4 * editor->step;
      const TPoint dot = editor->ClientToScreen(TPoint(x, paint::vec_prs_row_of(pressure_before, editor->ClientHeight())));
      const TPoint top = editor->ClientToScreen(TPoint(x, -5));
      say("dot", QPoint(dot.x, dot.y));
      say("top", QPoint(top.x, top.y));
      return;
    }
    if (!editor->before && shown->path->items[1]->pressure != pressure_before) {
      std::printf("pressure %g\n", shown->path->items[1]->pressure);
      std::fflush(stdout);
      end_poll = polls + 2000 / kPollMs;
    }
  }

  void finish(const char* fault) {
    if (fault) std::printf("fault %s\n", fault);
    std::fflush(stdout);
    Application->Terminate();
  }
};

}  // namespace

int main(int argc, char** argv) {
  process_setup();
  g_language_english = 0;
  TApplication app(argc, argv);
  try {
    app.Initialize();
    app.ShowMainForm = false;
    TMainForm* form = nullptr;
    app.CreateForm(form);
    paint::open_start_pictures({});
    paint::c_paint_app* paint_app = paint::get_app();
    c_run run;
    run.pic = paint_app ? paint_app->new_picture(320, 240, 72, "") : nullptr;
    if (!run.pic) {
      std::printf("fault no picture\n");
      return 1;
    }
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&run] { run.poll(); });
    timer.start(kPollMs);
    app.Run();
  } catch (...) {
    app.HandleException(&app);
  }
  return 0;
}
