// A driven run of the start page, the preferences and the layout page on a real display: the
// program starts as quorvalin does, in Japanese, with window 0 showing its start page, and
// reports on stdout, one line each, once each, the points a script driving it with the X test
// extension cannot know (scripts/start_page_e2e.sh):
//   "button X Y"        the start page's first button, once it shows and holds still;
//   "picture W H D"     the size and resolution (dpi) of the first picture, once there is one;
//   "cancel X Y"        the Cancel button of the preferences dialog, once it shows;
//   "prefs_closed"      once the preferences dialog has gone;
//   "column X Y"        the miniature of column 0 on the layout page, which the run opens in
//                       window 0 once the preferences have closed;
//   "down X Y"          the lower arrow of the column editor's scroll bar, once the editor shows
//                       and the "ブラシ 混色" row is below its end;
//   "mix X Y"           that row's group check, once it is inside the editor;
//   "mix_hidden N"      once the group is hidden in column 0: the number of its controls that
//                       still exist.
// It runs until it is ended like the program (SIGTERM).

#include <QAbstractButton>
#include <QApplication>
#include <cstdio>

#include "app/qv_pages.h"
#include "app/ui_mgr.h"
#include "driven_app.h"
#include "panels/layout_editor.h"
#include "panels/panel_column.h"
#include "panels/start_page.h"

namespace {

constexpr int kMixGroup = 2;

QPoint on_screen(TWinControl* control, QPoint p) { return control->client_widget()->mapToGlobal(p); }

bool visible_on_screen(TWinControl* control) {
  QWidget* w = control ? control->client_widget() : nullptr;
  QWidget* top = w ? w->window() : nullptr;
  return w && w->isVisible() && top && top->windowHandle() && top->windowHandle()->isExposed();
}

// The page control of window 0's tab with the page id; null while there is none.
template <typename T>
T* page_of(int page_id) {
  paint::TQuorvalinForm* form = paint::main_form_at(0);
  if (!form || !form->pages) return nullptr;
  for (const auto& tab : form->pages->tabs)
    if (tab->page_id == page_id) return dynamic_cast<T*>(tab->control);
  return nullptr;
}

// The shown preferences dialog's window; null while there is none.
QWidget* preferences_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QString::fromUtf8("環境設定")) return w;
  return nullptr;
}

struct c_run {
  bool button_said = false, picture_said = false, cancel_said = false, prefs_closed = false;
  bool layout_opened = false, column_said = false, down_said = false, mix_said = false, hidden_said = false;
  e2e::c_steady button, column, mix;

  static void say_line(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
  }

  void poll() {
    paint::c_paint_app* app = paint::get_app();
    if (!app) return;
    if (!button_said) watch_start();
    if (!picture_said && !app->pictures.empty()) {
      paint::CPicture* pic = app->pictures[0];
      std::printf("picture %d %d %d\n", pic->width, pic->height, pic->GetResolution());
      std::fflush(stdout);
      picture_said = true;
    }
    QWidget* prefs = preferences_window();
    if (picture_said && !cancel_said && prefs) watch_preferences(prefs);
    if (cancel_said && !prefs_closed && !prefs) {
      prefs_closed = true;
      say_line("prefs_closed");
    }
    if (prefs_closed && !layout_opened) {
      layout_opened = true;
      paint::open_special_page(paint::layout_page_id);
    }
    if (layout_opened) watch_layout();
  }

  void watch_start() {
    auto* start = page_of<paint::TStartCtrl>(paint::start_page_id);
    if (!start || !start->panel || start->panel->buttons.empty() || !visible_on_screen(start->panel)) return;
    paint::TNewPicButton* b = start->panel->buttons[0];
    const QPoint p = on_screen(start->panel, QPoint(b->Left() + b->Width() / 2, b->Top() + b->Height() / 2));
    if (!button.held(p)) return;
    e2e::say("button", p);
    button_said = true;
  }

  void watch_preferences(QWidget* prefs) {
    for (QAbstractButton* b : prefs->findChildren<QAbstractButton*>())
      if (b->text() == "Cancel" && b->isVisible()) {
        e2e::say("cancel", b->mapToGlobal(b->rect().center()));
        cancel_said = true;
        return;
      }
  }

  void watch_layout() {
    auto* layout = page_of<paint::TLayoutCtrl>(paint::layout_page_id);
    paint::TQuorvalinForm* form = paint::main_form_at(0);
    if (!layout || !form || form->pages->columns.empty()) return;
    paint::TQVPanel* column0 = form->pages->columns[0];
    if (!column_said) {
      for (paint::LQVCtrl* m : layout->desktop->miniatures) {
        auto* c = dynamic_cast<paint::LQVPanel*>(m);
        if (!c || c->column != column0 || !visible_on_screen(c)) continue;
        const QPoint p = on_screen(c, QPoint(c->Width() / 2, c->Height() / 2));
        if (!column.held(p)) return;
        e2e::say("column", p);
        column_said = true;
      }
      return;
    }
    auto* editor = dynamic_cast<paint::TPanelLayoutCtrl*>(layout->editor);
    if (!editor || !visible_on_screen(editor)) return;
    paint::TLayoutCtrlList* row = nullptr;
    for (sgui::TWinControl2* r : editor->rows)
      if (auto* list = dynamic_cast<paint::TLayoutCtrlList*>(r); list && list->group->group_id == kMixGroup) row = list;
    if (!row) return;
    const bool inside = row->Top() >= 0 && row->Top() + row->check->Height() <= editor->body->Height();
    if (!mix_said && !inside && !down_said) {
      TQVScrollButton* down = editor->vertical_bar->end_button;
      e2e::say("down", on_screen(editor->vertical_bar, QPoint(down->Left() + down->Width() / 2, down->Top() + down->Height() / 2)));
      down_said = true;
    }
    if (!mix_said && inside) {
      const QPoint p = on_screen(row->check, QPoint(6, 6));
      if (!mix.held(p)) return;
      e2e::say("mix", p);
      mix_said = true;
    }
    paint::c_ctrl_list* group = column0->find_group(kMixGroup);
    if (mix_said && !hidden_said && group && !group->visible) {
      int left = 0;
      for (paint::c_ctrl_info* e : group->controls) left += e->control ? 1 : 0;
      std::printf("mix_hidden %d\n", left);
      std::fflush(stdout);
      hidden_said = true;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  c_run run;
  e2e::c_start start;
  start.japanese = true;
  return e2e::run_driven(argc, argv, start, [&run] { run.poll(); });
}
