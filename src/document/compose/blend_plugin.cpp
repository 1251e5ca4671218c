#include "document/compose/blend_plugin.h"

#include "platform/data_root.h"
#include "platform/debug_output.h"
#include "platform/dynamic_library.h"
#include "platform/file_system.h"

namespace paint {

c_blend_dll::c_blend_dll(const AnsiString& file_name) : file_name(file_name) {
  AnsiString why;
  module = load_library(file_name, &why);
  if (!module) OutputDebugStringA(("blend plug-in not loaded: " + file_name + ": " + why).c_str());
}

c_blend_dll::~c_blend_dll() { free_library(module); }

c_blend_plugins::~c_blend_plugins() {
  delete_all(funcs_);
  delete_all(dlls_);
}

void c_blend_plugins::load_blend_plugins() {
  const AnsiString folder = get_exe_dir() + "/plugin/blend/";
  for (const dir_entry& e : find_files(folder + "*.so"))
    if (!e.is_dir) register_blend_dll(folder + e.name);
}

void c_blend_plugins::register_blend_dll(const AnsiString& file_name) {
  auto* dll = new c_blend_dll(file_name);
  dlls_.push_back(dll);
  if (!dll->module) return;

  auto count = reinterpret_cast<qv_blend_func_count_fn>(
      library_symbol(dll->module, "get_blend_func_count"));
  auto get_key =
      reinterpret_cast<qv_blend_func_text_fn>(library_symbol(dll->module, "get_blend_func_key"));
  auto get_name =
      reinterpret_cast<qv_blend_func_text_fn>(library_symbol(dll->module, "get_blend_func_name"));
  auto blend = reinterpret_cast<qv_blend_fn>(library_symbol(dll->module, "blend"));
  auto merge = reinterpret_cast<qv_merge_fn>(library_symbol(dll->module, "merge"));
  if (!count || !get_key || !get_name || !blend) {
    OutputDebugStringA(("blend plug-in without the required exports: " + file_name).c_str());
    return;
  }

  const int n = count();
  for (int i = 0; i < n; ++i) {
    auto* f = new c_blend_func_data;
    f->index = i;
    f->key = get_key(i);  // a null text reads as empty
    f->name = get_name(i);
    f->blend = blend;
    f->merge = merge;
    funcs_.push_back(f);
    if (f->key.size() == 3) f->key += ' ';
  }
}

const c_blend_func_data* c_blend_plugins::find_blend_func_by_key(const AnsiString& key) const {
  for (const c_blend_func_data* f : funcs_)
    if (f->key == key) return f;
  return nullptr;
}

const c_blend_func_data* c_blend_plugins::find_blend_func(const AnsiString& name) const {
  for (const c_blend_func_data* f : funcs_)
    if (f->name == name) return f;
  return nullptr;
}

}  // namespace paint

hook<paint::c_blend_plugins*()> blend_plugins_hook([]() -> paint::c_blend_plugins* {
  return nullptr;
});

const paint::c_blend_func_data* find_blend_func_by_key(const AnsiString& key) {
  const paint::c_blend_plugins* plugins = blend_plugins_hook();
  return plugins ? plugins->find_blend_func_by_key(key) : nullptr;
}

const paint::c_blend_func_data* find_blend_func(const AnsiString& name) {
  const paint::c_blend_plugins* plugins = blend_plugins_hook();
  return plugins ? plugins->find_blend_func(name) : nullptr;
}
