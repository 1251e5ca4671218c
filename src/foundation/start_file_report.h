#pragma once
// Files a user keeps beside the program (lists, named colours, palettes, scripts): one that is
// there but cannot be read, or is damaged, is said once on stderr, naming the file and the reason,
// and the program goes on without it, leaving it as it is on disk.

#include <exception>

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
