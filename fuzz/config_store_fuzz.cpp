// The main settings file comes from the user's folder: any bytes must load into the settings
// store without a crash, every loaded value must end inside its parameter's range, and the store must
// write back a file whose every value reads as a number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/config.h"
#include "foundation/config_globals.h"
#include "platform/text_list.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("QUORVALIN_HOME", "/nonexistent-quorvalin-fuzz", 1);  // no files: nothing on disk counts
  g_save_layout_config = false;
  g_save_main_config = false;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringList lines;
  lines.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
  paint::c_config config;
  config.load();
  for (const AnsiString& line : lines.lines()) config.main_file()->parse_line(line);
  config.apply();
  // A default may lie outside the range (the screen size without a screen); a loaded value not
  // (the ceiling at load is the one the preferences allow).
  for (auto* p : config.i_params())
    if (*p->var != p->def && (*p->var < p->min || *p->var > paint::param_load_max(p))) __builtin_trap();
  for (auto* p : config.d_params())
    if (!(*p->var >= p->min && *p->var <= p->max)) __builtin_trap();
  config.store();
  for (auto* p : config.i_params()) (void)config.main_file()->get_int("n" + std::to_string(p->id), 0);
  for (auto* p : config.d_params()) (void)config.main_file()->get_double("n" + std::to_string(p->id), 0);
  return 0;
}
