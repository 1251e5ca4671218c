#pragma once
// The IME result text of WM_IME_COMPOSITION, read the platform's way: the control takes its
// input context, asks for the result string and releases the context. The text is UTF-8.

#include "platform/ansi_string.h"
#include "platform/gui/win_types.h"

struct c_input_context;
using HIMC = c_input_context*;

HIMC ImmGetContext(HWND w);
BOOL ImmReleaseContext(HWND w, HIMC context);
// Copies up to size bytes of the part (GCS_RESULTSTR) into buffer and returns the byte count
// (the full length when buffer is null); negative when there is no composition message.
long ImmGetCompositionStringA(HIMC context, DWORD part, void* buffer, DWORD size);

// The result text of the composition message being delivered.
const AnsiString& ime_result_string();

// Holds the result text while its message is delivered.
class ime_scope {
 public:
  explicit ime_scope(AnsiString text);
  ~ime_scope();
  ime_scope(const ime_scope&) = delete;
  ime_scope& operator=(const ime_scope&) = delete;

 private:
  AnsiString saved_;
  bool had_;
};
