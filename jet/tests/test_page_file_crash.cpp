// A commit cut off at any step, by a power loss or a failing write, leaves the file exactly as
// it was or exactly as the transaction made it; and a journal that does not belong to the file's
// content is never replayed onto it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include "journal.h"
#include "page_file.h"
#include "test_page_file_support.h"

namespace jet {
namespace {

using namespace jet::testing;

// Stops commits and journal repairs at one I/O step after another and compares the file with the
// full old and new contents. The transaction is described twice, by StageTransaction through
// PageFile and by NewContent in memory with the help of ReplacePage, so the two have to change
// together. LeaveHotJournal runs it until the new pages are written and the journal still exists,
// which is where the repair and rejection tests start. The last test replaces simulated cuts with
// a forked writer that is really killed, and reads the version stored in each page to learn how
// far it came.
void ReplacePage(Bytes& file, std::uint32_t number, const Page& page) {
  // Grows the buffer when the page lies past its end: page 3 of a three-page buffer makes it four
  // pages long before the copy.
  if (file.size() < (number + 1) * kPageSize) file.resize((number + 1) * kPageSize);
  std::copy(page.begin(), page.end(), file.begin() + number * kPageSize);
}

// The transaction under test: two pages changed, one appended.
const Bytes kOld = PatternFile(3, 0);
// Pages 0, 2 and 3 get version 1, while page 1 keeps version 0 and so shows whether a commit or
// repair touches pages it should not.
Bytes NewContent() {
  Bytes bytes = kOld;
  ReplacePage(bytes, 0, PatternPage(0, 1));
  ReplacePage(bytes, 2, PatternPage(2, 1));
  ReplacePage(bytes, 3, PatternPage(3, 1));
  return bytes;
}

const PageWrites kTransaction = {
    {0, PatternPage(0, 1)}, {2, PatternPage(2, 1)}, {3, PatternPage(3, 1)}};

// Reads through the connection, so a difference between its view and the bytes on disk can be
// noticed.
Bytes ContentThroughPageFile(const PageFile& file) {
  Bytes bytes;
  for (std::uint32_t n = 0; n < file.PageCount(); ++n) {
    Page page{};
    EXPECT_TRUE(file.ReadPage(n, page).ok());
    bytes.insert(bytes.end(), page.begin(), page.end());
  }
  return bytes;
}

// Runs the transaction up to a power cut just before the journal's removal: a hot journal.
void LeaveHotJournal(const std::filesystem::path& path) {
  CommitCutBeforeJournalRemoval(path, kTransaction);
  ASSERT_EQ(ReadBytes(path), NewContent());
  ASSERT_TRUE(std::filesystem::exists(journal::PathFor(path)));
}

class CutTest : public DatabaseInFolderTest<::testing::TestWithParam<CutMode>> {};

// A power cut loses every write not flushed yet, and a commit that returned stays: a cut during
// the commit leaves the old file or the new one, a cut after it the new one. Each flush of the
// commit is needed for that.
TEST_P(CutTest, ACommitCutAtAnyStepLeavesTheOldOrTheNewFile) {
  const CutMode mode = GetParam();
  const Bytes expected_new = NewContent();
  int failed = 0, committed_count = 0;
  for (std::uint64_t step = 0;; ++step) {
    SCOPED_TRACE(std::string(CutModeName(mode)) + " at step " + std::to_string(step));
    WriteBytes(path_, kOld);
    std::uint64_t taken = 0;
    bool committed = false;
    {
      TestFileSystem fs;
      Result<PageFile> file = PageFile::Open(path_, {.file_system = &fs});
      ASSERT_TRUE(file.ok()) << file.message();
      fs.ResetSteps();
      fs.CutAtStep(step, mode);
      committed = file->Commit(kTransaction).ok();
      taken = fs.StepsTaken();
      fs.NoCut();
      if (mode == CutMode::kFailOnce) {
        // The connection itself undid the failed commit and goes on working.
        EXPECT_EQ(ContentThroughPageFile(*file), committed ? expected_new : kOld);
        EXPECT_EQ(ReadBytes(path_), committed ? expected_new : kOld);
        EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
        if (!committed) {
          ASSERT_TRUE(file->Commit(kTransaction).ok());
        }
      } else {
        fs.CutPower();  // the machine stops after the commit, if it did not during it
      }
    }
    const Bytes after_cut = ReadBytes(path_);
    Result<PageFile> reopened = PageFile::Open(path_);
    ASSERT_TRUE(reopened.ok()) << reopened.message();
    const Bytes now = ReadBytes(path_);
    const bool uncut = step >= taken;
    if (mode == CutMode::kFailOnce) {
      EXPECT_EQ(now, expected_new);
    } else if (uncut) {
      EXPECT_EQ(now, expected_new) << "a commit that returned was lost";
      EXPECT_EQ(after_cut, expected_new) << "a commit that returned needed a repair";
    } else if (!committed) {
      EXPECT_EQ(now, kOld);
    } else {
      EXPECT_TRUE(now == kOld || now == expected_new);
    }
    EXPECT_EQ(reopened->PageCount(), now == expected_new ? 4u : 3u);
    EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
    (committed ? committed_count : failed)++;
    if (uncut) break;  // the cut came after the last step: an uncut commit
  }
  EXPECT_GE(failed, 6);  // journal create, write, flushes, page writes, removal
  EXPECT_GE(committed_count, 1);
}

// A repair that Open made stays made, power cut or not: it is undone by a cut at any step only
// in favour of the next Open, which ends with the old file too.
TEST_P(CutTest, RepairingAHotJournalCutAtAnyStepStillEndsWithTheOldFile) {
  const CutMode mode = GetParam();
  for (std::uint64_t step = 0;; ++step) {
    SCOPED_TRACE(std::string(CutModeName(mode)) + " at step " + std::to_string(step));
    WriteBytes(path_, kOld);
    LeaveHotJournal(path_);
    std::uint64_t taken = 0;
    bool repaired = false;
    {
      TestFileSystem fs;
      fs.CutAtStep(step, mode);
      repaired = PageFile::Open(path_, {.file_system = &fs}).ok();
      taken = fs.StepsTaken();
      fs.NoCut();
      if (mode == CutMode::kPowerCut) fs.CutPower();
    }
    if (repaired) {
      EXPECT_EQ(ReadBytes(path_), kOld) << "the repair was lost";
      EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"})
          << "the journal came back";
    }

    Result<PageFile> reopened = PageFile::Open(path_);
    ASSERT_TRUE(reopened.ok()) << reopened.message();
    EXPECT_EQ(ReadBytes(path_), kOld);
    EXPECT_EQ(reopened->PageCount(), 3u);
    EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
    if (step >= taken) break;
  }
}

// A failed commit that the connection undid stays undone, and its journal gone, whatever power
// cut follows.
class UndoneCommit : public DatabaseInFolderTest<> {};

TEST_F(UndoneCommit, StaysUndoneAfterAPowerCut) {
  int undone = 0;
  for (std::uint64_t step = 0;; ++step) {
    SCOPED_TRACE("one I/O error at step " + std::to_string(step));
    WriteBytes(path_, kOld);
    TestFileSystem fs;
    Result<PageFile> file = PageFile::Open(path_, {.file_system = &fs});
    ASSERT_TRUE(file.ok()) << file.message();
    fs.ResetSteps();
    fs.CutAtStep(step, CutMode::kFailOnce);
    const bool committed = file->Commit(kTransaction).ok();
    const std::uint64_t taken = fs.StepsTaken();
    fs.CutPower();
    if (!committed) {
      ++undone;
      EXPECT_EQ(ReadBytes(path_), kOld);
      EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
    }
    if (step >= taken) break;
  }
  EXPECT_GE(undone, 6);
}

INSTANTIATE_TEST_SUITE_P(Modes, CutTest, ::testing::Values(CutMode::kPowerCut, CutMode::kFailOnce),
                         [](const auto& param_info) {
                           return param_info.param == CutMode::kPowerCut ? "PowerCut"
                                                                         : "FailedStep";
                         });

// Journals never written whole: each is thrown away, and the file stays as it is.
TEST(PageFileJournal, AJournalNotWholeIsRemovedUnused) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& journal)> spoil;
  };
  const std::vector<Case> cases = {
      {"torn: last byte missing",
       [](const auto& journal) {
         std::filesystem::resize_file(journal, std::filesystem::file_size(journal) - 1);
       }},
      {"one bit flipped in a page image",
       [](const auto& journal) {
         Bytes bytes = ReadBytes(journal);
         bytes[100] ^= 0x10;
         WriteBytes(journal, bytes);
       }},
      {"not a journal at all", [](const auto& journal) { WriteBytes(journal, Bytes(5000, 0xAB)); }},
      {"empty", [](const auto& journal) { WriteBytes(journal, {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const auto path = folder / "zj.mdb";
    WriteBytes(path, kOld);
    LeaveHotJournal(path);
    c.spoil(journal::PathFor(path));
    {
      TestFileSystem fs;
      Result<PageFile> file = PageFile::Open(path, {.file_system = &fs});
      ASSERT_TRUE(file.ok()) << file.message();
      fs.CutPower();  // the journal stays gone
    }
    EXPECT_EQ(ReadBytes(path), NewContent());
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"zj.mdb"});
  }
}

// A whole journal is replayed only onto the content its transaction left. Whatever else now
// holds the name or the inode (a backup restored over the file, another program's writes) stays
// as it is, and the journal is kept under a name of its own that no Open looks for again.
TEST(PageFileJournal, AJournalTheFileDoesNotProveItsOwnIsSetAsideUnused) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& db, const std::filesystem::path& journal)>
        spoil;
  };
  const std::vector<Case> cases = {
      {"the database was replaced by another file",
       [](const auto& db, const auto&) {
         std::filesystem::rename(db, db.string() + ".old");
         WriteBytes(db, NewContent());  // same bytes, another file
       }},
      {"the database was cut shorter in place",
       [](const auto& db, const auto&) { std::filesystem::resize_file(db, kPageSize); }},
      {"an older copy written over it in place",
       [](const auto& db, const auto&) { WriteBytes(db, PatternFile(3, 5)); }},
      {"an older copy of the new size written over it in place",
       [](const auto& db, const auto&) { WriteBytes(db, PatternFile(4, 5)); }},
      {"another writer changed a page the commit wrote",
       [](const auto& db, const auto&) {
         Bytes bytes = ReadBytes(db);
         ReplacePage(bytes, 2, PatternPage(2, 4));
         WriteBytes(db, bytes);
       }},
      {"another writer changed one byte of a page the commit wrote",
       [](const auto& db, const auto&) {
         Bytes bytes = ReadBytes(db);
         bytes[2 * kPageSize + 3000] ^= 0x01;
         WriteBytes(db, bytes);
       }},
      {"another writer wrote over the page the commit appended",
       [](const auto& db, const auto&) {
         Bytes bytes = ReadBytes(db);
         ReplacePage(bytes, 3, PatternPage(3, 4));
         WriteBytes(db, bytes);
       }},
      {"another writer appended a page",
       [](const auto& db, const auto&) {
         Bytes bytes = ReadBytes(db);
         ReplacePage(bytes, 4, PatternPage(4, 4));
         WriteBytes(db, bytes);
       }},
      {"a journal of the format before",
       [](const auto&, const auto& journal) {
         Bytes bytes = ReadBytes(journal);
         bytes[8] = 1;  // the version
         WriteBytes(journal, bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const auto path = folder / "zj.mdb";
    WriteBytes(path, kOld);
    LeaveHotJournal(path);
    c.spoil(path, journal::PathFor(path));
    const Bytes before = ReadBytes(path);
    const Bytes journal_bytes = ReadBytes(journal::PathFor(path));
    for (int open = 0; open < 2; ++open) {
      Result<PageFile> file = PageFile::Open(path);
      ASSERT_TRUE(file.ok()) << file.message();
      EXPECT_EQ(ReadBytes(path), before);
      EXPECT_FALSE(std::filesystem::exists(journal::PathFor(path)));
      const auto aside = SetAsideJournals(path);
      ASSERT_EQ(aside.size(), 1u) << "open " << open;
      EXPECT_EQ(ReadBytes(aside[0]), journal_bytes);
    }
  }
}

// A hot journal undoes whatever part of its commit reached the file: a power loss can stop the
// commit between any two writes, tear a page write between sectors, and leave a grown file's
// unwritten sectors as zeros; an undo stopped halfway leaves a mix of old and new pages.
TEST(PageFileJournal, AHotJournalUndoesWhateverPartOfItsCommitReachedTheFile) {
  const auto with_page = [](std::uint32_t number, const Page& page) {
    return [=](const std::filesystem::path& db) {
      Bytes bytes = ReadBytes(db);
      ReplacePage(bytes, number, page);
      WriteBytes(db, bytes);
    };
  };
  Page torn = PatternPage(2, 1);
  const Page old_page_2 = PatternPage(2, 0);
  std::copy(old_page_2.begin() + kPageSize / 2, old_page_2.end(), torn.begin() + kPageSize / 2);
  Page appended_in_part = PatternPage(3, 1);
  std::fill(appended_in_part.begin() + 1024, appended_in_part.end(), 0);
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& db)> spoil;
  };
  const std::vector<Case> cases = {
      {"every page written", [](const auto&) {}},
      {"a page write torn between sectors", with_page(2, torn)},
      {"the first page written back already", with_page(0, PatternPage(0, 0))},
      {"the appended page written in part, the rest zeros", with_page(3, appended_in_part)},
      {"the appended page not written yet, the file grown", with_page(3, Page{})},
      {"the appended page cut off inside a sector",
       [](const auto& db) { std::filesystem::resize_file(db, 3 * kPageSize + 700); }},
      {"the undo done, the journal left", [](const auto& db) { WriteBytes(db, kOld); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const auto path = folder / "zj.mdb";
    WriteBytes(path, kOld);
    LeaveHotJournal(path);
    c.spoil(path);
    Result<PageFile> file = PageFile::Open(path);
    ASSERT_TRUE(file.ok()) << file.message();
    EXPECT_EQ(ReadBytes(path), kOld);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"zj.mdb"});
  }
}

TEST(PageFileJournal, AHotJournalOnAReadOnlyFileRefusesToOpen) {
  TempFolder folder;
  const auto path = folder / "zj.mdb";
  WriteBytes(path, kOld);
  LeaveHotJournal(path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  RunUnprivileged([&] {
    Result<PageFile> file = PageFile::Open(path);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.code(), ErrorCode::kReadOnly);
    EXPECT_NE(file.message().find("interrupted transaction"), std::string::npos) << file.message();
  });
  EXPECT_EQ(ReadBytes(path), NewContent());  // untouched: still repairable once writable
  EXPECT_TRUE(std::filesystem::exists(journal::PathFor(path)));
}

// A real process killed with SIGKILL at random moments of a stream of transactions. After
// transaction t, pages 0 to 2 hold version t and the file has 3 + t pages.
Page VersionPage(std::uint32_t number, std::uint32_t version) {
  // The pattern keeps just the low 8 bits of the version, so versions 0 and 256 would look alike;
  // the full number in the first four bytes tells them apart.
  Page page = PatternPage(number, static_cast<std::uint8_t>(version));
  std::memcpy(page.data(), &version, sizeof version);
  return page;
}

std::uint32_t VersionOf(const Page& page) {
  std::uint32_t version = 0;
  std::memcpy(&version, page.data(), sizeof version);
  return version;
}

TEST(PageFileKill, AProcessKilledMidTransactionLeavesAWholeTransactionBoundary) {
  TempFolder folder;
  const auto path = folder / "zj.mdb";
  Bytes initial;
  for (std::uint32_t n = 0; n < 3; ++n) {
    const Page page = VersionPage(n, 0);
    initial.insert(initial.end(), page.begin(), page.end());
  }
  WriteBytes(path, initial);
  std::mt19937 random(12345);
  std::uint32_t last_version = 0;
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Result<PageFile> file = PageFile::Open(path);
      if (!file) ::_exit(2);
      Page page{};
      if (!file->ReadPage(0, page)) ::_exit(3);
      for (std::uint32_t version = VersionOf(page) + 1;; ++version) {
        PageWrites pages;
        for (std::uint32_t n = 0; n < 3; ++n) pages[n] = VersionPage(n, version);
        pages[file->PageCount()] = VersionPage(file->PageCount(), version);
        if (!file->Commit(pages)) ::_exit(5);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 30000));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

    Result<PageFile> file = PageFile::Open(path);
    ASSERT_TRUE(file.ok()) << file.message();
    Page page{};
    ASSERT_TRUE(file->ReadPage(0, page).ok());
    const std::uint32_t version = VersionOf(page);
    EXPECT_GE(version, last_version);
    last_version = version;
    ASSERT_EQ(file->PageCount(), 3 + version) << "round " << round;
    for (std::uint32_t n = 0; n < file->PageCount(); ++n) {
      ASSERT_TRUE(file->ReadPage(n, page).ok());
      EXPECT_EQ(page, VersionPage(n, n < 3 ? version : n - 2))
          << "round " << round << " page " << n;
    }
  }
  EXPECT_GT(last_version, 0u) << "no transaction ever committed";
}

}  // namespace
}  // namespace jet
