#pragma once
// The data root: the folder that holds config/, brush tips, plug-ins and the rest. It is
// $QUORVALIN_HOME when set (tests always set it), else the folder of the executable.

#include "platform/ansi_string.h"

// The data root without a trailing separator.
AnsiString get_exe_dir();
// The executable's own folder, whatever QUORVALIN_HOME says.
AnsiString executable_dir();
