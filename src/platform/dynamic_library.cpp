/*
 * Wraps dlopen, dlsym and dlclose, turning backslashes in the path into slashes first.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include "platform/file_system.h"

void* load_library(const AnsiString& path, AnsiString* error) {
  void* handle = ::dlopen(to_native_path(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle && error) {
    // dlerror clears its message when read, so it is called once and the result kept.
    const char* why = ::dlerror();
    *error = why ? why : "unknown error";
  }
  return handle;
}

void* library_symbol(void* handle, const char* name) {
  return handle ? ::dlsym(handle, name) : nullptr;
}

void free_library(void* handle) {
  if (handle) ::dlclose(handle);
}
