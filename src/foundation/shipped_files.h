#pragma once
// The shipped resources (icons, cursors, first layouts, brush tips, textures, brush sets,
// scripts, ...) in a data root other than the executable's folder. The build puts them beside
// the executable; a data root named by QUORVALIN_HOME gets the ones it lacks from there at its
// first start. Each file is copied whole: written without a name (or, where the disk makes no
// unnamed files, under "<name>.qvtmp", locked as a save's temporary file is) and given its name
// only once every byte is on the disk, by a link that never replaces anything. Whatever stands
// at a file's name already (a user's own or changed file, a folder, a link) is kept. When every
// file is in place a note (shipped_note_name) says so, and later starts copy nothing, so a
// shipped file the user deleted stays deleted; without the note (a copy that failed midway, or
// the note deleted) the next start copies what is still missing.

#include <vector>

#include "platform/ansi_string.h"
#include "platform/hook.h"

// The note of a complete copy, relative to the data root.
extern const char* const shipped_note_name;

// A shipped file the data root still lacks and why.
struct c_shipped_gap {
  AnsiString file;       // relative to both folders
  int error = 0;         // errno of the step that failed
  bool source = false;   // the executable's folder lacks it (or it cannot be read there)
};

struct c_shipped_fill {
  int copied = 0;                    // files copied in by this fill
  std::vector<c_shipped_gap> gaps;   // the files that could not be
};

// Copies into root each of files (paths relative to both folders, "/"-separated) that root lacks,
// from the folder from, then leaves the note. Nothing happens when root is from itself or holds
// the note. A name with an empty, "." or ".." part is refused as a gap (EINVAL).
c_shipped_fill fill_data_root(const AnsiString& from, const AnsiString& root, const std::vector<AnsiString>& files);

// What a user is told when gaps remain: which folder lacks what, and how to fill it; in the
// interface's language. At most five files are named, then how many more there are.
AnsiString shipped_gaps_text(const c_shipped_fill& fill, const AnsiString& from, const AnsiString& root);

// The system calls of a fill a test may make fail: the hook is asked before each, with the path
// it is about; 0 lets it run, an errno value makes it fail with that value, unmade.
enum class fill_call {
  make_folder,   // mkdir of a folder on the way to a file
  open_unnamed,  // open (O_TMPFILE) of the new file in its folder; EOPNOTSUPP takes the named way
  open_named,    // open (O_CREAT | O_EXCL) of "<name>.qvtmp"
  write,         // each write of the new file
  sync,          // fdatasync of the new file
  link,          // the new file linked to its name
};
extern hook<int(fill_call, const AnsiString& path)> shipped_fill_fault;
