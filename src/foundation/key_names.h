#pragma once
// Names of keys and key combinations as the shortcut file and the hints write them. Key codes are
// Windows virtual-key codes (platform/virtual_keys.h); the punctuation keys carry the legends of a
// Japanese keyboard. The names read back to the codes they were written from.

#include "foundation/key_state.h"
#include "platform/ansi_string.h"

// "F4", "PageUp", "num1", "@", "A"...; "" for 0, for the modifier keys and for codes past 255.
AnsiString key_code_to_name(int key);
// The code of a name as key_code_to_name writes it (letters in upper case: "NUM1", "PAGEUP"),
// also "ALT", "SHIFT" and "CTRL"; any other one-byte text is its byte's code; anything else 0.
int key_name_to_code(const AnsiString& name);
// "Ctrl + Shift + S", "Shift + ＼", "F4": the held modifiers (Ctrl, Alt, Shift) each followed by
// " + ", then the key's name.
AnsiString key_combo_to_text(const c_key_combo& combo);
// Reads a combination written as key names joined by "+", in any order and case, with any blanks
// around the names: "ctrl+shift+s" and "Shift + Ctrl + S" read alike. A later key replaces an
// earlier one; an unknown name gives key 0.
c_key_combo parse_key_combo(const AnsiString& text);
