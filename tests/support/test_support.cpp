/*
 * Gives tests fixture paths, temporary folders and whole-file reads and writes. fresh_data_root
 * publishes its folder through QUORVALIN_HOME, and data_root and clear_config find it there, so
 * construct one before calling them.
 */
#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/language.h"

namespace qvtest {

// The macro must expand to a string literal, since the slash is joined to it at compile time.
AnsiString shared_testdata(const std::string& relative) { return AnsiString(QV_SHARED_TESTDATA "/") + relative; }
AnsiString test_data(const std::string& relative) { return AnsiString(QV_TEST_DATA "/") + relative; }

AnsiString data_root() {
  const char* home = std::getenv("QUORVALIN_HOME");
  return home ? AnsiString(home) : AnsiString();
}

void clear_config() {
  const std::string config = std::string(data_root()) + "/config";
  std::filesystem::remove_all(config);
  std::filesystem::create_directories(config);
}

// The initializer saves the old value before the body overwrites it, so nested scopes restore
// correctly in reverse order.
language_scope::language_scope(unsigned char english) : saved_(g_language_english) { g_language_english = english; }
language_scope::~language_scope() { g_language_english = saved_; }

scratch_dir::scratch_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so tmpl holds the real path only afterwards.
  if (!::mkdtemp(tmpl.data())) std::abort();
  path_ = tmpl;
}

scratch_dir::~scratch_dir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(std::string(path_), ec);
}

fresh_data_root::fresh_data_root() {
  path_ = (std::filesystem::temp_directory_path() / "qvhome-XXXXXX").string();
  if (!::mkdtemp(path_.data())) std::abort();
  std::filesystem::create_directories(path_ + "/config");
  ::setenv("QUORVALIN_HOME", path_.c_str(), 1);
}

fresh_data_root::~fresh_data_root() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void write_file(const AnsiString& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const AnsiString& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace qvtest
