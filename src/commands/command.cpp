#include "commands/command.h"

#include "commands/command_table.h"

namespace paint {

AppCommandSet::AppCommandSet() {
  // In the order of the command table.
  for (int i = 0; i < command_row_count; ++i)
    if (const command_row& row = command_rows[i]; row.make) add(row.id, row.make());
}

void AppCommandSet::add(int id, std::unique_ptr<Command> command) { commands_[id] = std::move(command); }

Command* AppCommandSet::find(int id) const {
  auto it = commands_.find(id);
  return it == commands_.end() ? nullptr : it->second.get();
}

Command* get_command(int id) {
  // Built on the first lookup and kept for the whole run: menus, keys and buttons look commands
  // up until the last window closes.
  static const AppCommandSet* set = new AppCommandSet;
  return set->find(id);
}

}  // namespace paint
