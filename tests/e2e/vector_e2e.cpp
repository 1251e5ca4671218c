// A driven run of pen-stroke editing on a real display: the program starts as quorvalin does,
// shows window 0 with a new one-layer picture and reports on stdout, one line each, for a script
// that works it with the X test extension (scripts/vector_e2e.sh):
//   "title X Y"    the screen point of the Layer title in the menu bar, once the window is shown;
//   "item X Y"     the screen point of the new vector-layer item, once the Layer list is open;
//   "strokes AX AY BX BY CX CY DX DY"  once the current layer is a pen-stroke layer: the screen
//                  points of picture points (40, 60), (260, 60), (40, 160) and (260, 160), where
//                  the script draws its two strokes (A to B, C to D);
//   "count N"      the layer's stroke count, once two strokes are drawn and whenever it changes;
//   "window X Y"   the screen point of the Window title in the menu bar, once the window is shown;
//   "prs X Y"      the screen point of the vector prs item, once the Window list is open;
//   "editor X Y"   the screen point of the pressure editor's top left corner, once Window > vector
//                  prs has shown its window and the window has the keys;
//   "dot X Y" and "top X Y"  once the pressure editor shows a stroke: the screen point of item 1's
//                  first dot and the point above the editor's top edge at the same x;
//   "pressure P"   item 1's pressure once a release in the editor has changed it.
// It ends by itself two seconds after "pressure", or after three minutes ("fault ..." first).

#include <cstdio>

#include "document/layer.h"
#include "document/pen_points.h"
#include "document/vec_path.h"
#include "panels/vec_prs.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "driven_app.h"

namespace {

constexpr int kNewVectorLayer = 0x8507;
constexpr int kVectorPressure = 0x8D1A;
constexpr int kMaxPolls = 180 * 1000 / e2e::kPollMs;

struct c_run {
  paint::Pic* pic = nullptr;
  bool title_said = false, item_said = false, strokes_said = false, dot_said = false;
  bool window_said = false, prs_said = false, editor_said = false;
  e2e::c_steady title, window_title;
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
    paint::TQuorMenu* menu = e2e::main_menu();
    TMenuItem* layer_menu = menu ? menu->layer_menu : nullptr;
    if (!layer_menu || !e2e::main_menu_bar()) return finish("the window has no Layer menu");
    QPoint p;
    if (!title_said) {
      if (!e2e::menu_title_point(layer_menu, title, p)) return;
      title_said = true;
      e2e::say("title", p);
    }
    TMenuItem* window_menu = menu->window_menu;
    TMenuItem* prs = window_menu ? e2e::child_with_tag(window_menu, kVectorPressure) : nullptr;
    if (!prs) return finish("the Window menu has no vector prs item");
    if (!window_said) {
      if (!e2e::menu_title_point(window_menu, window_title, p)) return;
      window_said = true;
      e2e::say("window", p);
    }
    if (!prs_said && e2e::open_item_point(window_menu, prs, p)) {
      prs_said = true;
      e2e::say("prs", p);
    }
    TMenuItem* item = e2e::child_with_tag(layer_menu, kNewVectorLayer);
    if (!item) return finish("the Layer menu has no new vector-layer item");
    if (!item_said && e2e::open_item_point(layer_menu, item, p)) {
      item_said = true;
      e2e::say("item", p);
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
    QWidget* w = editor_form->window_widget();
    if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed()) return;
    if (!editor_said) {
      if (!editor_form->Active()) return;
      editor_said = true;
      e2e::say("editor", w->mapToGlobal(QPoint(0, 0)));
    }
    paint::TVecPrs* editor = editor_form->editor;
    paint::c_pen_points* shown = editor->stroke;
    if (!shown || !shown->path || shown->path->items.size() < 2) return;
    if (!dot_said) {
      dot_said = true;
      pressure_before = shown->path->items[1]->pressure;
      const int x = editor->margin + 4 * editor->step;
      const TPoint dot = editor->ClientToScreen(TPoint(x, paint::vec_prs_row_of(pressure_before, editor->ClientHeight())));
      const TPoint top = editor->ClientToScreen(TPoint(x, -5));
      e2e::say("dot", QPoint(dot.x, dot.y));
      e2e::say("top", QPoint(top.x, top.y));
      return;
    }
    if (!editor->before && shown->path->items[1]->pressure != pressure_before) {
      std::printf("pressure %g\n", shown->path->items[1]->pressure);
      std::fflush(stdout);
      end_poll = polls + 2000 / e2e::kPollMs;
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
  c_run run;
  e2e::c_start start;
  start.japanese = true;
  start.new_width = 320;
  start.new_height = 240;
  start.open_arguments = false;
  start.announce = false;
  start.on_new_picture = [&run](paint::Pic* pic) { run.pic = pic; };
  return e2e::run_driven(argc, argv, start, [&run] { run.poll(); });
}
