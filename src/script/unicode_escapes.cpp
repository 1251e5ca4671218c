#include "script/unicode_escapes.h"

#include <algorithm>
#include <cstdint>

namespace paint::vsk {

namespace {

constexpr int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code point of the `digits` hex digits at `at`, or -1 when there are fewer.
int64_t code_point_at(std::string_view text, size_t at, size_t digits) {
  if (text.size() - at < digits) return -1;
  int64_t value = 0;
  for (size_t i = 0; i < digits; ++i) {
    const int d = hex_value(text[at + i]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

void append_utf8(std::string& to, uint32_t c) {
  if (c < 0x800) {
    to += static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    to += static_cast<char>(0xE0 | (c >> 12));
    to += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    to += static_cast<char>(0xF0 | (c >> 18));
    to += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    to += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  to += static_cast<char>(0x80 | (c & 0x3F));
}

// The characters a scan stops at.
struct stop_set {
  explicit constexpr stop_set(std::string_view chars) {
    for (char c : chars) has[static_cast<unsigned char>(c)] = true;
  }
  bool has[256] = {};
};
// In code: a comment, a heredoc or a string literal may start there.
constexpr stop_set code_stops("/\"'");
// Where a literal may end, and what makes a quote no end.
constexpr stop_set double_quote_ends("\"\\");
constexpr stop_set single_quote_ends("'\\");
// In a literal: an escape, a new row.
constexpr stop_set content_stops("\\\n");
// What ends an escape's hex digits.
struct non_hex_set : stop_set {
  constexpr non_hex_set() : stop_set("") {
    for (int c = 0; c < 256; ++c) has[c] = hex_value(static_cast<char>(c)) < 0;
  }
};
constexpr non_hex_set non_hex;

// Reads the text as the engine's tokenizer does, as far as comments and string literals go,
// copying the runs between what matters to it whole.
class rewriter {
 public:
  rewriter(std::string_view text, std::vector<literal_place>& invalid) : text_(text), invalid_(invalid) {
    out_.reserve(text.size());
  }

  std::string run() {
    for (;;) {
      copy_to(next_of(at_, code_stops));
      if (at_ == text_.size()) break;
      const std::string_view rest = text_.substr(at_);
      if (rest.starts_with("//")) {
        copy_past("\n", 2);
      } else if (rest.starts_with("/*")) {
        copy_past("*/", 2);
      } else if (rest.size() >= 6 && rest.starts_with("\"\"\"")) {
        copy_past("\"\"\"", 3);
      } else if (rest[0] == '/') {
        copy_to(at_ + 1);
      } else {
        string_literal(rest[0]);
      }
    }
    return std::move(out_);
  }

 private:
  // Where the next character of the set is at or after `from`, or the text's end.
  size_t next_of(size_t from, const stop_set& stops) const {
    while (from < text_.size() && !stops.has[static_cast<unsigned char>(text_[from])]) ++from;
    return from;
  }
  void copy_to(size_t end) {
    out_.append(text_.substr(at_, end - at_));
    at_ = end;
  }
  // Copies up to and with the end mark, looked for from `skip` characters on, or to the text's end.
  void copy_past(std::string_view end, size_t skip) {
    const size_t found = text_.find(end, at_ + skip);
    copy_to(found == std::string_view::npos ? text_.size() : found + end.size());
  }

  // A literal is read twice, as the engine reads it: its end is the first quote of its kind that
  // no backslash escapes (the tokenizer's count of backslashes before it), and its escapes are
  // what the compiler then makes of what lies between. The two pair the backslashes the same way
  // but where an escape of too few hex digits (which the engine warns of) takes a backslash as
  // the character after its digits: such a literal is left as typed, since rewriting an escape
  // after it could move its end, and the engine keeps some of those as typed anyway.
  void string_literal(char quote) {
    const size_t start = at_;
    const stop_set& ends = quote == '"' ? double_quote_ends : single_quote_ends;
    size_t end = start + 1;
    for (bool escaped = false;; ++end) {
      const size_t next = next_of(end, ends);
      escaped = escaped && next == end;  // a run of backslashes goes on only without a break
      end = next;
      if (end == text_.size() || (text_[end] == quote && !escaped)) break;
      escaped = text_[end] == '\\' && !escaped;
    }
    // How much shorter than their escapes the bytes written out on the literal's row so far are.
    // Rows before the last one of a literal (which the engine refuses, with its message) have
    // nothing after it whose column would move.
    size_t saved = 0;
    const size_t out_before = out_.size(), invalid_before = invalid_.size();
    copy_to(at_ + 1);
    while (at_ < end) {
      copy_to(std::min(end, next_of(at_, content_stops)));
      if (at_ == end) break;
      if (text_[at_] == '\n') {
        saved = 0;
        copy_to(at_ + 1);
        continue;
      }
      const char kind = at_ + 1 < end ? text_[at_ + 1] : 0;
      const size_t digits = kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
      const int64_t code = digits ? code_point_at(text_.substr(0, end), at_ + 2, digits) : -1;
      if (digits && code < 0) {
        // Too few hex digits: the engine warns and takes the digits and the character after them.
        copy_to(at_ + 2);
        copy_to(std::min(at_ + digits, next_of(at_, non_hex)));
        if (at_ < end && text_[at_] == '\\') {
          out_.resize(out_before);
          invalid_.resize(invalid_before);
          at_ = start;
          copy_to(end == text_.size() ? end : end + 1);
          return;
        }
        if (at_ < end) {
          if (text_[at_] == '\n') saved = 0;
          copy_to(at_ + 1);
        }
        continue;
      }
      if (code < 0x80) {
        // The engine's: another escape, or an ASCII character.
        if (kind == '\n') saved = 0;
        copy_to(std::min(at_ + 2, end));
        continue;
      }
      const size_t before = out_.size();
      if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        invalid_.push_back(place_of(start));
      else
        append_utf8(out_, static_cast<uint32_t>(code));
      saved += 2 + digits - (out_.size() - before);
      at_ += 2 + digits;
    }
    if (end == text_.size()) return;
    copy_to(end + 1);
    out_.append(saved, ' ');
  }

  // The row and column of a place, counted on from the last place asked for (places are asked
  // for in the text's order, so the whole text is counted once at most).
  literal_place place_of(size_t at) {
    for (; counted_ < at; ++counted_) {
      if (text_[counted_] == '\n') {
        ++row_;
        row_start_ = counted_ + 1;
      }
    }
    return {row_, static_cast<int>(at - row_start_) + 1};
  }

  std::string_view text_;
  std::vector<literal_place>& invalid_;
  std::string out_;
  size_t at_ = 0;
  size_t counted_ = 0;
  int row_ = 1;
  size_t row_start_ = 0;
};

}  // namespace

std::string unicode_escapes_as_utf8(std::string_view text, std::vector<literal_place>& invalid) {
  return rewriter(text, invalid).run();
}

}  // namespace paint::vsk
