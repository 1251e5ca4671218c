#include "files/text_codec.h"

#include <iconv.h>

#include <cerrno>

namespace {

// Byte length of the character that starts at p in an input encoding, at least 1.
using char_length_fn = size_t (*)(const unsigned char* p, size_t left);

size_t utf8_char_length(const unsigned char* p, size_t left) {
  size_t n = *p < 0x80 ? 1 : (*p >> 5) == 6 ? 2 : (*p >> 4) == 14 ? 3 : (*p >> 3) == 30 ? 4 : 1;
  return n <= left ? n : left;
}

bool cp932_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

size_t cp932_char_length(const unsigned char* p, size_t left) {
  return cp932_lead_byte(*p) && left >= 2 ? 2 : 1;
}

size_t utf16_char_length(const unsigned char*, size_t left) { return left >= 2 ? 2 : left; }

// Converts between two encodings, putting `replacement` (already in the target encoding) in
// place of each input character that is malformed or has no counterpart in the target.
std::string convert(const char* to, const char* from, const std::string& input, char_length_fn char_length,
                    const std::string& replacement) {
  std::string out;
  if (input.empty()) return out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  char* in = const_cast<char*>(input.data());
  size_t in_left = input.size();
  char buffer[1024];
  while (in_left > 0) {
    char* o = buffer;
    size_t o_left = sizeof buffer;
    size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buffer, static_cast<size_t>(o - buffer));
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // A malformed or unmappable character (or one cut off at the end): replace and go on.
    size_t skip = char_length(reinterpret_cast<const unsigned char*>(in), in_left);
    in += skip;
    in_left -= skip;
    out += replacement;
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string utf8_to_cp932(const AnsiString& text) { return convert("CP932", "UTF-8", text, utf8_char_length, "?"); }

size_t cp932_prefix_length(const std::string& bytes, size_t limit) {
  size_t i = 0;
  while (i < bytes.size()) {
    size_t n = cp932_char_length(reinterpret_cast<const unsigned char*>(bytes.data()) + i, bytes.size() - i);
    if (i + n > limit) break;
    i += n;
  }
  return i;
}

AnsiString utf16be_to_utf8(const std::string& units) {
  return convert("UTF-8", "UTF-16BE", units, utf16_char_length, "?");
}

std::string utf8_to_utf16be(const AnsiString& text) {
  return convert("UTF-16BE", "UTF-8", text, utf8_char_length, std::string("\0?", 2));
}
