#pragma once
// Shared helpers for the unit tests: paths to fixtures and a scratch folder per test.

#include <string>

#include "platform/ansi_string.h"

namespace qvtest {

// A file among the real documents of other programs kept beside the repository.
AnsiString shared_testdata(const std::string& relative);
// A small fixture committed under tests/data.
AnsiString test_data(const std::string& relative);
// The fresh data root this test process runs in ($QUORVALIN_HOME).
AnsiString data_root();
// Empties the data root's config/ folder, leaving it as a fresh data root has it.
void clear_config();

// A fresh, empty folder that is removed with the object.
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  const AnsiString& path() const { return path_; }
  AnsiString file(const std::string& name) const { return path_ + "/" + name; }
  // The file's path in double quotes, as the program's messages name files.
  AnsiString quoted(const std::string& name) const {
    AnsiString q = "\"";
    q += file(name);
    q += '"';
    return q;
  }

 private:
  AnsiString path_;
};

// A fresh data root for a whole test binary: a temporary folder with config/ that
// $QUORVALIN_HOME points at while the object lives; removed with it.
class fresh_data_root {
 public:
  fresh_data_root();
  ~fresh_data_root();
  fresh_data_root(const fresh_data_root&) = delete;
  fresh_data_root& operator=(const fresh_data_root&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The interface's language for the object's life, the one before back afterwards: a test of
// texts must not take the language an earlier test of the binary left.
class language_scope {
 public:
  explicit language_scope(unsigned char english);
  ~language_scope();
  language_scope(const language_scope&) = delete;
  language_scope& operator=(const language_scope&) = delete;

 private:
  unsigned char saved_;
};

// Writes bytes to a file, replacing it; reads a whole file ("" when missing).
void write_file(const AnsiString& path, const std::string& bytes);
std::string read_file(const AnsiString& path);

}  // namespace qvtest
