#include "commands/command_services.h"

#include "foundation/config_globals.h"

namespace paint {

void c_command_services::set_show_selection(bool flag) { g_show_selection = flag; }

hook<c_command_services*()> command_services_hook([] {
  static c_command_services none;
  return &none;
});

}  // namespace paint
