#pragma once
// Command objects: the most used commands as one class each, asked before the block handlers.
// The registry is built on the first lookup and lives until the process ends; nothing changes it
// afterwards, so lookups need no lock (main thread only in any case).

#include <map>
#include <memory>

#include "platform/ansi_string.h"

namespace paint {

// One command; the class is the command, with no state of its own.
class Command {
 public:
  virtual ~Command() = default;
  virtual AnsiString GetName() = 0;  // the English name
  virtual void Execute() = 0;
  virtual bool IsEnabled() = 0;
};

// The registry of command objects by command id.
class AppCommandSet {
 public:
  AppCommandSet();  // registers the command object of every row of the command table that has one
  Command* find(int id) const;
  const std::map<int, std::unique_ptr<Command>>& commands() const { return commands_; }

 private:
  void add(int id, std::unique_ptr<Command> command);
  std::map<int, std::unique_ptr<Command>> commands_;
};

// The command object of id, null when the id has none. Builds the registry on first use.
Command* get_command(int id);

}  // namespace paint
