#pragma once
// The block handlers: each block of 0x100 command ids (0xXX00 to 0xXXFE) has one execute handler
// and one enabled handler; every other id, 0xXXFF included, goes to the option handlers. The
// handlers sit behind hooks so that a test can stand in for a block it does not exercise.

#include "platform/hook.h"

namespace paint {

struct command_block {
  int high;  // the ids' high byte (0x82: the file block); -1 for the option handlers
  hook<void(int id)> exec;
  hook<bool(int id)> enabled;
};

// The handlers that serve id: its block's, or the option handlers.
command_block& find_command_block(int id);

}  // namespace paint
