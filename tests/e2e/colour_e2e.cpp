// A driven run of the colour group on a real display: the program starts as quorvalin does, with
// the pictures named on its command line and the layout of its data root, and reports on stdout,
// one line each, for a script that works it with the X test extension (scripts/colour_e2e.sh):
//   "quorvalin: started"  at the first idle pass, as the program says it;
//   "ring X Y"       once the ring picker and the picture show and have held still: the screen
//                    point of the ring at angle 0 (the hue 150);
//   "picker X Y W H" the ring picker's screen rectangle, for the screenshot's crop;
//   "face R G B"     the button face the ring is drawn on;
//   "centre X Y"     the screen point of the ring picker's centre (inside the triangle);
//   "stroke X0 Y0 X1 Y1"  the screen points of picture points (100, 150) and (300, 150);
//   "hue H"          the active hue, whenever it changes after "ring";
//   "sv S V"         the active saturation and value, whenever they change after "ring";
//   "older X Y W H"  the older picker's screen rectangle, once a style toggle has shown it;
//   "ring_again"     once a second toggle has brought the ring picker back.
// After three minutes without its end it says "fault ..." and ends.
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "app/color_mgr.h"
#include "driven_app.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"
#include "view/pic_view.h"
#include "widgets/hsv_picker.h"

namespace {

constexpr int kMaxPolls = 180 * 1000 / e2e::kPollMs;

bool shown(TWinControl* c) {
  if (!c || !c->Showing()) return false;
  QWidget* w = c->widget();
  if (!w || !w->isVisible()) return false;
  QWidget* top = w->window();
  return top && top->windowHandle() && top->windowHandle()->isExposed();
}

void say_rect(const char* what, TControl* c) {
  const TPoint p = c->ClientToScreen(TPoint(0, 0));
  std::printf("%s %d %d %d %d\n", what, p.x, p.y, c->Width(), c->Height());
  std::fflush(stdout);
}

struct c_run {
  int polls = 0;
  bool ring_said = false;
  e2e::c_steady steady;
  int hue = -1;
  int sv = -1;
  bool older_said = false;
  bool again_said = false;

  void poll() {
    if (++polls >= kMaxPolls) return finish("no end within three minutes");
    paint::ColorMgr* mgr = paint::get_color_mgr();
    if (!mgr || mgr->picker_hosts.empty()) return;
    // The colour group's host: the first one shown (a folded group's host exists too).
    THSVControl* host = mgr->picker_hosts[0];
    for (THSVControl* h : mgr->picker_hosts)
      if (shown(h)) {
        host = h;
        break;
      }
    if (!ring_said) {
      auto* ring = dynamic_cast<v_hsv_ctrl2*>(host->picker);
      paint::c_view* doc = paint::get_active_view();
      if (!ring || !shown(ring) || !doc || !doc->view || !doc->control) return;
      const TPoint p = ring->ClientToScreen(ring->HuePoint(150));
      if (!steady.held(QPoint(p.x, p.y))) return;
      ring_said = true;
      hue = mgr->GetHsv().h;
      e2e::say("ring", QPoint(p.x, p.y));
      say_rect("picker", ring);
      std::printf("face %d %d %d\n", paint::g_btn_face_r, paint::g_btn_face_g, paint::g_btn_face_b);
      const TPoint c = ring->ClientToScreen(TPoint(ring->Width() / 2, ring->Height() / 2));
      std::printf("centre %d %d\n", c.x, c.y);
      sv = mgr->GetHsv().s * 256 + mgr->GetHsv().v;
      std::printf("stroke");
      for (double x : {100.0, 300.0}) {
        const paint::Pos2d c = doc->view->PicToScreen(x, 150.0);
        const TPoint s = doc->control->ClientToScreen(TPoint(static_cast<int>(c.x), static_cast<int>(c.y)));
        std::printf(" %d %d", s.x, s.y);
      }
      std::printf("\n");
      std::fflush(stdout);
      return;
    }
    if (mgr->GetHsv().h != hue) {
      hue = mgr->GetHsv().h;
      std::printf("hue %d\n", hue);
      std::fflush(stdout);
    }
    if (mgr->GetHsv().s * 256 + mgr->GetHsv().v != sv) {
      sv = mgr->GetHsv().s * 256 + mgr->GetHsv().v;
      std::printf("sv %d %d\n", mgr->GetHsv().s, mgr->GetHsv().v);
      std::fflush(stdout);
    }
    if (!older_said) {
      auto* older = dynamic_cast<hsv_old::THSVControl*>(host->picker);
      if (!older || !shown(older)) return;
      older_said = true;
      say_rect("older", older);
      return;
    }
    if (!again_said && dynamic_cast<v_hsv_ctrl2*>(host->picker) && shown(host->picker)) {
      again_said = true;
      std::printf("ring_again\n");
      std::fflush(stdout);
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
  return e2e::run_driven(argc, argv, e2e::c_start{}, [&run] { run.poll(); });
}
