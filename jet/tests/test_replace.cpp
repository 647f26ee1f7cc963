// Replacing the database file whole, on real files: the outcome is the new file or the old one
// untouched, never a file in between, and never while a connection holds the old one.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "jet/database.h"
#include "journal.h"
#include "os.h"
#include "page_file.h"
#include "test_page_file_support.h"

namespace jet {
namespace {

using namespace jet::testing;
using os::testing::CutMode;
using os::testing::CutModeName;

const Bytes kOld = PatternFile(3, 0);
const Bytes kNew = PatternFile(5, 7);

class ReplaceTest : public DatabaseInFolderTest<> {};

TEST_F(ReplaceTest, PutsTheBytesAtThePathWhetherOrNotAFileWasThere) {
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "over an existing file" : "with no file there");
    std::filesystem::remove(path_);
    if (existing) WriteBytes(path_, kOld);
    Status replaced = ReplaceDatabaseFile(path_, kNew);
    ASSERT_TRUE(replaced.ok()) << replaced.message();
    EXPECT_EQ(ReadBytes(path_), kNew);
    EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
  }
}

TEST_F(ReplaceTest, FailsWithDatabaseInUseWhileAConnectionHoldsTheFile) {
  WriteBytes(path_, kOld);
  {
    Result<PageFile> held = PageFile::Open(path_);
    ASSERT_TRUE(held.ok()) << held.message();
    const auto start = std::chrono::steady_clock::now();
    Status replaced = ReplaceDatabaseFile(path_, kNew);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "it waited";
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.message(), "database in use");
    EXPECT_EQ(ReadBytes(path_), kOld);
    EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
  }
  EXPECT_TRUE(ReplaceDatabaseFile(path_, kNew).ok());
  EXPECT_EQ(ReadBytes(path_), kNew);
}

TEST_F(ReplaceTest, FailsInAReadOnlyFolderAndLeavesTheOldFile) {
  WriteBytes(path_, kOld);
  std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_exec |
                                                   std::filesystem::perms::others_read |
                                                   std::filesystem::perms::others_exec);
  RunUnprivileged([&] {
    Status replaced = ReplaceDatabaseFile(path_, kNew);
    EXPECT_FALSE(replaced.ok());
    EXPECT_NE(replaced.message().find("Permission denied"), std::string::npos)
        << replaced.message();
  });
  EXPECT_EQ(ReadBytes(path_), kOld);
  EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
}

TEST_F(ReplaceTest, FailsOnAFolderAtThePath) {
  std::filesystem::create_directory(path_);
  Status replaced = ReplaceDatabaseFile(path_, kNew);
  ASSERT_FALSE(replaced.ok());
  EXPECT_NE(replaced.message().find("is a folder"), std::string::npos) << replaced.message();
  EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
}

// A connection opening while the replace holds the lock waits, then finds that its file was
// replaced and opens the new one: what it writes lands in the file at the path.
TEST_F(ReplaceTest, AConnectionWaitingDuringTheReplaceOpensTheNewFile) {
  WriteBytes(path_, kOld);
  const std::thread::id replacing_thread = std::this_thread::get_id();
  std::promise<void> opener_waits;
  std::atomic<bool> signalled{false};
  std::future<Result<PageFile>> opened;
  os::testing::ObserveCalls([&](os::testing::Call call) {
    if (call == os::testing::Call::kRename && std::this_thread::get_id() == replacing_thread &&
        !opened.valid()) {
      opened = std::async(std::launch::async, [&] { return PageFile::Open(path_); });
      opener_waits.get_future().wait();  // the opener is inside its lock wait, on the old file
    }
    if (call == os::testing::Call::kLockAttempt && std::this_thread::get_id() != replacing_thread &&
        !signalled.exchange(true)) {
      opener_waits.set_value();
    }
  });
  Status replaced = ReplaceDatabaseFile(path_, kNew);
  os::testing::ObserveCalls({});
  ASSERT_TRUE(replaced.ok()) << replaced.message();
  ASSERT_TRUE(opened.valid());

  Result<PageFile> file = opened.get();
  ASSERT_TRUE(file.ok()) << file.message();
  ASSERT_EQ(file->PageCount(), 5u);
  ASSERT_TRUE(file->Begin().ok());
  ASSERT_TRUE(file->AppendPage(PatternPage(5, 7)).ok());
  ASSERT_TRUE(file->Commit().ok());
  EXPECT_EQ(ReadBytes(path_), PatternFile(6, 7));
}

// The old file's interrupted transaction must not be replayed onto the new file.
TEST_F(ReplaceTest, AJournalOfTheOldFileIsNeverReplayedOntoTheNewOne) {
  WriteBytes(path_, kOld);
  {
    Result<PageFile> file = PageFile::Open(path_);
    ASSERT_TRUE(file.ok()) << file.message();
    ASSERT_TRUE(file->Begin().ok());
    ASSERT_TRUE(file->WritePage(0, PatternPage(0, 9)).ok());
    ASSERT_TRUE(file->AppendPage(PatternPage(3, 9)).ok());
    EXPECT_FALSE(CommitCutBeforeJournalRemoval(*file).ok());
  }
  ASSERT_TRUE(std::filesystem::exists(journal::PathFor(path_)));

  const Bytes journal_bytes = ReadBytes(journal::PathFor(path_));
  Status replaced = ReplaceDatabaseFile(path_, kNew);
  ASSERT_TRUE(replaced.ok()) << replaced.message();
  Result<PageFile> file = PageFile::Open(path_);
  ASSERT_TRUE(file.ok()) << file.message();
  EXPECT_EQ(ReadBytes(path_), kNew);
  // Kept, under a name no Open looks for.
  const auto aside = SetAsideJournals(path_);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadBytes(aside[0]), journal_bytes);
  EXPECT_EQ(FolderEntries(folder_.path()),
            (std::vector<std::string>{"zj.mdb", aside[0].filename().string()}));
}

TEST_F(ReplaceTest, AJournalLeftWithNoDatabaseIsRemovedFirst) {
  WriteBytes(journal::PathFor(path_), Bytes(5000, 0x11));
  ASSERT_TRUE(ReplaceDatabaseFile(path_, kNew).ok());
  EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
}

TEST_F(ReplaceTest, CutAtAnyStepLeavesTheOldOrTheNewFile) {
  for (CutMode mode : {CutMode::kPowerCut, CutMode::kFailOnce}) {
    for (std::uint64_t step = 0;; ++step) {
      SCOPED_TRACE(std::string(CutModeName(mode)) + " at step " + std::to_string(step));
      for (const auto& name : FolderEntries(folder_.path()))
        std::filesystem::remove(folder_ / name);
      WriteBytes(path_, kOld);
      os::testing::ResetSteps();
      os::testing::CutAtStep(step, mode);
      const bool replaced = ReplaceDatabaseFile(path_, kNew).ok();
      const std::uint64_t taken = os::testing::StepsTaken();
      os::testing::NoCut();

      EXPECT_EQ(ReadBytes(path_), replaced ? kNew : kOld);
      std::vector<std::string> entries = FolderEntries(folder_.path());
      if (mode == CutMode::kPowerCut) {
        // A machine stopped mid-way cannot tidy up: a temporary file may stay beside.
        std::erase_if(entries,
                      [](const std::string& name) { return name.starts_with("zj.mdb.new-"); });
      }
      EXPECT_EQ(entries, std::vector<std::string>{"zj.mdb"});
      Result<PageFile> file = PageFile::Open(path_);
      EXPECT_TRUE(file.ok()) << file.message();
      if (step >= taken) break;
    }
  }
}

}  // namespace
}  // namespace jet
