#pragma once
// Run-time loading of shared libraries (the plug-in DLLs of the Windows version). A handle is
// owned by whoever loaded it and freed with free_library.

#include "platform/ansi_string.h"

// Loads the library with every symbol resolved now; null on failure, with the loader's reason
// in *error when error is not null.
void* load_library(const AnsiString& path, AnsiString* error = nullptr);
// The address of an exported symbol, null when the library has none (or handle is null).
void* library_symbol(void* handle, const char* name);
// Unloads; a null handle is ignored.
void free_library(void* handle);
