#pragma once
// What the file readers and writers need of the window half: a message box, a yes/no question and
// the application's document save dialog. The defaults are what happens with no application:
// messages go nowhere, every question is answered no and the dialog is cancelled. The application
// installs the real ones at start-up; tests install their own with hook_scope.

#include "platform/ansi_string.h"
#include "platform/hook.h"

// Shows a message about a file operation.
extern hook<void(const AnsiString& text, const AnsiString& caption)> file_message;
// Asks a question about a file operation; true when the user answers yes.
extern hook<bool(const AnsiString& text, const AnsiString& caption)> file_question;
// Runs the application's document save dialog (the one save-as uses, settings key "file_dialog")
// proposing the given file name; returns the chosen path, or "" when the user cancels.
extern hook<AnsiString(const AnsiString& proposed_name)> document_save_dialog;
