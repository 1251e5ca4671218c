#pragma once
// The end of a test that opened document windows on the application: every view, open or waiting
// for the idle pass, goes through the window list's deletion (which takes it out of its strip),
// then the windows go and the application's view lists are left empty.

#include "app/app.h"
#include "app/idle_loop.h"
#include "app/quorvalin_form.h"
#include "panels/tool_form.h"

namespace paint {

inline void delete_views_and_windows(c_paint_app& app) {
  app.set_active_view(nullptr);
  for (c_view* v : app.views) idle_hooks().delete_view(v);
  for (c_view* v : app.dead_views) idle_hooks().delete_view(v);
  destroy_main_windows();
  app.views.clear();
  app.dead_views.clear();
  // Tool windows a command made on demand (a bare application has no shutdown to free them).
  while (app.tool_forms.size() > 0) {
    TToolForm* form = app.tool_forms.back();
    app.tool_forms.pop_back();
    form->key = "";
    form->Free();
  }
  app.tool_option_form = nullptr;
}

}  // namespace paint
