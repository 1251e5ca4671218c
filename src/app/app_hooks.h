#pragma once
// The services the lower libraries call on the application, installed for the lifetime of the
// application object and put back as they were when it goes.

#include <memory>

namespace paint {

class c_paint_app;

struct app_hooks {
  explicit app_hooks(c_paint_app* app);
  ~app_hooks();
  app_hooks(const app_hooks&) = delete;
  app_hooks& operator=(const app_hooks&) = delete;

  struct installed;
  std::unique_ptr<installed> hooks;
};

}  // namespace paint
