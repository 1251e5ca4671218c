/*
 * Builds web page text in one pass over the bytes, copying those that may stand as they are and
 * putting an ASCII sequence in place of the rest.
 */
#include "files/dressup/web_text.h"

AnsiString html_escape(const AnsiString& text) {
  AnsiString out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

AnsiString percent_encode(const AnsiString& name) {
  static const char hex[] = "0123456789ABCDEF";
  AnsiString out;
  out.reserve(name.size());
  // Read as unsigned, so that a byte from 0x80 up gives table indexes of 0 to 15: 0xE9 becomes
  // %E9.
  for (unsigned char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
