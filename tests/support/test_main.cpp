// Every test binary runs in a fresh data root, so no test reads or writes the settings of the
// machine or of another test binary.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/process_setup.h"

int main(int argc, char** argv) {
  process_setup();
  std::string root = (std::filesystem::temp_directory_path() / "qvhome-XXXXXX").string();
  if (!::mkdtemp(root.data())) return 2;
  std::filesystem::create_directories(root + "/config");
  ::setenv("QUORVALIN_HOME", root.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return rc;
}
