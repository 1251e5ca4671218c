#pragma once
// Files a user keeps beside the program (lists, named colours, palettes, scripts): one that is
// there but cannot be read, or is damaged, is said once on stderr, naming the file and the reason,
// and the program goes on without it, leaving it as it is on disk.

#include <cstddef>
#include <exception>
#include <limits>
#include <optional>
#include <string>

#include "platform/ansi_string.h"

// Why the file at path, which is there, cannot be read ("it is a folder", "permission denied", ...);
// empty when its first byte reads, or when nothing is there.
AnsiString unreadable_reason(const AnsiString& path);
// The same after a reader failed with e: the file's reason, else what e says.
AnsiString unreadable_reason(const AnsiString& path, const std::exception& e);

// "quorvalin: <path>: <what>" on stderr, once a run for that path: a file several controls read
// says it only the first time.
void report_file_once(const AnsiString& path, const AnsiString& what);
// "quorvalin: <path>: cannot be read (<reason>); <consequence>", once a run for that path.
void report_unreadable_once(const AnsiString& path, const AnsiString& reason, const char* consequence);
// A new run (an application object) says everything again.
void forget_reported_files();

// The start of a file the user keeps beside the program: at most limit bytes, cut back to the end
// of its last whole line when the file goes on past them (then cut, when given, is set); nothing
// when no file is there. A file that is there but cannot be read, or a folder in its place, is
// said once (with what the program does instead) and gives nothing.
std::optional<std::string> read_start_file(const AnsiString& path, const char* instead,
                                           size_t limit = std::numeric_limits<size_t>::max(), bool* cut = nullptr);
// The same start of the file, throwing the reading failure.
std::string read_file_head(const AnsiString& path, size_t limit, bool* cut = nullptr);
