#pragma once
// The held modifier keys and the key part of a shortcut.

// Which keys are held; the tool key handling keeps the one global record up to date.
struct c_key_state {
  bool alt = false;
  bool shift = false;
  bool ctrl = false;
  bool space = false;
  bool nonconvert = false;  // virtual key 29
  bool convert = false;     // virtual key 28
  bool katakana = false;
};

extern c_key_state g_key_state;

// Modifiers and a virtual-key code. The characters '-', '[' and ']' are stored as the codes of
// those keys on the keyboard (189, 219, 221), so shortcuts typed as characters match key events.
struct c_key_combo {
  c_key_combo() = default;  // no key, no modifier
  explicit c_key_combo(int key);
  bool operator==(const c_key_combo&) const = default;
  unsigned char shift = 0;
  unsigned char ctrl = 0;
  unsigned char alt = 0;
  int key = 0;
};
