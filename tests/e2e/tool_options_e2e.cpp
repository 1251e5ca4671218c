// The program as quorvalin starts it, reporting on stdout what scripts/tool_options_e2e.sh cannot
// see for itself, one line each time it changes:
//   "bucket X Y"          the screen centre of the tool panel's bucket button, once it shows;
//   "slider L R Y"        the screen points of the shown bucket control's tolerance slider track
//                         (left end, right end, middle height), once it shows;
//   "tolerance V"         the value of setting 10204.

#include <cstdio>
#include <string>

#include "driven_app.h"
#include "foundation/config.h"
#include "panels/panel_column.h"
#include "panels/tool_option_ctrls.h"
#include "panels/tool_option_panel.h"
#include "panels/tool_panel.h"
#include "platform/gui/controls.h"
#include "widgets/tool_button.h"

namespace {

paint::TToolOptionPanel* find_option_panel() {
  paint::c_paint_app* app = paint::get_app();
  if (!app) return nullptr;
  for (sgui::TWinControl2* c : app->idle_win_controls)
    if (auto* p = dynamic_cast<paint::TToolOptionPanel*>(c); p && p->Showing()) return p;
  return nullptr;
}

paint::TToolPanel* find_tool_panel(paint::TToolOptionPanel* options) {
  auto* column = options ? dynamic_cast<paint::TQVPanel*>(options->Parent()) : nullptr;
  paint::c_ctrl_list* group = column ? column->find_group(60) : nullptr;
  paint::c_ctrl_info* entry = group ? group->find_entry(7685) : nullptr;
  return entry ? dynamic_cast<paint::TToolPanel*>(entry->control) : nullptr;
}

struct c_watch {
  std::string bucket_line, slider_line, tolerance_line;

  static void say(std::string& last, const std::string& line) {
    if (line == last) return;
    last = line;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

  void poll() {
    char text[200];
    paint::TToolOptionPanel* options = find_option_panel();
    if (paint::TToolPanel* tools = find_tool_panel(options); tools && tools->Showing()) {
      for (paint::TQVToolButton* b : tools->buttons)
        if (b->tool == 8) {
          const TPoint p = tools->ClientToScreen(TPoint(b->Left() + b->Width() / 2, b->Top() + b->Height() / 2));
          std::snprintf(text, sizeof text, "bucket %d %d", p.x, p.y);
          say(bucket_line, text);
        }
    }
    if (options && options->shown && options->shown->tool == 8 && options->shown->control) {
      auto* ctrl = static_cast<paint::TBucketOptionCtrl*>(options->shown->control);
      TQVSlider* s = ctrl->tolerance;
      if (s->Showing()) {
        const TPoint a = ctrl->ClientToScreen(TPoint(s->Left() + 5, s->Top() + s->Height() - 4));
        const TPoint b = ctrl->ClientToScreen(TPoint(s->Left() + s->Width() - 5, s->Top() + s->Height() - 4));
        std::snprintf(text, sizeof text, "slider %d %d %d", a.x, b.x, a.y);
        say(slider_line, text);
      }
    }
    if (paint::c_config* config = get_config())
      if (paint::c_i_param* p = config->find_i_param(10204); p && p->var) {
        std::snprintf(text, sizeof text, "tolerance %d", *p->var);
        say(tolerance_line, text);
      }
  }
};

}  // namespace

int main(int argc, char** argv) {
  c_watch watch;
  return e2e::run_driven(argc, argv, e2e::c_start{}, [&watch] { watch.poll(); });
}
