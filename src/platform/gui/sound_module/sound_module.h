#pragma once
// The sound player kept in a shared module of its own (libqv_sound_qt.so beside the program), so
// that Qt Multimedia and the libraries it pulls in load when the first sound plays rather than at
// every start. The program reaches it through this table of plain functions, found by the name
// qv_sound_module_entry; nothing of the program is linked into the module.

#include <cstddef>

extern "C" {

struct qv_sound_module {
  // A player; null when there is no audio device (nothing will play).
  void* (*open)();
  // Starts the file (UTF-8 path of n bytes), stopping the one playing; 0 when nothing plays.
  int (*play)(void* player, const char* path, size_t n);
  // Whether the last sound started is still playing (or loading).
  int (*playing)(void* player);
  // Stops every sound.
  void (*stop)(void* player);
  void (*close)(void* player);
};

typedef const qv_sound_module* (*qv_sound_module_entry_fn)();
}

// The module's file name and the name of its entry.
#define QV_SOUND_MODULE_FILE "libqv_sound_qt.so"
#define QV_SOUND_MODULE_ENTRY "qv_sound_module_entry"
