// The page file on real files in a temporary folder: reading, transactions, errors, the lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "journal.h"
#include "page_file.h"
#include "test_page_file_support.h"

namespace jet {
namespace {

using namespace jet::testing;
using std::chrono::milliseconds;

class PageFileTest : public DatabaseInFolderTest<> {
 protected:
  void SetUp() override { WriteBytes(path_, PatternFile(3, 0)); }

  PageFile OpenOrFail() {
    Result<PageFile> file = PageFile::Open(path_);
    EXPECT_TRUE(file.ok()) << file.message();
    return std::move(file).value();
  }
};

TEST_F(PageFileTest, ReadsEveryPageAndRefusesPagesPastTheEnd) {
  PageFile file = OpenOrFail();
  ASSERT_EQ(file.PageCount(), 3u);
  for (std::uint32_t n = 0; n < 3; ++n) {
    Page page{};
    ASSERT_TRUE(file.ReadPage(n, page).ok());
    EXPECT_EQ(page, PatternPage(n, 0)) << "page " << n;
  }
  Page page{};
  Status past = file.ReadPage(3, page);
  EXPECT_FALSE(past.ok());
  EXPECT_NE(past.message().find("past the end"), std::string::npos) << past.message();
}

TEST_F(PageFileTest, CommitWritesChangedAndAppendedPages) {
  PageFile file = OpenOrFail();
  ASSERT_TRUE(file.Begin().ok());
  ASSERT_TRUE(file.WritePage(1, PatternPage(1, 1)).ok());
  Result<std::uint32_t> appended = file.AppendPage(PatternPage(3, 1));
  ASSERT_TRUE(appended.ok());
  EXPECT_EQ(*appended, 3u);
  EXPECT_EQ(file.PageCount(), 4u);

  // The transaction reads its own changes before they reach the file.
  Page page{};
  ASSERT_TRUE(file.ReadPage(1, page).ok());
  EXPECT_EQ(page, PatternPage(1, 1));
  ASSERT_TRUE(file.ReadPage(3, page).ok());
  EXPECT_EQ(page, PatternPage(3, 1));
  EXPECT_EQ(ReadBytes(path_), PatternFile(3, 0));

  ASSERT_TRUE(file.Commit().ok());
  Bytes expected = PatternFile(3, 0);
  const Page changed = PatternPage(1, 1);
  std::copy(changed.begin(), changed.end(), expected.begin() + kPageSize);
  const Page added = PatternPage(3, 1);
  expected.insert(expected.end(), added.begin(), added.end());
  EXPECT_EQ(ReadBytes(path_), expected);
  EXPECT_EQ(file.PageCount(), 4u);
  EXPECT_FALSE(std::filesystem::exists(journal::PathFor(path_)));
}

TEST_F(PageFileTest, RollbackAndCloseWithoutCommitLeaveTheFileAsItWas) {
  {
    PageFile file = OpenOrFail();
    ASSERT_TRUE(file.Begin().ok());
    ASSERT_TRUE(file.WritePage(0, PatternPage(0, 9)).ok());
    ASSERT_TRUE(file.AppendPage(PatternPage(3, 9)).ok());
    ASSERT_TRUE(file.Rollback().ok());
    EXPECT_EQ(file.PageCount(), 3u);
    Page page{};
    ASSERT_TRUE(file.ReadPage(0, page).ok());
    EXPECT_EQ(page, PatternPage(0, 0));

    ASSERT_TRUE(file.Begin().ok());
    ASSERT_TRUE(file.WritePage(2, PatternPage(2, 9)).ok());
  }  // closed inside a transaction
  EXPECT_EQ(ReadBytes(path_), PatternFile(3, 0));
  EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
}

TEST_F(PageFileTest, RefusesWritesOutsideATransactionOrPastTheEnd) {
  PageFile file = OpenOrFail();
  EXPECT_FALSE(file.WritePage(0, PatternPage(0, 1)).ok());
  EXPECT_FALSE(file.AppendPage(PatternPage(3, 1)).ok());
  EXPECT_FALSE(file.Commit().ok());
  ASSERT_TRUE(file.Begin().ok());
  EXPECT_FALSE(file.Begin().ok());
  EXPECT_FALSE(file.WritePage(3, PatternPage(3, 1)).ok());
  ASSERT_TRUE(file.Commit().ok());  // an empty transaction
  EXPECT_EQ(ReadBytes(path_), PatternFile(3, 0));
}

TEST(PageFileOpen, RefusesWhatIsNotAWholePageFile) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "folder.mdb");
  WriteBytes(folder / "short.mdb", Bytes(kPageSize + 100, 0));
  struct Case {
    std::string name;
    std::string message_part;
  };
  for (const Case& c : {Case{"missing.mdb", "no database file"}, Case{"folder.mdb", "is a folder"},
                        Case{"short.mdb", "not a whole number of 4096-byte pages"}}) {
    Result<PageFile> file = PageFile::Open(folder / c.name);
    ASSERT_FALSE(file.ok()) << c.name;
    EXPECT_NE(file.message().find(c.message_part), std::string::npos) << file.message();
  }
  EXPECT_EQ(PageFile::Open(folder / "short.mdb").code(), ErrorCode::kDamaged);
}

TEST(PageFileOpen, AnEmptyFileHasNoPages) {
  TempFolder folder;
  WriteBytes(folder / "empty.mdb", {});
  Result<PageFile> file = PageFile::Open(folder / "empty.mdb");
  ASSERT_TRUE(file.ok()) << file.message();
  EXPECT_EQ(file->PageCount(), 0u);
}

TEST_F(PageFileTest, AReadOnlyFileOpensForReadingAndRefusesWrites) {
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
  RunUnprivileged([&] {
    Result<PageFile> file = PageFile::Open(path_);
    ASSERT_TRUE(file.ok()) << file.message();
    Page page{};
    ASSERT_TRUE(file->ReadPage(2, page).ok());
    EXPECT_EQ(page, PatternPage(2, 0));
    Status begin = file->Begin();
    EXPECT_FALSE(begin.ok());
    EXPECT_EQ(begin.code(), ErrorCode::kReadOnly);
    EXPECT_NE(begin.message().find("read-only"), std::string::npos) << begin.message();
  });
}

TEST_F(PageFileTest, InAReadOnlyFolderACommitFailsAndLeavesTheFile) {
  std::filesystem::permissions(path_, std::filesystem::perms::all);
  std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_all |
                                                   std::filesystem::perms::others_read |
                                                   std::filesystem::perms::others_exec);
  RunUnprivileged([&] {
    Result<PageFile> file = PageFile::Open(path_);
    ASSERT_TRUE(file.ok()) << file.message();
    ASSERT_TRUE(file->Begin().ok());
    ASSERT_TRUE(file->WritePage(0, PatternPage(0, 1)).ok());
    Status commit = file->Commit();
    EXPECT_FALSE(commit.ok());
    EXPECT_EQ(commit.code(), ErrorCode::kReadOnly);
    EXPECT_NE(commit.message().find("journal"), std::string::npos) << commit.message();
    EXPECT_EQ(file->PageCount(), 3u);
    Page page{};
    ASSERT_TRUE(file->ReadPage(0, page).ok());
    EXPECT_EQ(page, PatternPage(0, 0));
  });
  EXPECT_EQ(ReadBytes(path_), PatternFile(3, 0));
}

TEST_F(PageFileTest, ASecondOpenWaitsForTheLockAndGivesUpWithDatabaseInUse) {
  Result<PageFile> first = PageFile::Open(path_);
  ASSERT_TRUE(first.ok()) << first.message();

  const auto start = std::chrono::steady_clock::now();
  Result<PageFile> second = PageFile::Open(path_, {.lock_wait = milliseconds(100)});
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.message(), "database in use");
  EXPECT_EQ(second.code(), ErrorCode::kInUse);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));

  // Released while the next one waits: the waiter gets the file.
  std::thread release([&] {
    std::this_thread::sleep_for(milliseconds(50));
    PageFile closing = std::move(first).value();
  });
  Result<PageFile> third = PageFile::Open(path_, {.lock_wait = milliseconds(5000)});
  release.join();
  EXPECT_TRUE(third.ok()) << third.message();
}

TEST_F(PageFileTest, TheLockHoldsAcrossProcesses) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Result<PageFile> held = PageFile::Open(path_);
    const char byte = held.ok() ? 1 : 0;
    (void)!::write(ready[1], &byte, 1);
    std::this_thread::sleep_for(milliseconds(300));
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1) << "the child could not open the file";
  Result<PageFile> refused = PageFile::Open(path_, {.lock_wait = milliseconds(50)});
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.code(), ErrorCode::kInUse);
  Result<PageFile> waited = PageFile::Open(path_, {.lock_wait = milliseconds(10000)});
  EXPECT_TRUE(waited.ok()) << waited.message();
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

// The kernel's own full device: every write to it fails with ENOSPC.
TEST(OsErrors, AFullVolumeIsToldApartFromOtherWriteErrors) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  os::File full(fd);
  const Page page = PatternPage(0, 0);
  Status written = os::WriteAt(full, 0, page);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.code(), ErrorCode::kNoSpace) << written.message();
}

}  // namespace
}  // namespace jet
