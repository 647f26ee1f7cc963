// Shared helpers of the page file, replace and engine tests: pages that tell which page and
// version they are, a fixture with a database path in a temporary folder, a commit stopped by a
// power cut, and the journals set aside.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "jet/result.h"
#include "os_testing/test_file_system.h"
#include "page_file.h"
#include "test_support.h"

namespace jet::testing {

using os::testing::Call;
using os::testing::CutMode;
using os::testing::CutModeName;
using os::testing::TestFileSystem;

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

// A test with zj.mdb in a temporary folder.
template <class Base = ::testing::Test>
class DatabaseInFolderTest : public Base {
 protected:
  TempFolder folder_;
  std::filesystem::path path_ = folder_ / "zj.mdb";
};

// From now on, the power of `fs` goes off just before it would remove a journal.
inline void CutPowerBeforeJournalRemoval(TestFileSystem& fs) {
  fs.ObserveCalls([&fs](Call call) {
    if (call == Call::kRemove) fs.CutAtStep(fs.StepsTaken(), CutMode::kPowerCut);
  });
}

// Commits `pages` to the database at `path` and stops the machine just before the journal would
// be removed: the database then holds the new pages and the journal the old ones.
inline void CommitCutBeforeJournalRemoval(const std::filesystem::path& path,
                                          const PageWrites& pages) {
  TestFileSystem fs;
  Result<PageFile> file = PageFile::Open(path, {.file_system = &fs});
  ASSERT_TRUE(file.ok()) << file.message();
  CutPowerBeforeJournalRemoval(fs);
  EXPECT_FALSE(file->Commit(pages).ok());
  ASSERT_TRUE(fs.power_was_cut());
}

// The journals set aside beside `database` as not provably its own.
inline std::vector<std::filesystem::path> SetAsideJournals(const std::filesystem::path& database) {
  const std::string prefix = database.filename().string() + "-journal.stale-";
  std::vector<std::filesystem::path> found;
  for (const std::string& name : FolderEntries(database.parent_path())) {
    if (name.starts_with(prefix)) found.push_back(database.parent_path() / name);
  }
  return found;
}

}  // namespace jet::testing
