#pragma once
// The lookup of the application's key-command records by key.

namespace paint {

class c_key_cmd2;

// The table a key press with these modifiers applies: 0 with Alt, else 1 with Shift or Ctrl,
// else 0. The key settings window picks records by it too, so that what it edits is what a key
// press applies.
int key_cmd_table_for(bool alt, bool shift, bool ctrl);

// The enabled record for keys 0..255 from the table the held modifiers choose (0 with Alt, else 1
// with Shift or Ctrl, else 0); null otherwise or without an application.
c_key_cmd2* find_key_cmd(int key);

}  // namespace paint
