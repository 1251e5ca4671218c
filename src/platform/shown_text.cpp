#include "platform/shown_text.h"

#include <string>

#include "platform/language.h"

namespace {

// The cut of a text of total bytes (more than limit) whose first bytes, limit + 1 of them at
// least, are first.
AnsiString cut(std::string_view first, size_t total, size_t limit) {
  size_t kept = limit;
  // A UTF-8 character is at most four bytes: at most three of them follow its first.
  for (int i = 0; i < 3 && kept > 0 && (static_cast<unsigned char>(first[kept]) & 0xC0) == 0x80; ++i) --kept;
  if ((static_cast<unsigned char>(first[kept]) & 0xC0) == 0x80) kept = limit;
  const size_t left_out = total - kept;
  const std::string n = std::to_string(left_out);
  AnsiString shown(first.substr(0, kept));
  shown += g_language_english ? "… (cut: " + n + (left_out == 1 ? " byte)" : " bytes)") : "…（以下 " + n + " バイト省略）";
  return shown;
}

}  // namespace

AnsiString shown_text(std::string_view text, size_t limit) {
  return text.size() <= limit ? AnsiString(text) : cut(text, text.size(), limit);
}

AnsiString shown_text(std::string_view head, std::string_view tail, size_t limit) {
  const size_t total = head.size() + tail.size();
  AnsiString first(head.substr(0, limit + 1));
  first.append(tail.substr(0, limit + 1 - first.size()));
  return total <= limit ? first : cut(first, total, limit);
}
