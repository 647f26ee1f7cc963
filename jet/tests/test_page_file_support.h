// Shared helpers of the page file, replace and engine tests: pages that tell which page and
// version they are, a fixture with a database path in a temporary folder, a commit stopped by a
// power cut, the journals set aside, and readable names of the cut modes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "jet/result.h"
#include "os.h"
#include "page_file.h"
#include "test_support.h"

namespace jet::os::testing {

// How a cut reads in traces and in the test list.
inline const char* CutModeName(CutMode mode) {
  return mode == CutMode::kPowerCut ? "power cut" : "one I/O error";
}
inline void PrintTo(CutMode mode, std::ostream* out) { *out << CutModeName(mode); }

}  // namespace jet::os::testing

namespace jet::testing {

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

// A test with zj.mdb in a temporary folder that undoes any cut or call observer it set.
template <class Base = ::testing::Test>
class DatabaseInFolderTest : public Base {
 protected:
  void TearDown() override {
    os::testing::NoCut();
    os::testing::ObserveCalls({});
  }
  TempFolder folder_;
  std::filesystem::path path_ = folder_ / "zj.mdb";
};

// Runs `commit` and stops the machine just before the journal would be removed: the database
// then holds the new pages and the journal the old ones.
inline Status CutBeforeJournalRemoval(const std::function<Status()>& commit) {
  os::testing::ObserveCalls([](os::testing::Call call) {
    if (call == os::testing::Call::kRemove) {
      os::testing::CutAtStep(os::testing::StepsTaken(), os::testing::CutMode::kPowerCut);
    }
  });
  Status committed = commit();
  os::testing::ObserveCalls({});
  os::testing::NoCut();
  return committed;
}

// Commits the file's open transaction, cut off just before the journal's removal.
inline Status CommitCutBeforeJournalRemoval(PageFile& file) {
  return CutBeforeJournalRemoval([&] { return file.Commit(); });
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
