/*
 * Reads, writes and copies whole files for tests, with paths and bytes held in strings. Fixture
 * paths come from the jet::testing function of the same name. Writing and copying report trouble
 * as nonfatal gtest failures, so the calling test runs on.
 */
#include "test_support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_support.h"

namespace test_support {

std::string FixturePath(std::string_view relative) {
  return jet::testing::FixturePath(std::string(relative)).string();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write error that shows up only then still reaches the check.
  out.close();
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

void CopyWritable(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  if (!error) {
    std::filesystem::permissions(to, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, error);
  }
  EXPECT_FALSE(error) << "cannot copy " << from << " to " << to << ": " << error.message();
}

}  // namespace test_support
