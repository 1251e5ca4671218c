#pragma once
// A thin owner of one platform text list.

#include <memory>

#include "platform/text_list.h"

class c_string_list {
 public:
  c_string_list() : list_(std::make_unique<TStringList>()) {}
  virtual ~c_string_list() = default;

  void add(const AnsiString& text) { list_->Add(text); }
  // The i-th line; throws for an index outside the list.
  const AnsiString& get(int i) const { return (*list_)[i]; }
  int count() const { return list_->Count(); }
  // Lines split at CR LF, LF or CR; throws EFOpenError when the file cannot be read.
  void load_from_file(const AnsiString& path) { list_->LoadFromFile(path); }
  // Each line followed by CR LF.
  void save_to_file(const AnsiString& path) const { list_->SaveToFile(path); }
  AnsiString text() const { return list_->Text(); }
  TStringList& list() { return *list_; }

 private:
  std::unique_ptr<TStringList> list_;
};
