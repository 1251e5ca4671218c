#pragma once
// The application object of the window part's benchmark binary: one for all its benchmarks, on
// the offscreen platform unless another is asked for.

#include <cstdlib>

#include "platform/gui/application.h"

inline TApplication& bench_app() {
  static int argc = 1;
  static char name[] = "q_platform_gui_bench";
  static char* argv[] = {name, nullptr};
  static TApplication* a = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new TApplication(argc, argv);
  }();
  return *a;
}
