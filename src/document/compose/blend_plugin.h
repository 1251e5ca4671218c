#pragma once
// Blend modes from plug-in libraries in "<data root>/plugin/blend/".
//
// c_blend_plugins owns every library it tried to load (also those that failed) and the records
// of their functions, in loading order; it is filled once at start-up on the main thread and is
// read-only afterwards, so worker threads may call a record's blend function while compositing.
// Records point into their library, so they are deleted before the libraries are unloaded; a
// layer's plug-in pointer must not outlive the registry (the application keeps it for the run).

#include "document/compose/blend_plugin_api.h"
#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"
#include "platform/hook.h"

namespace paint {

// One loaded library; the module handle is null when loading failed.
class c_blend_dll {
 public:
  explicit c_blend_dll(const AnsiString& file_name);
  virtual ~c_blend_dll();
  c_blend_dll(const c_blend_dll&) = delete;
  c_blend_dll& operator=(const c_blend_dll&) = delete;

  AnsiString file_name;
  void* module = nullptr;
};

// One plug-in blend function.
struct c_blend_func_data {
  qv_blend_fn blend = nullptr;
  qv_merge_fn merge = nullptr;  // null when the library has no merge
  AnsiString name;
  AnsiString key;  // a three-character key gets a blank appended, so it stands as a PSD key
  int index = 0;   // passed back to blend and merge
};

class c_blend_plugins {
 public:
  c_blend_plugins() = default;
  ~c_blend_plugins();
  c_blend_plugins(const c_blend_plugins&) = delete;
  c_blend_plugins& operator=(const c_blend_plugins&) = delete;

  // Registers every "*.so" of "<data root>/plugin/blend/" in name order; a missing folder
  // loads nothing.
  void load_blend_plugins();
  // Loads one library and records its functions. A library that fails to load, or lacks one of
  // get_blend_func_count, get_blend_func_key, get_blend_func_name and blend, stays in the library
  // list, adds no function and leaves a debug line.
  void register_blend_dll(const AnsiString& file_name);

  // The first record whose key, or display name, equals the text exactly; null when none does.
  const c_blend_func_data* find_blend_func_by_key(const AnsiString& key) const;
  const c_blend_func_data* find_blend_func(const AnsiString& name) const;

  const ptrvector<c_blend_dll>& dlls() const { return dlls_; }
  const ptrvector<c_blend_func_data>& funcs() const { return funcs_; }

 private:
  ptrvector<c_blend_dll> dlls_;
  ptrvector<c_blend_func_data> funcs_;
};

}  // namespace paint

// The application's plug-in registry; null while there is no application. The application
// installs it at start-up (after load_blend_plugins), tests install their own.
extern hook<paint::c_blend_plugins*()> blend_plugins_hook;

// The application-side lookups the file readers and the layer panel use: null without an
// application or when nothing matches.
const paint::c_blend_func_data* find_blend_func_by_key(const AnsiString& key);
const paint::c_blend_func_data* find_blend_func(const AnsiString& name);
