#pragma once
// The two entry points every menu item, shortcut, button, panel and script goes through.
//
// A command id (command_ids.h) is cmd_none + the command's number; cmd_none itself is no command
// (a separator, an unbound key) and is always disabled. An id with a command object is run by
// that object alone; any other id goes to the handler of its block (command_blocks.h) after the
// enabled test, with its sound played first and, for recorded ids, the id set as the picture's
// current command while the handler runs. No exception leaves either entry point: a failure shows "Unknown Error" and
// the command counts as done (or, asked whether it may run, as disabled).

#include "commands/command_ids.h"

namespace paint {

// Runs the command when it is enabled; safe with any id.
void exec_command(int id);
// Whether the command can run now; 0 is enabled (and does nothing).
bool is_command_enabled(int id);

// The flags of the command table (command_table.h), for ids without a row those of their block.
// Whether the id becomes the picture's current command while its handler runs.
bool is_recorded_command(int id);
// Plays the command's sound, if it has one.
void play_command_sound(int id);
// Whether the id stays enabled while the current layer is a pen-stroke layer.
bool is_pen_stroke_layer_command(int id);

}  // namespace paint
