// A driven run of the main menu on a real display: the program starts as quorvalin does, shows
// window 0 with a new one-layer picture and then reports on stdout, one line each, for a script
// that clicks with the X test extension (scripts/menu_e2e.sh):
//   "title X Y"   the screen point of the Layer title in the menu bar, once the window is shown;
//   "item X Y"    the screen point of the new-layer item, once the Layer list is open;
//   "layers N"    the picture's layer count, once it has changed or the wait is over.
// It ends by itself after "layers": once the count changed, 20 seconds after "item" without a
// change, or after three minutes. The menus read
// Japanese (新規ﾚｲﾔｰ), the captions a person of the program's first language clicks.

#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <vector>

#include "app/app.h"
#include "app/quorvalin_form.h"
#include "app/startup.h"
#include "commands/quor_menu.h"
#include "document/pic.h"
#include "platform/gui/application.h"
#include "platform/gui/menus.h"
#include "platform/language.h"
#include "platform/process_setup.h"

namespace {

constexpr int kNewLayer = 0x8501;
constexpr int kPollMs = 50;
constexpr int kMaxPolls = 180 * 1000 / kPollMs;
// How long the picture may keep one layer once the list has been seen open.
constexpr int kPollsAfterItem = 20 * 1000 / kPollMs;

void say(const char* what, QPoint p) {
  std::printf("%s %d %d\n", what, p.x(), p.y());
  std::fflush(stdout);
}

TMenuItem* child_with_tag(TMenuItem* parent, int tag) {
  for (int i = 0; i < parent->Count(); ++i)
    if (parent->Items(i)->Tag == tag) return parent->Items(i);
  return nullptr;
}

// What the run has said so far; the poll says each line once, in order.
struct c_run {
  paint::Pic* pic = nullptr;
  bool title_said = false;
  QPoint title_point{-1, -1};
  int title_polls = 0;
  bool item_said = false;
  int polls = 0;
  int item_poll = 0;

  void poll() {
    ++polls;
    paint::TQuorvalinForm* form = paint::main_form_at(0);
    paint::TQuorMenu* menu = form ? form->menu.get() : nullptr;
    TMenuItem* layer = menu ? menu->layer_menu : nullptr;
    QWidget* frame = form ? form->window_widget() : nullptr;
    QMenuBar* bar = frame ? frame->findChild<QMenuBar*>() : nullptr;
    if (!layer || !bar) return finish("the window has no Layer menu");
    if (!title_said) {
      QWindow* window = frame->windowHandle();
      if (!frame->isVisible() || !window || !window->isExposed()) return;
      const QRect r = bar->actionGeometry(layer->action());
      if (r.isEmpty()) return;
      // Said once the point has held for a quarter second: the window may still be placed from
      // its saved bounds right after it first shows.
      const QPoint p = bar->mapToGlobal(r.center());
      if (p != title_point) {
        title_point = p;
        title_polls = 0;
        return;
      }
      if (++title_polls < 5) return;
      title_said = true;
      say("title", p);
    }
    QMenu* list = layer->submenu();
    TMenuItem* item = child_with_tag(layer, kNewLayer);
    if (!item) return finish("the Layer menu has no new-layer item");
    if (!item_said && list->isVisible()) {
      const QRect r = list->actionGeometry(item->action());
      if (r.isEmpty()) return;
      item_said = true;
      item_poll = polls;
      say("item", list->mapToGlobal(r.center()));
    }
    const bool waited = polls >= kMaxPolls || (item_said && polls - item_poll >= kPollsAfterItem);
    if (pic->GetLayerCount() != 1 || waited) finish(nullptr);
  }

  void finish(const char* fault) {
    if (fault) std::printf("fault %s\n", fault);
    std::printf("layers %d\n", pic->GetLayerCount());
    std::fflush(stdout);
    Application->Terminate();
  }
};

}  // namespace

int main(int argc, char** argv) {
  process_setup();
  g_language_english = 0;
  TApplication app(argc, argv);
  try {
    app.Initialize();
    app.ShowMainForm = false;
    TMainForm* form = nullptr;
    app.CreateForm(form);
    paint::open_start_pictures({});
    paint::c_paint_app* paint_app = paint::get_app();
    c_run run;
    run.pic = paint_app ? paint_app->new_picture(320, 240, 72, "") : nullptr;
    if (!run.pic) {
      std::printf("fault no picture\n");
      return 1;
    }
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&run] { run.poll(); });
    timer.start(kPollMs);
    app.Run();
  } catch (...) {
    app.HandleException(&app);
  }
  return 0;
}
