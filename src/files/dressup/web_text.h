#pragma once
// Texts placed into web pages: element text and attribute values escaped, and file names made
// into link targets.

#include "platform/ansi_string.h"

// The text with &, <, >, " and ' replaced by character references, so it shows as written.
AnsiString html_escape(const AnsiString& text);
// A relative link to a file name beside the page: every byte other than ASCII letters, digits and
// "-", ".", "_", "~" becomes %XX (upper-case hex), so blanks, "#", "?", "%" and non-ASCII names
// lead to the file of that name.
AnsiString percent_encode(const AnsiString& name);
