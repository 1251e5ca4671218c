#pragma once
// The texts the window system shows are cut at a stated length: window titles, message boxes,
// menu items, the texts drawn in lists and tabs, the script console's lines, and the names inside
// them. A script or a file
// can make a text of any length, and the window system cannot show one: X11 ends the connection
// over a title past its request length, and laying out a line of megabytes holds the program for
// minutes. Only the shown copy is cut; names and texts keep their whole length where they are
// stored (a layer's name is the picture's data and goes whole into its file).

#include <cstddef>
#include <string_view>

#include "platform/ansi_string.h"

// Any text handed to the window system: a title, a message box, a menu item, a text drawn in a
// list or a tab, a line of the script console.
constexpr size_t shown_text_bytes = 4096;
// A name or a prompt shown as part of such a text: a picture's or a layer's name in a title, a
// tab, a list or a menu, the prompt of a script waiting for a click. Cut first, a part keeps its
// own mark inside the whole text, which then needs no cut of its own.
constexpr size_t shown_name_bytes = 1024;

// The text itself when it has at most limit bytes. Otherwise its first limit bytes, less the
// first bytes of a UTF-8 character the cut would split, followed by the mark
// "… (cut: N bytes)" (in Japanese "…（以下 N バイト省略）"), N being the bytes left out.
AnsiString shown_text(std::string_view text, size_t limit);
// The same of head followed by tail, without making the whole text.
AnsiString shown_text(std::string_view head, std::string_view tail, size_t limit);
