#pragma once
// Shared pieces of the brush library's tests: a clean data root per test, small image files and a
// listener that records what it hears.

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "brush/library/brush_mgr.h"
#include "foundation/dib.h"
#include "foundation/dib_image.h"
#include "platform/data_root.h"
#include "test_support.h"

namespace brushtest {

// Empties the data root this test process runs in and makes its config folder again.
inline void clean_data_root() {
  const std::filesystem::path root{std::string(get_exe_dir())};
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(root, ec)) std::filesystem::remove_all(e.path(), ec);
  std::filesystem::create_directories(root / "config");
}

inline AnsiString root_path(const std::string& relative) { return get_exe_dir() + "/" + relative; }

// Writes a w x h image file (type by extension) whose pixel (x, y) has every channel value(x, y).
inline void write_grey_image(const AnsiString& path, int w, int h, const std::function<int(int, int)>& value) {
  std::filesystem::create_directories(std::filesystem::path(std::string(path)).parent_path());
  c_dib24 dib;
  dib.create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = dib.pixel_address(x, y);
      p[0] = p[1] = p[2] = static_cast<unsigned char>(value(x, y));
    }
  save_dib24_file(path, &dib);
}

inline void write_flat_image(const AnsiString& path, int w, int h, int v) {
  write_grey_image(path, w, h, [v](int, int) { return v; });
}

// Records every notification of the brush manager.
struct recording_ui : paint::c_brush_ui {
  std::vector<std::pair<paint::c_brush*, int>> changes;
  std::vector<std::pair<paint::c_brush*, paint::c_brush*>> current_changes;
  void on_cur_brush_changed(paint::c_brush* now, paint::c_brush* old) override { current_changes.emplace_back(now, old); }
  void on_brush_changed(paint::c_brush* b, int id) override { changes.emplace_back(b, id); }
  int count(int id) const {
    int n = 0;
    for (const auto& c : changes) n += c.second == id;
    return n;
  }
};

// A manager whose listener is registered for the test's lifetime.
struct listened_mgr {
  paint::c_brush_mgr mgr;
  recording_ui ui;
  listened_mgr() { mgr.add_brush_ui(&ui); }
  ~listened_mgr() { mgr.remove_brush_ui(&ui); }
};

}  // namespace brushtest
