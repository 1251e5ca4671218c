// A driven run of the tool box on a real display: the program starts as quorvalin does and
// reports on stdout, one line each, for scripts/tool_box_e2e.sh:
//   "box X Y W H"  the tool box's client area on the screen, once it shows and holds still;
//   "zoom X Y"     the centre of its zoom button;
//   "brush X Y"    the centre of its brush button;
//   "tip TEXT"     the text of the hint shown, each time one shows with another text;
//   "main ID"      the X window of window 0, which the script gives the keyboard;
//   "tool N"       the selected tool, each time it changes;
//   "hidden"       the tool box went (after a Tab);
//   "shown"        it came back (after the next Tab);
//   "window X Y"   the Window menu's title, once the box came back;
//   "save X Y"     the ﾚｲｱｳﾄ保存 item, once the Window list is open;
//   "one X Y"      its item 1, once that list is open.
// The script ends the program with SIGTERM. Menus read Japanese, as a person of the program's
// first language clicks them.

#include <QToolTip>
#include <QWidget>
#include <cstdio>
#include <string>

#include "app/tool_box.h"
#include "commands/command_ids.h"
#include "driven_app.h"
#include "tools/tool_data.h"

namespace {

struct c_run {
  bool box_said = false, hidden_said = false, shown_said = false;
  bool window_said = false, save_said = false, one_said = false, main_said = false;
  e2e::c_steady box_steady, title;
  int tool = -1;
  std::string tip;

  void poll() {
    const std::string shown = QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    if (shown != tip) {
      tip = shown;
      if (!tip.empty()) {
        std::printf("tip %s\n", tip.c_str());
        std::fflush(stdout);
      }
    }
    if (c_tool_data_tool() != tool) {
      tool = c_tool_data_tool();
      std::printf("tool %d\n", tool);
      std::fflush(stdout);
    }
    paint::TToolBoxForm* box = paint::get_tool_box();
    if (!box) return;
    if (!main_said) {
      paint::TQuorvalinForm* form = paint::main_form_at(0);
      QWidget* frame = form ? form->window_widget() : nullptr;
      if (frame && frame->isVisible()) {
        main_said = true;
        std::printf("main %llu\n", static_cast<unsigned long long>(frame->winId()));
        std::fflush(stdout);
      }
    }
    QWidget* frame = box->window_widget();
    const bool showing = frame && frame->isVisible() && frame->windowHandle() && frame->windowHandle()->isExposed();
    if (!box_said) {
      if (!showing) return;
      const TPoint origin = box->ClientOrigin();
      if (!box_steady.held(QPoint(origin.x, origin.y))) return;
      box_said = true;
      std::printf("box %d %d %d %d\n", origin.x, origin.y, box->ClientWidth(), box->ClientHeight());
      const TPoint zoom =
          box->zoom_btn->ClientToScreen(TPoint(box->zoom_btn->Width() / 2, box->zoom_btn->Height() / 2));
      e2e::say("zoom", QPoint(zoom.x, zoom.y));
      const TPoint brush =
          box->brush_btn->ClientToScreen(TPoint(box->brush_btn->Width() / 2, box->brush_btn->Height() / 2));
      e2e::say("brush", QPoint(brush.x, brush.y));
      return;
    }
    if (!hidden_said) {
      if (box->Visible()) return;
      hidden_said = true;
      std::printf("hidden\n");
      std::fflush(stdout);
      return;
    }
    if (!shown_said) {
      if (!showing) return;
      shown_said = true;
      std::printf("shown\n");
      std::fflush(stdout);
      return;
    }
    paint::TQuorMenu* menu = e2e::main_menu();
    TMenuItem* window = menu ? menu->window_menu : nullptr;
    if (!window) return;
    QPoint p;
    if (!window_said) {
      if (!e2e::menu_title_point(window, title, p)) return;
      window_said = true;
      e2e::say("window", p);
    }
    TMenuItem* save = e2e::child_with_tag(window, paint::cmd_window_save_layout);
    if (!save_said && e2e::open_item_point(window, save, p)) {
      save_said = true;
      e2e::say("save", p);
    }
    TMenuItem* one = save ? e2e::child_with_tag(save, paint::cmd_window_save_layout_1) : nullptr;
    if (save_said && !one_said && e2e::open_item_point(save, one, p)) {
      one_said = true;
      e2e::say("one", p);
    }
  }

  static int c_tool_data_tool() {
    paint::c_tool_data* data = paint::get_tool_data();
    return data ? data->tool : -1;
  }
};

}  // namespace

int main(int argc, char** argv) {
  c_run run;
  e2e::c_start start;
  start.japanese = true;
  start.open_arguments = false;
  return e2e::run_driven(argc, argv, start, [&run] { run.poll(); });
}
