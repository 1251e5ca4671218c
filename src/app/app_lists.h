#pragma once
// The small plain-text lists the application keeps under config/ (brush sizes, recent files; the
// zoom steps are the view's), the sounds of the wav/ folder and the choice of the temporary
// folder. Lists are read with any line ends and written with CR LF.

#include <memory>

#include "platform/ansi_string.h"
#include "platform/text_list.h"

namespace paint {

// config/brush_size.txt, or the 28 built-in sizes "1.0" to "350.0" when the file is missing or
// cannot be read (which stderr reports).
std::unique_ptr<TStringList> load_brush_sizes();
// config/recent_files.txt, oldest first; empty when the file is missing or cannot be read (which
// stderr reports).
std::unique_ptr<TStringList> load_recent_files();
// The number of recent files kept: setting "r010253", 10 without it, without the settings or
// when it is not a number.
int recent_files_limit();
// Drops the oldest entries beyond the limit and writes the list through a temporary file, so a
// failed write leaves the old list. False when it failed. The list load_recent_files gave is never
// written when its file could not be read, and unchanged only to shorten a list of paths: a file
// of anything else stays as the user left it.
bool save_recent_files(TStringList& list, int limit);
// The same with the limit the settings hold now.
bool save_recent_files(TStringList& list);
// The path moves to the end of the list; an equal entry (paths compare exactly: two names that
// differ in case are two files here) is taken out first.
void add_recent_path(TStringList& list, const AnsiString& path);

// Plays "<data root>/wav/<name>.wav" without waiting; silent when it cannot.
void play_sound(const AnsiString& name);
// The same, returning when the sound has ended (or the platform's wait limit passed).
void play_sound_sync(const AnsiString& name);
constexpr const char* start_sound = "quorvalinkidou";
constexpr const char* exit_sound = "quorvalinsyuryou";

// Asks for a file whose folder becomes the "temp_dir" setting; it takes effect at the next start.
void choose_temp_dir();

}  // namespace paint
