/*
 * Serves the result text of an input-method composition from one process-wide string. An ime_scope
 * installs the text and raises the active flag, and the Imm calls read both until the scope ends.
 * Scopes may nest, each restoring what it found, so they must end in reverse order.
 */
#include "platform/gui/ime.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/win_messages.h"

struct c_input_context {};

namespace {
AnsiString g_result;
bool g_active = false;
c_input_context g_context;
}  // namespace

HIMC ImmGetContext(HWND w) { return w ? &g_context : nullptr; }

BOOL ImmReleaseContext(HWND, HIMC) { return TRUE; }

long ImmGetCompositionStringA(HIMC context, DWORD part, void* buffer, DWORD size) {
  if (!context || !g_active) return -1;
  if (part != static_cast<DWORD>(GCS_RESULTSTR)) return 0;
  const size_t n = g_result.size();
  if (!buffer) return static_cast<long>(n);
  // A buffer shorter than the text gets only its first size bytes.
  const size_t copied = std::min<size_t>(n, size);
  std::memcpy(buffer, g_result.data(), copied);
  return static_cast<long>(copied);
}

const AnsiString& ime_result_string() { return g_result; }

ime_scope::ime_scope(AnsiString text) : saved_(std::move(g_result)), had_(g_active) {
  g_result = std::move(text);
  g_active = true;
}

ime_scope::~ime_scope() {
  g_result = std::move(saved_);
  g_active = had_;
}
