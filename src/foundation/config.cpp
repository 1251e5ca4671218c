#include "foundation/config.h"

#include <climits>
#include <cstdio>
#include <type_traits>

#include "foundation/app_services.h"
#include "foundation/base_helpers.h"
#include "foundation/config_globals.h"
#include "platform/data_root.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"

hook<c_screen_size()> screen_size_hook([] { return c_screen_size{}; });
hook<paint::c_cmd_info_list*()> create_shortcut_table([]() -> paint::c_cmd_info_list* { return nullptr; });
hook<void(paint::c_cmd_info_list*)> delete_shortcut_table([](paint::c_cmd_info_list*) {});
hook<int(paint::c_cmd_info_list*, const c_key_combo&)> find_shortcut_command(
    [](paint::c_cmd_info_list*, const c_key_combo&) { return 0x8000; });

namespace {

paint::c_config* g_config = nullptr;

AnsiString config_dir() { return get_exe_dir() + "/config"; }
AnsiString config_path(const char* name) { return config_dir() + "/" + name; }

void report(const AnsiString& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// Loads a settings file; one that exists but cannot be read is reported and counts as not loaded.
// unreadable says so, so that the file is not replaced by defaults at shutdown.
bool load_or_report(paint::c_config_file& file, const AnsiString& path, bool& unreadable) {
  if (directory_exists(path)) {
    unreadable = true;
    report(path + ": a folder, not a settings file; defaults used and the folder left as it is");
    return false;
  }
  try {
    return file.load(path);
  } catch (const std::exception& e) {
    unreadable = true;
    report(path + ": cannot be read, defaults used and the file kept as it is (" + e.what() + ")");
    return false;
  }
}

template <typename T>
T clamp_to(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// The stored number clamped to lo..hi; the default when the key is absent or its value malformed
// (the key is then added to bad).
template <typename T>
T read_param(const paint::c_config_file& file, const AnsiString& key, T def, T lo, T hi, AnsiString& bad) {
  if (!file.find_item(key)) return def;
  try {
    if constexpr (std::is_same_v<T, int>)
      return clamp_to(file.get_int(key, def), lo, hi);
    else
      return clamp_to(file.get_double(key, def), lo, hi);
  } catch (const EConvertError&) {
    bad += (bad.empty() ? "" : ", ") + key;
    return def;
  }
}

template <typename T>
T* find_by_id(const ptrvector<T>& list, int id) {
  for (T* p : list)
    if (p->id == id) return p;
  return nullptr;
}

}  // namespace

paint::c_config* get_config() { return g_config; }

namespace paint {

// The highest stored value an int parameter keeps at load: its declared maximum, except where the
// preferences dialog offers more (undo count up to 100, user brush sets up to 30), so that what
// the user chose there survives a restart.
int param_load_max(const c_i_param* p) {
  switch (p->id) {
    case 30003: return 100;
    case 30540: return 30;
    default: return p->max;
  }
}

c_config::c_config() : previous_store_(g_config) {
  g_config = this;
  previous_main_ = main_config_hook.install([this] { return main_file_.get(); });
  previous_layout_ = layout_config_hook.install([this] { return layout_file_.get(); });
}

c_config::~c_config() {
  try {
    delete_shortcut_table(cmd_list_);
  } catch (...) {
    report("Settings: the shortcut table could not be closed");
  }
  cmd_list_ = nullptr;
  try {
    save();
  } catch (const std::exception& e) {
    report(AnsiString("Settings not saved: ") + e.what());
  } catch (const char* e) {
    report(AnsiString("Settings not saved: ") + e);
  } catch (...) {
    report("Settings not saved");
  }
  main_config_hook.install(std::move(previous_main_));
  layout_config_hook.install(std::move(previous_layout_));
  g_config = previous_store_;
  delete_all_items(i_params_);
  delete_all_items(d_params_);
  delete_all_items(b_params_);
  delete_all_items(s_params_);
}

void c_config::load() {
  register_params();
  main_file_ = std::make_unique<c_config_file>(700);
  layout_file_ = std::make_unique<c_config_file>(701);
  load_or_report(*main_file_, config_path("qv.cfg"), main_unreadable_);

  AnsiString bad;
  try {
    g_dev_mode = main_file_->get_int("dev_mode", 0) != 0;
  } catch (const EConvertError&) {
    g_dev_mode = false;
    bad = "dev_mode";
  }

  c_screen_size screen = screen_size_hook();
  bool ignored = false;
  if (!load_or_report(*layout_file_, config_path("layout.cfg"), layout_unreadable_)) {
    // The shipped first layouts, the largest screen first: the first that fits the screen and
    // can be read.
    static constexpr struct {
      int width, height;
      const char* name;
    } first_layouts[] = {{1600, 1000, "layout1600.cfg"}, {1280, 1024, "layout1280.cfg"}, {1024, 768, "layout1024.cfg"}};
    for (const auto& l : first_layouts)
      if (screen.width >= l.width && screen.height >= l.height && load_or_report(*layout_file_, config_path(l.name), ignored))
        break;
  }

  AnsiString bad_params = apply();
  if (!bad_params.empty()) bad += (bad.empty() ? "" : ", ") + bad_params;
  if (!bad.empty()) report(config_path("qv.cfg") + ": malformed values ignored, defaults kept: " + bad);

  cmd_list_ = create_shortcut_table();
  scroll_step = 100;
}

c_i_param* c_config::add_i_param(int id, const AnsiString& name, int min, int max, int def, int* var) {
  auto* p = new c_i_param{name, id, min, max, def, max, var};
  i_params_.push_back(p);
  *var = def;
  return p;
}

c_d_param* c_config::add_d_param(int id, const AnsiString& name, double min, double max, double def, double* var) {
  auto* p = new c_d_param{name, id, min, max, def, max, var};
  d_params_.push_back(p);
  *var = def;
  return p;
}

c_b_param* c_config::add_b_param(int id, const AnsiString& name, bool def, bool* var) {
  auto* p = new c_b_param{name, id, def, var};
  b_params_.push_back(p);
  *var = def;
  return p;
}

c_s_param* c_config::add_s_param(int id, const AnsiString& name, const AnsiString& def, AnsiString* var) {
  auto* p = new c_s_param{name, id, def, var};
  s_params_.push_back(p);
  *var = def;
  return p;
}

AnsiString c_config::apply() {
  AnsiString bad;
  const c_config_file& file = *main_file_;
  for (c_i_param* p : i_params_) *p->var = read_param(file, param_key(p->id), p->def, p->min, param_load_max(p), bad);
  for (c_b_param* p : b_params_)
    *p->var = read_param(file, param_key(p->id), p->def ? 1 : 0, INT_MIN, INT_MAX, bad) != 0;
  for (c_d_param* p : d_params_) *p->var = read_param(file, param_key(p->id), p->def, p->min, p->max, bad);
  for (c_s_param* p : s_params_) *p->var = file.get_string(param_key(p->id), p->def);
  if (c_i_param* undo = find_i_param(30003)) g_undo_limit = *undo->var;
  return bad;
}

void c_config::store() {
  if (!main_file_) return;
  for (int id : {30002, 30003})
    if (c_i_param* p = find_i_param(id)) *p->var = g_undo_limit;
  c_config_file& file = *main_file_;
  for (c_i_param* p : i_params_) file.set_int(param_key(p->id), *p->var);
  for (c_b_param* p : b_params_) file.set_int(param_key(p->id), *p->var ? 1 : 0);
  for (c_d_param* p : d_params_) file.set_double(param_key(p->id), *p->var);
  for (c_s_param* p : s_params_) file.set_string(param_key(p->id), *p->var);
}

void c_config::save() {
  if (!main_file_) return;
  store();
  // A fresh installation has no settings folder yet. Each file is saved whatever became of the
  // other; the first failure is thrown once both have been tried.
  const bool save_layout = g_save_layout_config && !layout_unreadable_;
  const bool save_main = g_save_main_config && !main_unreadable_;
  if (!save_layout && !save_main) return;
  force_directories(config_dir());
  AnsiString failure;
  auto save_one = [&failure](const c_config_file& file, const AnsiString& path) {
    try {
      file.save(path);
    } catch (const std::exception& e) {
      if (failure.empty()) failure = e.what();
    }
  };
  // The layout goes to layout.cfg also when it came from a fallback file.
  if (save_layout) save_one(*layout_file_, config_path("layout.cfg"));
  if (save_main) save_one(*main_file_, config_path("qv.cfg"));
  if (!failure.empty()) throw EWriteError(failure);
}

c_i_param* c_config::find_i_param(int id) const { return find_by_id(i_params_, id); }
c_d_param* c_config::find_d_param(int id) const { return find_by_id(d_params_, id); }
c_b_param* c_config::find_b_param(int id) const { return find_by_id(b_params_, id); }
c_s_param* c_config::find_s_param(int id) const { return find_by_id(s_params_, id); }

void c_config::set_number(int id, double value) {
  if (c_d_param* d = find_d_param(id)) {
    *d->var = value;
    return;
  }
  if (c_i_param* i = find_i_param(id)) {
    // Truncated toward zero; beyond the int range (or NaN) the cast would be undefined.
    *i->var = value >= 2147483647.0 ? 2147483647 : value > -2147483648.0 ? static_cast<int>(value) : -2147483647 - 1;
    return;
  }
  throw "error";
}

void c_config::set_bool(int id, bool value) {
  c_b_param* b = find_b_param(id);
  if (!b) throw "error";
  *b->var = value;
}

int c_config::find_command_by_key(const c_key_combo& key) const {
  return cmd_list_ ? find_shortcut_command(cmd_list_, key) : 0x8000;
}

}  // namespace paint
