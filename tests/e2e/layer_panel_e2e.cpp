// The program as quorvalin starts it, with a new 400x300 picture of three layers ("L0", "L1",
// "L2") and the layer panel in a window of its own at (700, 80), bound to that picture and given
// an idle pass every poll (as its tool window will give it). It reports on stdout, one line each,
// the screen points a script clicks with the X test extension (scripts/layer_panel_e2e.sh):
//   "second X Y"      the middle of the second row's title (from the top: "L1");
//   "slider X1 X2 Y"  the opacity slider's right end, its middle and its row;
//   "blend X Y"       the middle of the blend-mode list;
//   "multiply X Y"    the "乗算" entry while the blend menu is open;
// and, once the current layer's blend mode is multiply:
//   "state NAME OPACITY BLEND RECORDS"  the current layer, its opacity, the list's text and the
//                                       undo records added since the panel was bound.
// It runs on until it is ended, like the program.

#include <QCoreApplication>
#include <QMenu>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "document/compose/blend_key.h"
#include "document/layer.h"
#include "driven_app.h"
#include "panels/layer_panel.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "widgets/layer_ctrls.h"
#include "widgets/menu_list.h"
#include "widgets/slider.h"

namespace {

void say(const char* what, TPoint p) { e2e::say(what, QPoint(p.x, p.y)); }

struct c_run {
  paint::Pic* pic = nullptr;
  TForm* window = nullptr;
  std::unique_ptr<TLayerCtrl1Object> panel;
  size_t records = 0;
  bool said_points = false;
  bool said_multiply = false;
  bool said_state = false;
  std::string last;
  int steady = 0;

  void start() {
    window = create_object<TForm>(nullptr);
    window->SetBorderStyle(bsSizeToolWin);
    window->SetCaption("layer panel");
    window->SetBounds(700, 80, 200, 460);
    panel = std::make_unique<TLayerCtrl1Object>("");
    panel->main_panel->SetParent(window);
    panel->main_panel->SetAlign(alClient);
    window->Show();
    panel->SetPic(pic);
    records = pic->undo_stack.size();
  }

  void poll() {
    if (!pic) return;
    if (!window) start();
    int budget = 10;
    unsigned char done = 1;
    panel->IdleUpdate(&budget, &done);
    if (!said_points) say_points();
    else if (!said_multiply) say_multiply();
    if (!said_state) say_state();
  }

  void say_points() {
    std::vector<TLayerCtrl*> rows;
    for (TLayerCtrl* row : panel->layers->rows)
      if (row->Visible() && row->layer) rows.push_back(row);
    if (rows.size() != 3 || !window->window_widget() || !window->window_widget()->isVisible()) return;
    std::sort(rows.begin(), rows.end(), [](TLayerCtrl* a, TLayerCtrl* b) { return a->content_top < b->content_top; });
    TLayerTitle* title = rows[1]->title;
    const TPoint second =
        rows[1]->ClientToScreen(TPoint(title->Left() + title->Width() / 2, title->Top() + title->Height() / 2));
    TQVSlider* s = panel->opacity_slider;
    const TPoint right = s->ClientToScreen(TPoint(s->Width() - 2, s->Height() / 2));
    const TPoint middle = s->ClientToScreen(TPoint(s->Width() / 2, s->Height() / 2));
    TMenuList* list = panel->blend_list;
    const TPoint blend = list->ClientToScreen(TPoint(list->Width() / 2, list->Height() / 2));
    const std::string now = std::to_string(second.x) + " " + std::to_string(second.y) + " " +
                            std::to_string(right.x) + " " + std::to_string(blend.y);
    if (now != last) {
      last = now;
      steady = 0;
      return;
    }
    if (++steady < 5) return;
    said_points = true;
    say("second", second);
    std::printf("slider %d %d %d\n", right.x, middle.x, right.y);
    say("blend", blend);
  }

  void say_multiply() {
    TMenuItem* root = panel->blend_list->popup->Items();
    TMenuItem* multiply = nullptr;
    for (int i = 0; i < root->Count(); ++i)
      if (root->Items(i)->Caption() == "乗算") multiply = root->Items(i);
    QPoint p;
    if (!e2e::open_item_point(root, multiply, p)) return;
    said_multiply = true;
    e2e::say("multiply", p);
  }

  void say_state() {
    paint::Layer* layer = pic->GetCurrentLayer();
    if (!layer || (layer->blend_key != paint::make_blend_key("mul ") && !layer->blend_plugin)) return;
    said_state = true;
    std::printf("state %s %d %s %d\n", layer->name.c_str(), layer->opacity, panel->blend_list->text.c_str(),
                static_cast<int>(pic->undo_stack.size() - records));
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  c_run run;
  e2e::c_start start;
  start.japanese = true;
  start.new_width = 400;
  start.new_height = 300;
  start.open_arguments = false;
  start.on_new_picture = [&run](paint::Pic* pic) {
    pic->GetLayer(0)->name = "L0";
    pic->NewLayer(1)->name = "L1";
    pic->NewLayer(2)->name = "L2";
    run.pic = pic;
  };
  // The panel and its window go while the program's pictures and listeners still exist.
  auto close_panel = [&run] {
    run.panel.reset();
    if (run.window) run.window->Free();
    run.window = nullptr;
    run.pic = nullptr;
  };
  bool connected = false;
  return e2e::run_driven(argc, argv, start, [&run, &connected, &close_panel] {
    if (!connected && qApp) {
      connected = true;
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, close_panel);
    }
    run.poll();
  });
}
