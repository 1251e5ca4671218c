#pragma once
// Services of the application that the foundation library calls. Each is a hook whose default is
// the answer for "no application": no settings store and no key held. The settings store installs
// the settings-file accessors when it is created; the key query asks GetKeyState, which the window
// layer answers; tests install their own through hook_scope.

#include "platform/hook.h"

namespace paint {
class c_config_file;
}

// The settings store's main settings file (tag 700); null while no store exists.
extern hook<paint::c_config_file*()> main_config_hook;
// The settings store's layout file (tag 701); null while no store exists.
extern hook<paint::c_config_file*()> layout_config_hook;
// Whether the Shift key is held down at this moment (GetKeyState); false without a window system.
extern hook<bool()> shift_key_held_hook;

paint::c_config_file* get_main_config();
paint::c_config_file* get_layout_config();
bool is_shift_key_held();
