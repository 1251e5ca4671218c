#pragma once
// The shortcut table: every named command with its display name and up to three key
// combinations. Built from the defaults (the rows of the command table, command_table.h, that
// have a shortcut entry), then overridden line by line from the user's shortcut file; written
// back to that file when it is destroyed. The settings store owns the one table of
// the program (install_shortcut_table gives it the means to make one).
//
// At most one entry per id; entries keep the order in which their ids were first added, and a
// key lookup takes the first entry, in that order, that holds the combination.

#include "foundation/key_state.h"
#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

namespace paint {

class c_cmd_info {
 public:
  virtual ~c_cmd_info() = default;

  int id = 0;
  AnsiString name;  // display name; may be empty
  c_key_combo combo1, combo2, combo3;
};

class c_cmd_info_list {
 public:
  // The defaults, then the file "<data root>/config/key.txt" when it exists. A line that names no
  // command is skipped and reported on stderr; a file that exists but cannot be read leaves the
  // defaults and is never written over.
  c_cmd_info_list();
  // Saves (a failure is reported on stderr, never thrown) and deletes every entry.
  virtual ~c_cmd_info_list();
  c_cmd_info_list(const c_cmd_info_list&) = delete;
  c_cmd_info_list& operator=(const c_cmd_info_list&) = delete;

  // Replaces the name and combinations of the id's entry, or appends a new entry.
  void add(int id, const AnsiString& name, const c_key_combo& combo1, const c_key_combo& combo2,
           const c_key_combo& combo3);
  c_cmd_info* find(int id) const;
  // The first entry with exactly these modifiers and this key in any of its combinations; null
  // for key 0.
  c_cmd_info* find_by_key(const c_key_combo& key) const;

  // Applies one line of the shortcut file; false (nothing changed) for a line that names no
  // command.
  bool parse_line(const AnsiString& line);
  void load();
  // Replaces the file through safe saving: the old file stays whole until the new one is
  // complete. Entries without a name are not written. Throws the platform's stream errors.
  void save() const;

  const ptrvector<c_cmd_info>& entries() const { return entries_; }
  const AnsiString& path() const { return path_; }

 private:
  void add_defaults();

  ptrvector<c_cmd_info> entries_;  // owned
  AnsiString path_;
  bool writable_ = true;  // false when the file exists but could not be read
};

// The entry of id in the settings store's table; null without a store or entry.
c_cmd_info* find_cmd_info(int id);
// The display name of id: "" for 0, the entry's name, or else the id in decimal.
AnsiString command_name(int id);

// Lets the settings store create, search and delete the command table.
void install_shortcut_table();

}  // namespace paint
