#pragma once
// Stand-in for VCL's TStringList: an ordered list of text lines with file load and save.

#include <vector>

#include "platform/ansi_string.h"

class TStringList {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  const AnsiString& operator[](int i) const { return lines_.at(static_cast<size_t>(i)); }
  AnsiString& operator[](int i) { return lines_.at(static_cast<size_t>(i)); }
  int Add(const AnsiString& line) {
    lines_.push_back(line);
    return Count() - 1;
  }
  void Insert(int i, const AnsiString& line);
  void Delete(int i);
  void Clear() { lines_.clear(); }
  int IndexOf(const AnsiString& line) const;
  void Sort();

  // Every line followed by CR LF.
  AnsiString Text() const;
  // Splits at CR LF, LF or CR; a final line break does not add an empty line.
  void SetText(std::string_view text);

  // Throws EFOpenError when the file cannot be read; saving writes through a checked stream.
  void LoadFromFile(const AnsiString& path);
  void SaveToFile(const AnsiString& path) const;

  const std::vector<AnsiString>& lines() const { return lines_; }

 private:
  std::vector<AnsiString> lines_;
};
