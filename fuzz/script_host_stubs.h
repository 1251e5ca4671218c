#pragma once
// The script targets run the engine without windows: what the API would show in the console
// goes nowhere.

#include "script/script_host.h"

namespace paint::vsk {
void script_puts(const AnsiString&) {}
void show_script_window() {}
}  // namespace paint::vsk
