/*
 * Defines the three hooks with defaults that need no window, so file code can call them
 * unconditionally.
 */
#include "files/file_ui_hooks.h"

hook<void(const AnsiString&, const AnsiString&)> file_message([](const AnsiString&, const AnsiString&) {});
hook<bool(const AnsiString&, const AnsiString&)> file_question([](const AnsiString&, const AnsiString&) {
  return false;
});
hook<AnsiString(const AnsiString&)> document_save_dialog([](const AnsiString&) { return AnsiString(); });
