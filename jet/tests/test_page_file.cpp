// The page file on real files in a temporary folder: reading, transactions, errors, the lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "journal.h"
#include "page_changes.h"
#include "page_file.h"
#include "page_file_store.h"
#include "test_page_file_support.h"

namespace jet {
namespace {

using namespace jet::testing;
using std::chrono::milliseconds;

// Runs page files through reads, commits, refused opens and lock contention, and compares the
// bytes on disk with generated page patterns. Each fixture test starts from a fresh three-page
// file, and a pattern's second argument tells old content (0) from new (1). Changes go either
// straight to Commit as a set of numbered pages, or through PageChanges, which collects them over
// a store until Write. An open PageFile holds the lock on its file, so a test that opens the path
// twice depends on when the first one is destroyed.
class PageFileTest : public DatabaseInFolderTest<> {
 protected:
  void SetUp() override { WriteBytes(path_, PatternFile(3, 0)); }

  PageFile OpenOrFail() {
    Result<PageFile> file = PageFile::Open(path_);
    // A fatal assertion needs a function returning void, so this one that returns a file uses
    // EXPECT.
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
  // Pages count from 0, so 3 is the first number past a three-page file.
  Status past = file.ReadPage(3, page);
  EXPECT_FALSE(past.ok());
  EXPECT_EQ(past.code(), ErrorCode::kDamaged) << past.message();
}

TEST_F(PageFileTest, CommitWritesChangedAndAppendedPages) {
  PageFile file = OpenOrFail();
  // Page 1 exists and is replaced; page 3 equals the page count and so is appended.
  ASSERT_TRUE(file.Commit({{1, PatternPage(1, 1)}, {3, PatternPage(3, 1)}}).ok());
  Bytes expected = PatternFile(3, 0);
  const Page changed = PatternPage(1, 1);
  std::copy(changed.begin(), changed.end(), expected.begin() + kPageSize);
  const Page added = PatternPage(3, 1);
  expected.insert(expected.end(), added.begin(), added.end());
  EXPECT_EQ(ReadBytes(path_), expected);
  EXPECT_EQ(file.PageCount(), 4u);
  Page page{};
  ASSERT_TRUE(file.ReadPage(3, page).ok());
  EXPECT_EQ(page, PatternPage(3, 1));
  // The database alone in the folder shows that the commit left no journal behind.
  EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
}

// A change keeps its pages until it is written: it reads its own changes, and the file sees
// none of them before, nor ever when the change is dropped unwritten.
TEST_F(PageFileTest, AChangeReachesTheFileOnlyWhenWritten) {
  PageFileStore store(OpenOrFail());
  {
    PageChanges changes(store);
    Result<Page*> first = changes.Modify(1);
    ASSERT_TRUE(first.ok()) << first.message();
    EXPECT_EQ(**first, PatternPage(1, 0));
    **first = PatternPage(1, 1);
    // The new page takes the next free number, 3, and counts in PageCountAfter at once, while the
    // store still reports 3 pages below.
    EXPECT_EQ(changes.Allocate(PatternPage(3, 1)), 3u);
    EXPECT_EQ(changes.PageCountAfter(), 4u);
    // Asking for the page again must give the changed copy, not a fresh read that would lose the
    // edit.
    Result<Page*> again = changes.Modify(1);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(**again, PatternPage(1, 1));
    Result<Page*> added = changes.Modify(3);
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(**added, PatternPage(3, 1));
    EXPECT_EQ(ReadBytes(path_), PatternFile(3, 0));
    EXPECT_EQ(store.PageCount(), 3u);
  }  // dropped unwritten
  EXPECT_EQ(ReadBytes(path_), PatternFile(3, 0));
  EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});

  // Starts over on the same store: the dropped change must leave nothing behind, so the file again
  // grows from 3 to 4 pages.
  PageChanges changes(store);
  Result<Page*> page = changes.Modify(2);
  ASSERT_TRUE(page.ok());
  **page = PatternPage(2, 1);
  changes.Allocate(PatternPage(3, 1));
  ASSERT_TRUE(changes.Write().ok());
  Bytes expected = PatternFile(3, 0);
  // Reads through the pointer after Write, so the change has to keep its pages alive once written.
  std::copy((*page)->begin(), (*page)->end(), expected.begin() + 2 * kPageSize);
  const Page added = PatternPage(3, 1);
  expected.insert(expected.end(), added.begin(), added.end());
  EXPECT_EQ(ReadBytes(path_), expected);
  EXPECT_EQ(store.PageCount(), 4u);
}

TEST_F(PageFileTest, RefusesPagesPastTheEndThatDoNotFollowEachOther) {
  PageFile file = OpenOrFail();
  // With 3 pages, appended numbers must run 3, 4 and so on. The first set skips 3, the second
  // skips 4, and the third pairs a valid change of page 0 with a gap, which must refuse the whole
  // set.
  for (const PageWrites& pages : {PageWrites{{4, PatternPage(4, 1)}},
                                  PageWrites{{3, PatternPage(3, 1)}, {5, PatternPage(5, 1)}},
                                  PageWrites{{0, PatternPage(0, 1)}, {4, PatternPage(4, 1)}}}) {
    EXPECT_FALSE(file.Commit(pages).ok());
    EXPECT_EQ(file.PageCount(), 3u);
  }
  ASSERT_TRUE(file.Commit({}).ok());  // an empty transaction
  EXPECT_EQ(ReadBytes(path_), PatternFile(3, 0));
  EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});

  PageFileStore store(std::move(file));
  PageChanges changes(store);
  // Modify reaches only pages that exist; a new page comes from Allocate.
  Result<Page*> past = changes.Modify(3);
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.code(), ErrorCode::kDamaged);
}

TEST(PageFileOpen, RefusesWhatIsNotAWholePageFile) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "folder.mdb");
  // One whole page and 100 bytes more: the size is not a multiple of the page size.
  WriteBytes(folder / "short.mdb", Bytes(kPageSize + 100, 0));
  // A blocking open of a fifo for reading waits for a writer, and none comes here, so Open must
  // refuse it without hanging.
  ASSERT_EQ(::mkfifo((folder / "fifo.mdb").c_str(), 0666), 0);
  struct Case {
    std::string name;
    ErrorCode code;
  };
  for (const Case& c :
       {Case{"missing.mdb", ErrorCode::kNotFound}, Case{"folder.mdb", ErrorCode::kUnsupported},
        Case{"fifo.mdb", ErrorCode::kUnsupported}, Case{"short.mdb", ErrorCode::kDamaged}}) {
    Result<PageFile> file = PageFile::Open(folder / c.name);
    ASSERT_FALSE(file.ok()) << c.name;
    EXPECT_EQ(file.code(), c.code) << c.name << ": " << file.message();
  }
}

TEST(PageFileOpen, AnEmptyFileHasNoPages) {
  TempFolder folder;
  WriteBytes(folder / "empty.mdb", {});
  Result<PageFile> file = PageFile::Open(folder / "empty.mdb");
  ASSERT_TRUE(file.ok()) << file.message();
  // Zero bytes is a whole number of pages, so this opens, unlike the file with a partial page.
  EXPECT_EQ(file->PageCount(), 0u);
}

TEST_F(PageFileTest, AReadOnlyFileOpensForReadingAndRefusesWrites) {
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
  // Root ignores permission bits, so the body has to run without root's rights for the mode to
  // matter.
  RunUnprivileged([&] {
    Result<PageFile> file = PageFile::Open(path_);
    ASSERT_TRUE(file.ok()) << file.message();
    Page page{};
    ASSERT_TRUE(file->ReadPage(2, page).ok());
    EXPECT_EQ(page, PatternPage(2, 0));
    Status commit = file->Commit({{0, PatternPage(0, 1)}});
    EXPECT_FALSE(commit.ok());
    EXPECT_EQ(commit.code(), ErrorCode::kReadOnly) << commit.message();
  });
  EXPECT_EQ(ReadBytes(path_), PatternFile(3, 0));
}

TEST_F(PageFileTest, InAReadOnlyFolderACommitFailsAndLeavesTheFile) {
  // The file itself is writable by everyone, which leaves the folder as the only obstacle: no
  // journal can be created beside the database.
  std::filesystem::permissions(path_, std::filesystem::perms::all);
  std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_all |
                                                   std::filesystem::perms::others_read |
                                                   std::filesystem::perms::others_exec);
  RunUnprivileged([&] {
    Result<PageFile> file = PageFile::Open(path_);
    ASSERT_TRUE(file.ok()) << file.message();
    Status commit = file->Commit({{0, PatternPage(0, 1)}});
    EXPECT_FALSE(commit.ok());
    EXPECT_EQ(commit.code(), ErrorCode::kReadOnly) << commit.message();
    // The failed commit must leave the connection usable, with the old count and content.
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

  // Both opens are in one process, so the lock has to belong to the open file; a classic
  // per-process record lock would let this one through.
  Result<PageFile> second = PageFile::Open(path_, {.lock_wait = milliseconds(100)});
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.code(), ErrorCode::kInUse) << second.message();

  // Released while the next one waits: the waiter gets the file.
  std::thread release([&] {
    std::this_thread::sleep_for(milliseconds(50));
    // Moves the file into a local, whose destructor releases the lock as the thread ends, about 50
    // ms into the 5000 ms wait below.
    PageFile closing = std::move(first).value();
  });
  Result<PageFile> third = PageFile::Open(path_, {.lock_wait = milliseconds(5000)});
  release.join();
  EXPECT_TRUE(third.ok()) << third.message();
}

TEST_F(PageFileTest, TheLockHoldsAcrossProcesses) {
  // The pipe lets the child report that it holds the lock, so the parent cannot get there first.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Result<PageFile> held = PageFile::Open(path_);
    const char byte = held.ok() ? 1 : 0;
    (void)!::write(ready[1], &byte, 1);
    // Holds the lock for 300 ms: longer than the parent's 50 ms try, which must fail, and far
    // shorter than its 10000 ms one, which must succeed. The child then leaves by _exit, skipping
    // destructors and the test runner, and the system drops the lock with the process.
    std::this_thread::sleep_for(milliseconds(300));
    ::_exit(0);
  }
  char byte = 0;
  // Blocks until the child has written its byte; 0 means its open failed.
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

}  // namespace
}  // namespace jet
