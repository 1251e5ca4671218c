#include "platform/shown_text.h"

#include <string>

#include "platform/language.h"

AnsiString shown_text(std::string_view text, size_t limit) {
  if (text.size() <= limit) return AnsiString(text);
  size_t kept = limit;
  // A UTF-8 character is at most four bytes: at most three of them follow its first.
  for (int i = 0; i < 3 && kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80; ++i) --kept;
  if ((static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) kept = limit;
  const size_t left_out = text.size() - kept;
  const std::string n = std::to_string(left_out);
  AnsiString shown(text.substr(0, kept));
  shown += g_language_english ? "… (cut: " + n + (left_out == 1 ? " byte)" : " bytes)") : "…（以下 " + n + " バイト省略）";
  return shown;
}
