// The program as quorvalin starts it (the pictures named on the command line, "quorvalin:
// started" after start-up), reporting on stdout the points of the layer list that a script
// clicks with the X test extension (scripts/layers_e2e.sh). Once the active picture has three
// layers and the list in the right column shows three rows that have held still for a quarter
// second, it says, one line each:
//   "layers A|B|C"   the layer names, bottom to top;
//   "top X Y"        the screen point of the middle of the top row's title;
//   "bottom X Y"     a point of the lower half of the bottom row's title;
//   "eye X Y"        the middle of the second row's visibility button.
// Before that, once the picture shows, "canvas X Y": the middle of its canvas control, whatever
// columns stand beside it. It runs on until it is ended, like the program.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/qv_pages.h"
#include "document/layer.h"
#include "document/selection/alpha_channels.h"
#include "driven_app.h"
#include "panels/panel_column.h"
#include "view/doc_view.h"
#include "widgets/layer_ctrls.h"

namespace {

void say(const char* what, TPoint p) { e2e::say(what, QPoint(p.x, p.y)); }

// The layer list of window 0's right column, null while there is none.
TLayerCtrls* layer_list() {
  paint::TQuorvalinForm* form = paint::main_form_at(0);
  if (!form || !form->pages) return nullptr;
  for (paint::TQVPanel2* column : form->pages->columns) {
    paint::c_ctrl_list* group = column->find_group(20);
    paint::c_ctrl_info* entry = group ? group->find_entry(4097) : nullptr;
    if (auto* list = entry ? dynamic_cast<TLayerCtrls*>(entry->control) : nullptr; list && list->Visible()) return list;
  }
  return nullptr;
}

struct c_run {
  bool said = false;
  std::string last;
  int steady = 0;
  bool canvas_said = false;
  e2e::c_steady canvas_steady;

  void poll() {
    if (!canvas_said) {
      paint::c_view* view = paint::get_active_view();
      TControl* control = view ? view->control : nullptr;
      if (!control || control->Width() <= 0) return;
      const TPoint c = control->ClientToScreen(TPoint(control->Width() / 2, control->Height() / 2));
      if (!canvas_steady.held(QPoint(c.x, c.y))) return;
      canvas_said = true;
      say("canvas", c);
    }
    if (said) return;
    paint::Pic* pic = paint::get_current_pic();
    TLayerCtrls* list = layer_list();
    if (!pic || !list || pic->GetLayerCount() != 3) return;
    std::vector<TLayerCtrl*> rows;
    for (TLayerCtrl* row : list->rows)
      if (row->Visible() && row->layer) rows.push_back(row);
    if (rows.size() != 3) return;
    std::sort(rows.begin(), rows.end(), [](TLayerCtrl* a, TLayerCtrl* b) { return a->content_top < b->content_top; });
    TLayerTitle* top = rows[0]->title;
    TLayerTitle* bottom = rows[2]->title;
    TVisibleButton* eye = rows[1]->visible_button;
    const TPoint t = rows[0]->ClientToScreen(TPoint(top->Left() + top->Width() / 2, top->Top() + top->Height() / 2));
    const TPoint b =
        rows[2]->ClientToScreen(TPoint(bottom->Left() + bottom->Width() / 2, bottom->Top() + bottom->Height() * 3 / 4));
    const TPoint e = rows[1]->ClientToScreen(TPoint(eye->Left() + eye->Width() / 2, eye->Top() + eye->Height() / 2));
    // Said once the rows have held their places for a quarter second.
    const std::string now = std::to_string(t.x) + " " + std::to_string(t.y) + " " + std::to_string(b.y) + " " +
                            std::to_string(e.x) + " " + std::to_string(e.y);
    if (now != last) {
      last = now;
      steady = 0;
      return;
    }
    if (++steady < 5) return;
    said = true;
    std::string names;
    for (int i = 0; i < 3; ++i) {
      if (i) names += '|';
      names += pic->GetLayer(i)->name;
    }
    std::printf("layers %s\n", names.c_str());
    say("top", t);
    say("bottom", b);
    say("eye", e);
  }
};

}  // namespace

int main(int argc, char** argv) {
  c_run run;
  return e2e::run_driven(argc, argv, e2e::c_start{}, [&run] { run.poll(); });
}
