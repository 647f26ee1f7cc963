// Shared helpers of the page file and replace tests: a temporary folder, whole-file reads and
// writes, and running a check as an unprivileged user (root ignores file permissions).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "page_file.h"

namespace jet::testing_support {

using Bytes = std::vector<std::uint8_t>;

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("pagefile-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A page whose every byte tells which page and which version it is.
inline Page PatternPage(std::uint32_t number, std::uint8_t version) {
  Page page;
  for (std::size_t i = 0; i < page.size(); ++i) {
    page[i] = static_cast<std::uint8_t>(number * 31 + version * 7 + i % 251);
  }
  return page;
}

inline Bytes PatternFile(std::uint32_t pages, std::uint8_t version) {
  Bytes bytes;
  for (std::uint32_t n = 0; n < pages; ++n) {
    const Page page = PatternPage(n, version);
    bytes.insert(bytes.end(), page.begin(), page.end());
  }
  return bytes;
}

inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `check` in a child process as user nobody when we are root, so that file permissions
// bite; the child's gtest failures are reported as its exit status.
inline void RunUnprivileged(const std::function<void()>& check) {
  if (::geteuid() != 0) {
    check();
    return;
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    check();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged check crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged check failed (see above)";
}

}  // namespace jet::testing_support
