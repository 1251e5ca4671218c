#include "files/psd_layer_name.h"

#include <cstdio>

#include "files/text_codec.h"

namespace paint {

namespace {

constexpr const char* tag_1bit = "[1bit]";
constexpr const char* tag_8bit = "[8bit]";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A run of decimal digits from i on, modulo 256; false when the run is empty.
bool digit_run(const AnsiString& text, size_t& i, unsigned char& value) {
  size_t start = i;
  unsigned v = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) v = (v * 10 + static_cast<unsigned>(text[i] - '0')) & 255;
  value = static_cast<unsigned char>(v);
  return i > start;
}

void skip_separators(const AnsiString& text, size_t& i) {
  while (i < text.size() && (text[i] == ',' || text[i] == ' ')) ++i;
}

}  // namespace

AnsiString psd_shown_name(const AnsiString& stored) {
  size_t at = stored.find(tag_1bit);
  if (at == std::string::npos) at = stored.find(tag_8bit);
  return at == std::string::npos ? stored : AnsiString(stored.substr(0, at));
}

psd_name_tags parse_psd_layer_name(const AnsiString& stored) {
  psd_name_tags tags;
  if (stored.find(tag_1bit) != std::string::npos)
    tags.color_type = 1;
  else if (stored.find(tag_8bit) != std::string::npos)
    tags.color_type = 2;
  size_t at = stored.find("[#");
  if (at != std::string::npos) {
    size_t i = at + 2;
    unsigned char rgb[3];
    bool whole = digit_run(stored, i, rgb[0]);
    for (int k = 1; whole && k < 3; ++k) {
      skip_separators(stored, i);
      whole = digit_run(stored, i, rgb[k]);
    }
    if (whole) {
      tags.has_color = true;
      tags.red = rgb[0], tags.green = rgb[1], tags.blue = rgb[2];
    }
  }
  // A colour tag that does not hold three numbers still goes with the type tag before it.
  tags.name = psd_shown_name(stored);
  return tags;
}

std::string psd_stored_name(const AnsiString& name, uint32_t color_word) {
  const int type = static_cast<int>(color_word & 255);
  std::string tag;
  if ((type == 1 || type == 2) && name.find(type == 1 ? tag_1bit : tag_8bit) == std::string::npos) {
    char text[40];
    std::snprintf(text, sizeof text, "%s[#%u,%u,%u]", type == 1 ? tag_1bit : tag_8bit, (color_word >> 8) & 255,
                  (color_word >> 16) & 255, (color_word >> 24) & 255);
    tag = text;
  }
  std::string bytes = utf8_to_cp932(name);
  bytes.resize(cp932_prefix_length(bytes, 255 - tag.size()));
  return bytes + tag;
}

}  // namespace paint
