#include "brush/settings/legacy_text.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

#include "platform/file_stream.h"
#include "platform/file_system.h"

namespace paint {

namespace {

bool is_cp932_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Owns one conversion descriptor.
class cp932_converter {
 public:
  cp932_converter() : cd_(iconv_open("UTF-8", "CP932")) {}
  ~cp932_converter() {
    if (ok()) iconv_close(cd_);
  }
  cp932_converter(const cp932_converter&) = delete;
  cp932_converter& operator=(const cp932_converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

AnsiString convert(cp932_converter& conv, std::string_view text);

}  // namespace

bool is_valid_utf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int follow = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      follow = 1, min = 0x80, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      follow = 2, min = 0x800, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      follow = 3, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    if (n - i - 1 < static_cast<size_t>(follow)) return false;
    for (int k = 1; k <= follow; ++k) {
      const unsigned char t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      code = (code << 6) | (t & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<size_t>(follow) + 1;
  }
  return true;
}

AnsiString cp932_to_utf8(std::string_view text) {
  cp932_converter conv;
  return convert(conv, text);
}

namespace {

AnsiString convert(cp932_converter& conv, std::string_view text) {
  AnsiString out;
  if (!conv.ok()) return AnsiString(text);
  out.reserve(text.size() * 3 / 2);
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char buffer[256];
  while (in_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    const size_t r = iconv(conv.get(), &in, &in_left, &dst, &dst_left);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // An invalid or cut-off sequence: one byte becomes "?" and conversion goes on after it.
    out += '?';
    ++in;
    --in_left;
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace

std::vector<AnsiString> split_outside_text(std::string_view text, char extra_separator) {
  const bool legacy = !is_valid_utf8(text);
  std::unique_ptr<cp932_converter> conv;
  if (legacy) conv = std::make_unique<cp932_converter>();
  std::vector<AnsiString> lines;
  size_t start = 0;
  auto finish = [&](size_t end) {
    const std::string_view part = text.substr(start, end - start);
    lines.push_back(legacy ? convert(*conv, part) : AnsiString(part));
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (legacy && is_cp932_lead(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n' || (extra_separator && c == extra_separator)) {
      finish(i);
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) finish(text.size());
  return lines;
}

bool load_outside_config(c_config_file& file, const AnsiString& path) {
  if (!file_exists(path)) return false;
  const std::string bytes = read_whole_file(path);
  for (const AnsiString& line : split_outside_text(bytes, 0)) file.parse_line(line);
  return true;
}

}  // namespace paint
