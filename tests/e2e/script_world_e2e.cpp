// The program as quorvalin runs it (the pictures named on the command line open in window 0, the
// "quorvalin: started" line), reporting on stdout what a script driving the layer controls, the
// script console and a menu script cannot see for itself (scripts/script_world_e2e.sh), one line
// each:
//   "title X Y"        the Script menu's title in window 0's menu bar, once it has held;
//   "newlayer X Y"     the layer controls' new-layer button, once the picture shows one layer;
//   "slider XR XM Y"   their opacity slider: a point at its right end, its middle and its row;
//   "item X Y"         the console entry, the first time the Script list is open;
//   "memo X Y"         the console's text area and
//   "run X Y"          its 実行 button, once the console shows;
//   "console WIN"      the console's X window;
//   "out<N> TEXT"      after the console's N-th run, each output line it added, but the engine's
//                      information lines, then
//   "ran<N> TEXT"      its last output line ("-" when none);
//   "view L T R B"     the screen points of the picture's corners, after the second run;
//   "shapes X Y"       the 図形 entry, when the Script list opens after the second run;
//   "circle X Y"       its クリックした所に円 entry, once that list is open;
//   "waiting X Y"      the screen point of the picture point (200, 80), once a script waits for
//                      a click on the view;
//   "picked S L O"     once the click is taken and the script is over: the pick's status, the
//                      picture's layer count and the current layer's opacity;
//   "layercontrols W"  just before "newlayer": "window" for the floating layer window's controls,
//                      "column" for those of window 0's panel columns (when no layer window shows).
// It runs until it is ended like the program (SIGTERM).

#include <cmath>
#include <cstdio>
#include <string>

#include "app/qv_pages.h"
#include "commands/command_ids.h"
#include "document/layer.h"
#include "document/selection/alpha_channels.h"
#include "driven_app.h"
#include "panels/layer_panel.h"
#include "panels/panel_column.h"
#include "panels/tool_form.h"
#include "platform/gui/buttons.h"
#include "platform/gui/controls.h"
#include "platform/gui/stdctrls.h"
#include "script/script_form.h"
#include "script/script_host.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "widgets/layer_panel_rows.h"
#include "widgets/slider.h"

namespace {

constexpr int kMaxPolls = 300 * 1000 / e2e::kPollMs;

bool shown(TControl* c) {
  for (TControl* p = c; p; p = p->Parent())
    if (!p->Visible()) return false;
  return c != nullptr;
}

TPoint on_screen(TControl* c, TPoint local) {
  if (auto* w = dynamic_cast<TWinControl*>(c)) return w->ClientToScreen(local);
  return c->Parent()->ClientToScreen(TPoint(c->Left() + local.x, c->Top() + local.y));
}

// The entry of a window-0 panel column's group, null when no column shows it.
TControl* column_control(int group, int id) {
  paint::TQuorvalinForm* form = paint::main_form_at(0);
  if (!form || !form->pages) return nullptr;
  for (paint::TQVPanel2* column : form->pages->columns) {
    paint::c_ctrl_list* g = column->find_group(group);
    paint::c_ctrl_info* e = g ? g->find_entry(id) : nullptr;
    if (e && shown(e->control)) return e->control;
  }
  return nullptr;
}

// The layer panel of a tool window, for tool windows that carry one (a member `layer_object`);
// false for any other window.
template <typename Form>
auto window_layer_controls(Form* form, TControl*& new_layer, TQVSlider*& opacity, int)
    -> decltype(form->layer_object->new_layer_button, bool()) {
  if (!form->layer_object) return false;
  new_layer = form->layer_object->new_layer_button;
  opacity = form->layer_object->opacity_slider;
  return true;
}
template <typename Form>
bool window_layer_controls(Form*, TControl*&, TQVSlider*&, long) {
  return false;
}

// The new-layer button and the opacity slider the script clicks and drags: the layer window's
// when it shows, else those of the layer group of window 0's panel columns.
bool layer_controls(TControl*& new_layer, TQVSlider*& opacity, const char*& where) {
  if (paint::c_paint_app* app = paint::get_app())
    for (TToolForm* form : app->tool_forms)
      if (form->key == "layer_form" && form->Visible() && window_layer_controls(form, new_layer, opacity, 0) &&
          shown(new_layer) && shown(opacity)) {
        where = "window";
        return true;
      }
  auto* head = dynamic_cast<paint::TLayerPanel1*>(column_control(20, 4098));
  auto* bar = dynamic_cast<paint::TLayerPanel2*>(column_control(20, 4099));
  if (!head || !bar) return false;
  new_layer = bar->new_layer;
  opacity = head->opacity_slider;
  where = "column";
  return shown(new_layer) && shown(opacity);
}

void say(const char* what, TPoint p) { e2e::say(what, QPoint(p.x, p.y)); }

void say_line(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

QPoint centre_of(TWinControl* control) {
  QWidget* w = control->window_widget();
  return w->mapToGlobal(w->rect().center());
}

struct c_run {
  int polls = 0;
  bool done = false;
  bool title_said = false, layers_said = false, item_said = false, console_said = false;
  bool view_said = false, shapes_said = false, circle_said = false, waiting_said = false;
  int runs_said = 0;
  int lines_said = 0;
  e2e::c_steady title, layers, slider;

  void poll() {
    if (done) return;
    if (++polls >= kMaxPolls) return finish("the run did not end within five minutes");
    paint::TQuorMenu* menu = e2e::main_menu();
    TMenuItem* script = menu ? menu->script_menu : nullptr;
    if (!script || !e2e::main_menu_bar()) return;
    paint::Pic* pic = paint::get_current_pic();
    paint::c_view* active = paint::get_active_view();
    paint::CanvasView* view = active ? active->canvas_view() : nullptr;
    if (!pic || !view || !view->control) return;
    QPoint q;
    if (!title_said && e2e::menu_title_point(script, title, q)) {
      title_said = true;
      e2e::say("title", q);
    }
    if (!layers_said && pic->GetLayerCount() == 1) {
      TControl* new_layer = nullptr;
      TQVSlider* opacity = nullptr;
      const char* where = "";
      if (layer_controls(new_layer, opacity, where)) {
        const TPoint b = on_screen(new_layer, TPoint(new_layer->Width() / 2, new_layer->Height() / 2));
        const TPoint right = opacity->ClientToScreen(TPoint(opacity->Width() - 2, opacity->Height() / 2));
        const TPoint middle = opacity->ClientToScreen(TPoint(opacity->Width() / 2, opacity->Height() / 2));
        const bool button_held = layers.held(QPoint(b.x, b.y));
        if (slider.held(QPoint(right.x, right.y)) && button_held) {
          layers_said = true;
          say_line(std::string("layercontrols ") + where);
          say("newlayer", b);
          std::printf("slider %d %d %d\n", right.x, middle.x, right.y);
          std::fflush(stdout);
        }
      }
    }
    QMenu* list = script->submenu();
    paint::vsk::TScriptForm* console =
        paint::vsk::script_host ? paint::vsk::script_host->console(false) : nullptr;
    if (!item_said && list && list->isVisible()) {
      TMenuItem* item = e2e::child_with_tag(script, paint::cmd_script_first);
      if (!item) return finish("the Script menu has no console entry");
      if (e2e::open_item_point(script, item, q)) {
        item_said = true;
        e2e::say("item", q);
      }
    }
    if (!console_said && console && console->Visible()) {
      QWindow* window = console->window_widget()->windowHandle();
      if (!window || !window->isExposed()) return;
      console_said = true;
      e2e::say("memo", centre_of(console->script_memo));
      e2e::say("run", centre_of(console->run_button));
      say_line("console " + std::to_string(console->window_widget()->winId()));
    }
    // A run's check and build let the loop turn: its line waits until it has run.
    if (console_said && console->run_counter > runs_said && !paint::vsk::script_host->building() &&
        !paint::vsk::script_host->busy()) {
      runs_said = console->run_counter;
      std::string last = "-";
      console->flush_output();
      TStrings* lines = console->output_memo->Lines();
      for (; lines_said < lines->Count(); ++lines_said) {
        const std::string line = lines->Strings(lines_said);
        if (line.rfind("[INFO]", 0) != 0) say_line("out" + std::to_string(runs_said) + " " + line);
      }
      for (int i = lines->Count() - 1; i >= 0; --i) {
        const std::string line = lines->Strings(i);
        if (line.rfind("[INFO]", 0) == 0) continue;
        last = line;
        break;
      }
      say_line("ran" + std::to_string(runs_said) + " " + last);
    }
    if (runs_said < 2) return;
    if (!view_said) {
      const paint::Pos2d a = view->PicToScreen(0, 0), b = view->PicToScreen(pic->width, pic->height);
      const TPoint sa = view->control->ClientToScreen(TPoint(std::lround(a.x), std::lround(a.y)));
      const TPoint sb = view->control->ClientToScreen(TPoint(std::lround(b.x), std::lround(b.y)));
      view_said = true;
      say_line("view " + std::to_string(sa.x) + " " + std::to_string(sa.y) + " " + std::to_string(sb.x) + " " +
               std::to_string(sb.y));
    }
    TMenuItem* shapes = nullptr;
    for (int i = 0; i < script->Count(); ++i)
      if (script->Items(i)->Caption() == "図形") shapes = script->Items(i);
    if (!shapes) return finish("the Script menu has no 図形 entry");
    if (!shapes_said && list && list->isVisible() && e2e::open_item_point(script, shapes, q)) {
      shapes_said = true;
      e2e::say("shapes", q);
    }
    TMenuItem* circle = e2e::child_with_tag(shapes, paint::cmd_script_first + 1);
    if (shapes_said && !circle_said && e2e::open_item_point(shapes, circle, q)) {
      circle_said = true;
      e2e::say("circle", q);
    }
    if (!waiting_said && view->pick_pending) {
      const paint::Pos2d p = view->PicToScreen(200, 80);
      waiting_said = true;
      say("waiting", view->control->ClientToScreen(TPoint(std::lround(p.x), std::lround(p.y))));
    }
    if (waiting_said && !view->pick_pending && !paint::vsk::script_host->busy()) {
      paint::Layer* layer = pic->GetCurrentLayer();
      say_line("picked " + std::to_string(view->pick_result) + " " + std::to_string(pic->GetLayerCount()) + " " +
               std::to_string(layer ? layer->opacity : -1));
      done = true;
    }
  }

  void finish(const char* fault) {
    std::printf("fault %s\n", fault);
    std::fflush(stdout);
    done = true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  c_run run;
  e2e::c_start start;
  start.japanese = true;
  return e2e::run_driven(argc, argv, start, [&run] { run.poll(); });
}
