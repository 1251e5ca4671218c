/*
 * Tells UTF-8 from CP932 and converts the latter. The validity check walks the text one character
 * at a time by sequence length, and its answer decides whether the bytes are kept or go through
 * iconv.
 */
#include "platform/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace {

struct iconv_closer {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

}  // namespace

size_t utf8_sequence_length(std::string_view bytes, size_t i) {
  if (i >= bytes.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned c = p[i];
  if (c < 0x80) return 1;
  size_t extra;
  unsigned lo = 0x80, hi = 0xBF;  // the allowed range of the first continuation byte
  // 80 to C1 and F5 to FF fall through to the last branch: continuation bytes, leads of overlong
  // forms, and leads past the Unicode range.
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // Counts the bytes from i on: E4 BF at the end leaves 2, not more than extra 2, so it is cut
  // short. i is below the size here, so the subtraction cannot wrap.
  if (bytes.size() - i <= extra) return 0;
  for (size_t k = 1; k <= extra; ++k) {
    const unsigned t = p[i + k];
    if (k == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF)) return 0;
  }
  return extra + 1;
}

bool is_valid_utf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = utf8_sequence_length(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

AnsiString cp932_to_utf8(std::string_view bytes) {
  std::unique_ptr<void, iconv_closer> cd(iconv_open("UTF-8", "CP932"));
  if (cd.get() == reinterpret_cast<void*>(-1)) {
    // iconv_open reports failure as -1, not null, so the pointer must be let go or the deleter
    // would pass it to iconv_close.
    cd.release();
    // No converter installed: keep what is plain ASCII and mark the rest.
    AnsiString out;
    for (char c : bytes) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
  }
  AnsiString out;
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char buffer[256];
  while (in_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    const size_t r = iconv(static_cast<iconv_t>(cd.get()), &in, &in_left, &dst, &dst_left);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r != static_cast<size_t>(-1)) continue;
    // The buffer is full; its contents are already appended and in has moved on, so the next round
    // continues from there.
    if (errno == E2BIG) continue;
    // An undefined sequence, or a lead byte cut off by the end: one byte becomes "?".
    out += '?';
    // Skipping a single byte lets the one after it be decoded afresh: "a", 80, "z" gives "a?z".
    ++in;
    --in_left;
    // Returns the converter to its initial state before it goes on.
    iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

AnsiString utf8_or_cp932(std::string_view bytes) {
  return is_valid_utf8(bytes) ? AnsiString(bytes) : cp932_to_utf8(bytes);
}
