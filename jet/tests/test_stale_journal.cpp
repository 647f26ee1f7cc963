// A writer killed inside a commit leaves a journal beside the database. What the next Open does
// with it depends on what the file holds by then: the content the commit left is put back as it
// was before the commit; anything else (a backup copied over the file, another program's rows)
// is left exactly as it is, and the journal is kept under a name of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "independent_readers.h"
#include "jet/database.h"
#include "journal.h"
#include "test_page_file_support.h"
#include "test_support.h"

namespace jet::testing {
namespace {

namespace fs = std::filesystem;

const std::u16string kTable = u"中奖信息";
const std::u16string kColumn = u"中奖号码";
constexpr std::size_t kFixtureRows = 2000;

void AppendWinners(const fs::path& database, const std::string& prefix, int count) {
  auto db = Database::Open(database, u"");
  ASSERT_TRUE(db) << db.message();
  for (int i = 0; i < count; ++i) {
    Status appended = db->AppendRow(kTable, {{kColumn, Utf16(prefix + std::to_string(i))}});
    ASSERT_TRUE(appended) << appended.message();
  }
}

// A real process appends one row and is killed with SIGKILL once the commit wrote the database,
// just before it would remove the journal.
void KillAppendBeforeJournalRemoval(const fs::path& database) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Killed, it could not clean up what a file system that keeps copies for power cuts keeps.
    TestFileSystem fs(TestFileSystem::Losses::kNone);
    auto db = Database::Open(database, u"", {.file_system = &fs});
    if (!db) ::_exit(2);
    fs.ObserveCalls([](Call call) {
      if (call == Call::kRemove) ::kill(::getpid(), SIGKILL);
    });
    (void)db->AppendRow(kTable, {{kColumn, u"killed"}});
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the writer was not killed inside its commit: " << status;
  ASSERT_TRUE(fs::exists(journal::PathFor(database)));
}

ino_t InodeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_ino;
}

// Writes `bytes` into the file itself, as `cp` does: opened with O_TRUNC, same inode.
void OverwriteInPlace(const fs::path& path, const Bytes& bytes) {
  const ino_t before = InodeOf(path);
  WriteBytes(path, bytes);
  ASSERT_EQ(InodeOf(path), before);
}

TEST(StaleJournal, AJournalIsReplayedOnlyOntoTheContentItsCommitLeft) {
  struct Outcome {
    Bytes file;
    std::size_t rows;
    bool set_aside;
  };
  struct Case {
    const char* what;
    // Runs between the kill and the next Open; `before_commit` is the file as it was before the
    // killed commit, `older` a copy from before any of the appends.
    std::function<Outcome(const fs::path& db, const Bytes& before_commit, const Bytes& older)>
        between;
  };
  const std::vector<Case> cases = {
      {"nothing: the killed commit is undone",
       [](const fs::path&, const Bytes& before_commit, const Bytes&) {
         return Outcome{before_commit, kFixtureRows + 3, false};
       }},
      {"an older copy restored over the file in place",
       [](const fs::path& db, const Bytes&, const Bytes& older) {
         OverwriteInPlace(db, older);
         return Outcome{older, kFixtureRows, true};
       }},
      {"another writer appended rows to the file",
       [](const fs::path& db, const Bytes&, const Bytes&) {
         TempFolder elsewhere;
         const fs::path other = elsewhere / "zj.mdb";
         WriteBytes(other, ReadBytes(db));
         AppendWinners(other, "other ", 50);
         const Bytes grown = ReadBytes(other);
         EXPECT_GT(grown.size(), ReadBytes(db).size());
         OverwriteInPlace(db, grown);
         return Outcome{grown, kFixtureRows + 3 + 1 + 50, true};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const fs::path db = folder / "zj.mdb";
    WriteBytes(db, ReadBytes(FixturePath("jet4/winners-2000rows-by-jackcess.mdb")));
    const Bytes older = ReadBytes(db);
    AppendWinners(db, "before ", 3);
    const Bytes before_commit = ReadBytes(db);
    KillAppendBeforeJournalRemoval(db);
    const Bytes journal_bytes = ReadBytes(journal::PathFor(db));
    const Outcome expected = c.between(db, before_commit, older);

    ExpectReadersAgree(db, kTable, expected.rows);  // our engine opens first
    EXPECT_TRUE(ReadBytes(db) == expected.file) << "the file is not as expected";
    EXPECT_FALSE(fs::exists(journal::PathFor(db)));
    const auto aside = SetAsideJournals(db);
    EXPECT_EQ(aside.size(), expected.set_aside ? 1u : 0u);
    if (expected.set_aside && aside.size() == 1) {
      EXPECT_TRUE(ReadBytes(aside[0]) == journal_bytes);
    }

    // The file goes on taking rows, and a journal set aside stays as it is.
    AppendWinners(db, "after ", 1);
    ExpectReadersAgree(db, kTable, expected.rows + 1);
    EXPECT_EQ(SetAsideJournals(db), aside);
    if (expected.set_aside && aside.size() == 1) {
      EXPECT_TRUE(ReadBytes(aside[0]) == journal_bytes);
    }
  }
}

}  // namespace
}  // namespace jet::testing
