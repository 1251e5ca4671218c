#include "files/mapped_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string scratch_file(const char* name, size_t bytes) {
  const auto path = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()));
  std::ofstream out(path, std::ios::binary);
  for (size_t i = 0; i < bytes; ++i) out.put(static_cast<char>(i * 7 + 1));
  return path.string();
}

}  // namespace

TEST(MappedFile, HoldsTheFileThenZerosAndSurvivesTheFileBeingShortened) {
  const std::string path = scratch_file("qv_mapped_", 3 * 4096 + 5);
  paint::mapped_file bytes(path.c_str());
  ASSERT_NE(bytes.data(), nullptr);
  ASSERT_EQ(bytes.size(), 3u * 4096 + 5);
  EXPECT_EQ(bytes.data()[0], 1);
  EXPECT_EQ(bytes.data()[4096], static_cast<unsigned char>(4096 * 7 + 1));
  EXPECT_EQ(bytes.data()[3 * 4096 + 4], static_cast<unsigned char>((3 * 4096 + 4) * 7 + 1));
  EXPECT_EQ(bytes.data()[3 * 4096 + 5], 0);  // the room after the file
  EXPECT_EQ(bytes.data()[3 * 4096 + 5 + paint::mapped_file::slack - 1], 0);

  // Another program cuts the file short while it is being decoded: the bytes already held stay
  // readable (a mapping of the file would stop the process here).
  ASSERT_EQ(truncate(path.c_str(), 10), 0);
  EXPECT_EQ(bytes.data()[2 * 4096 + 100], static_cast<unsigned char>((2 * 4096 + 100) * 7 + 1));
  EXPECT_EQ(bytes.data()[3 * 4096 + 4], static_cast<unsigned char>((3 * 4096 + 4) * 7 + 1));
  std::remove(path.c_str());
}

TEST(MappedFile, AFolderOrAMissingFileGivesNoBytes) {
  EXPECT_EQ(paint::mapped_file(std::filesystem::temp_directory_path().c_str()).data(), nullptr);
  EXPECT_EQ(paint::mapped_file("/nonexistent/qv_mapped_file").data(), nullptr);
}
