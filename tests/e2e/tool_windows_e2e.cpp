// The floating tool windows driven on a real display: the program starts as quorvalin does, with
// the picture named on its command line and the layout of its data root, and reports on stdout,
// one line each, for scripts/tool_windows_e2e.sh:
//   "quorvalin: started"   at the first idle pass, as the program says it;
//   "windows KEY..."       the tool windows shown once start-up is over, in their order;
//   "brush_set L T"        the brush-set window's place (its layout puts it where no screen is);
//   "new X Y"              once the layer window shows and has held still: its new-layer button;
//   "slider X1 X2 Y"       its opacity slider's right end, its middle and its row;
//   "ring X Y"             once the colour window shows and has held still: the point of its ring
//                          picker at the hue 150 (the picker's middle when it shows no ring);
//   "centre X Y"           the middle of that picker (inside the ring's triangle);
//   "stroke X0 Y0 X1 Y1"   the screen points of picture points (100, 150) and (300, 150);
//   "colour R G B"         the drawing colour, whenever it changes after "ring".
// After three minutes without its end it says "fault ..." and ends.

#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <string>

#include "app/color_mgr.h"
#include "driven_app.h"
#include "panels/color_panel.h"
#include "panels/layer_panel.h"
#include "panels/tool_form.h"
#include "platform/gui/buttons.h"
#include "platform/gui/stdctrls.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "view/pic_view.h"
#include "widgets/hsv_picker.h"
#include "widgets/slider.h"

namespace {

constexpr int kMaxPolls = 180 * 1000 / e2e::kPollMs;

// A control shows when it and its window do (a windowless control through its parent's widget).
bool shown(TControl* c) {
  if (!c || !c->Visible()) return false;
  TWinControl* host = dynamic_cast<TWinControl*>(c);
  if (!host) host = c->Parent();
  auto* w = host ? host->widget() : nullptr;
  if (!w || !host->Showing() || !w->isVisible()) return false;
  QWidget* top = w->window();
  return top && top->windowHandle() && top->windowHandle()->isExposed();
}

TPoint centre_of(TControl* c) { return c->ClientToScreen(TPoint(c->Width() / 2, c->Height() / 2)); }

struct c_run {
  int polls = 0;
  bool windows_said = false;
  bool layer_said = false;
  bool ring_said = false;
  e2e::c_steady layer_steady, ring_steady;
  uint32_t colour = 0;

  void poll() {
    if (++polls >= kMaxPolls) return finish("no end within three minutes");
    paint::c_paint_app* app = paint::get_app();
    if (!app) return;
    if (!windows_said) {
      windows_said = true;
      std::string keys;
      for (TToolForm* f : app->tool_forms)
        if (f->Visible()) {
          keys += ' ';
          keys += f->key.c_str();
        }
      std::printf("windows%s\n", keys.c_str());
      if (TToolForm* f = paint::find_tool_form("brush_set_form")) std::printf("brush_set %d %d\n", f->Left(), f->Top());
      std::fflush(stdout);
    }
    if (!layer_said) say_layer();
    if (!ring_said) say_ring();
    else if (paint::get_draw_color() != colour) say_colour();
  }

  void say_layer() {
    TToolForm* form = paint::find_tool_form("layer_form");
    if (!form || !form->layer_object || !shown(form->layer_object->new_layer_button)) return;
    TLayerCtrl1Object* panel = form->layer_object.get();
    const TPoint add = centre_of(panel->new_layer_button);
    if (!layer_steady.held(QPoint(add.x, add.y))) return;
    layer_said = true;
    e2e::say("new", QPoint(add.x, add.y));
    TQVSlider* s = panel->opacity_slider;
    const TPoint right = s->ClientToScreen(TPoint(s->Width() - 2, s->Height() / 2));
    const TPoint middle = s->ClientToScreen(TPoint(s->Width() / 2, s->Height() / 2));
    std::printf("slider %d %d %d\n", right.x, middle.x, right.y);
    std::fflush(stdout);
  }

  void say_ring() {
    TToolForm* form = paint::find_tool_form("color_form");
    paint::c_view* doc = paint::get_active_view();
    if (!form || !form->color_object || !doc || !doc->view || !doc->control) return;
    THSVControl* host = form->color_object->picker;
    THSVControlBase* picker = host ? host->picker : nullptr;
    if (!picker || !shown(picker)) return;
    auto* ring = dynamic_cast<v_hsv_ctrl2*>(picker);
    const TPoint centre = centre_of(picker);
    const TPoint hue = ring ? ring->ClientToScreen(ring->HuePoint(150)) : centre;
    if (!ring_steady.held(QPoint(hue.x, hue.y))) return;
    ring_said = true;
    e2e::say("ring", QPoint(hue.x, hue.y));
    e2e::say("centre", QPoint(centre.x, centre.y));
    std::printf("stroke");
    for (double x : {100.0, 300.0}) {
      const paint::Pos2d c = doc->view->PicToScreen(x, 150.0);
      const TPoint s = doc->control->ClientToScreen(TPoint(static_cast<int>(c.x), static_cast<int>(c.y)));
      std::printf(" %d %d", s.x, s.y);
    }
    std::printf("\n");
    std::fflush(stdout);
    colour = paint::get_draw_color();
  }

  void say_colour() {
    colour = paint::get_draw_color();
    std::printf("colour %u %u %u\n", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    std::fflush(stdout);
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
  return e2e::run_driven(argc, argv, e2e::c_start{}, [&run] { run.poll(); });
}
