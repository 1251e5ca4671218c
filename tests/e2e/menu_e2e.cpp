// A driven run of the main menu on a real display: the program starts as quorvalin does, shows
// window 0 with a new one-layer picture and then reports on stdout, one line each, for a script
// that clicks with the X test extension (scripts/menu_e2e.sh):
//   "title X Y"   the screen point of the Layer title in the menu bar, once the window is shown;
//   "item X Y"    the screen point of the new-layer item, once the Layer list is open;
//   "layers N"    the picture's layer count, once it has changed or the wait is over.
// It ends by itself after "layers": once the count changed, 20 seconds after "item" without a
// change, or after three minutes. The menus read
// Japanese (新規ﾚｲﾔｰ), the captions a person of the program's first language clicks.

#include <cstdio>

#include "driven_app.h"

namespace {

constexpr int kNewLayer = 0x8501;
constexpr int kMaxPolls = 180 * 1000 / e2e::kPollMs;
// How long the picture may keep one layer once the list has been seen open.
constexpr int kPollsAfterItem = 20 * 1000 / e2e::kPollMs;

// What the run has said so far; the poll says each line once, in order.
struct c_run {
  paint::Pic* pic = nullptr;
  bool title_said = false;
  e2e::c_steady title;
  bool item_said = false;
  int polls = 0;
  int item_poll = 0;

  void poll() {
    ++polls;
    paint::TQuorMenu* menu = e2e::main_menu();
    TMenuItem* layer = menu ? menu->layer_menu : nullptr;
    if (!layer || !e2e::main_menu_bar() || !pic) return finish("the window has no Layer menu");
    QPoint p;
    if (!title_said) {
      if (!e2e::menu_title_point(layer, title, p)) return;
      title_said = true;
      e2e::say("title", p);
    }
    TMenuItem* item = e2e::child_with_tag(layer, kNewLayer);
    if (!item) return finish("the Layer menu has no new-layer item");
    if (!item_said && e2e::open_item_point(layer, item, p)) {
      item_said = true;
      item_poll = polls;
      e2e::say("item", p);
    }
    const bool waited = polls >= kMaxPolls || (item_said && polls - item_poll >= kPollsAfterItem);
    if (pic->GetLayerCount() != 1 || waited) finish(nullptr);
  }

  void finish(const char* fault) {
    if (fault) std::printf("fault %s\n", fault);
    std::printf("layers %d\n", pic ? pic->GetLayerCount() : 0);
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
