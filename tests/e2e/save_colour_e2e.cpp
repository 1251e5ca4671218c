// A driven run for scripts/save_colour_e2e.sh: the program starts as quorvalin does, with the
// pictures named on its command line and the layout of its data root, and reports on stdout, one
// line each:
//   "quorvalin: started"  at the first idle pass, as the program says it;
//   "rgb RX RY GX GY BX BY"  once the colour group's RGB sliders and the picture show and have
//                    held still: the screen points of the three sliders' tracks;
//   "colour R G B"   the drawing colour, with "rgb" and whenever it changes after;
//   "layers N"       the active picture's layers, with "rgb" and whenever their count changes.
// After three minutes without its end it says "fault ..." and ends.
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "app/color_mgr.h"
#include "driven_app.h"
#include "widgets/color_sliders.h"

namespace {

constexpr int kMaxPolls = 180 * 1000 / e2e::kPollMs;

bool shown(TWinControl* c) {
  if (!c || !c->Showing()) return false;
  QWidget* w = c->widget();
  if (!w || !w->isVisible()) return false;
  QWidget* top = w->window();
  return top && top->windowHandle() && top->windowHandle()->isExposed();
}

// The RGB sliders the colour manager tells, the first one shown.
TRGBControl* shown_rgb_sliders(paint::ColorMgr* mgr) {
  for (int i = 0; i < mgr->listeners.size(); ++i)
    if (auto* ui = dynamic_cast<TRGBControl::c_rgb_color_ui*>(mgr->listeners[static_cast<size_t>(i)]))
      if (shown(ui->owner)) return ui->owner;
  return nullptr;
}

// A point on the slider's track, away from its caption and value text.
TPoint track_point(TControl* slider) {
  return slider->ClientToScreen(TPoint(slider->Width() / 2, slider->Height() - 5));
}

struct c_run {
  int polls = 0;
  bool said = false;
  e2e::c_steady steady;
  uint32_t colour = 0;
  int layers = -1;

  void poll() {
    if (++polls >= kMaxPolls) return finish("no end within three minutes");
    paint::ColorMgr* mgr = paint::get_color_mgr();
    paint::Pic* pic = dynamic_cast<paint::Pic*>(paint::get_current_cpicture());
    if (!mgr || !pic) return;
    if (!said) {
      TRGBControl* rgb = shown_rgb_sliders(mgr);
      if (!rgb) return;
      const TPoint r = track_point(rgb->red), g = track_point(rgb->green), b = track_point(rgb->blue);
      if (!steady.held(QPoint(r.x, r.y))) return;
      said = true;
      std::printf("rgb %d %d %d %d %d %d\n", r.x, r.y, g.x, g.y, b.x, b.y);
      say_colour(mgr->GetColor());
      say_layers(pic->GetLayerCount());
      return;
    }
    if (mgr->GetColor() != colour) say_colour(mgr->GetColor());
    if (pic->GetLayerCount() != layers) say_layers(pic->GetLayerCount());
  }

  void say_colour(uint32_t c) {
    colour = c;
    std::printf("colour %u %u %u\n", c & 255, (c >> 8) & 255, (c >> 16) & 255);
    std::fflush(stdout);
  }

  void say_layers(int n) {
    layers = n;
    std::printf("layers %d\n", n);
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
