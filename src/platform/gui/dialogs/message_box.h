#pragma once
// Message boxes with the platform's flags and answers. Every box goes through message_box_hook,
// so a test answers it instead of a person. With no application, or once the application has
// been told to end, no box is shown (nothing may hold up shutdown): the text goes to stderr and
// the answer is the box's cancelling one.

#include "platform/ansi_string.h"
#include "platform/gui/win_types.h"
#include "platform/hook.h"
#include "platform/message_box_codes.h"

// Shows a box and returns the answer's id. The default shows Qt's message box.
extern hook<int(const AnsiString& text, const AnsiString& caption, UINT flags)> message_box_hook;

int MessageBox(HWND owner, const AnsiString& text, const AnsiString& caption, UINT flags);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT flags);
// A plain box with an OK button and the application's title.
void ShowMessage(const AnsiString& text);

// The answer of a box that is closed without a choice (Esc or the close box, or no box at all).
int cancel_answer(UINT flags);
