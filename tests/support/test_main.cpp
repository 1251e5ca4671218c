// Every test binary runs in a fresh data root, so no test reads or writes the settings of the
// machine or of another test binary.

#include <gtest/gtest.h>

#include "test_support.h"

#include "platform/process_setup.h"

int main(int argc, char** argv) {
  process_setup();
  qvtest::fresh_data_root root;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
