/*
 * Keeps text lines in a vector and turns them into one text and back. Loading and saving go
 * through the same split and join, so a saved file has CR LF breaks whichever kind was loaded.
 */
#include "platform/text_list.h"

#include <algorithm>

#include "platform/file_stream.h"

void TStringList::Insert(int i, const AnsiString& line) {
  // i equal to Count() is allowed and appends; Delete refuses it.
  if (i < 0 || i > Count()) throw Exception("List index out of bounds");
  lines_.insert(lines_.begin() + i, line);
}

void TStringList::Delete(int i) {
  if (i < 0 || i >= Count()) throw Exception("List index out of bounds");
  lines_.erase(lines_.begin() + i);
}

int TStringList::IndexOf(const AnsiString& line) const {
  auto it = std::find(lines_.begin(), lines_.end(), line);
  return it == lines_.end() ? -1 : static_cast<int>(it - lines_.begin());
}

void TStringList::Sort() { std::sort(lines_.begin(), lines_.end()); }

AnsiString TStringList::Text() const {
  AnsiString out;
  for (const AnsiString& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  lines_.clear();
  size_t start = 0, i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines_.emplace_back(text.substr(start, i - start));
      // Steps over the LF of a CR LF pair, so it does not count as a second break: "a\r\n\nb"
      // gives "a", "" and "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    ++i;
  }
  if (start < text.size()) lines_.emplace_back(text.substr(start));
}

// The file is read before SetText clears the lines, so a failed read leaves the list unchanged.
void TStringList::LoadFromFile(const AnsiString& path) { SetText(read_whole_file(path)); }

void TStringList::SaveToFile(const AnsiString& path) const {
  TFileStream f(path, fmCreate);
  AnsiString t = Text();
  f.WriteBuffer(t.data(), static_cast<long long>(t.size()));
  f.Close();
}
