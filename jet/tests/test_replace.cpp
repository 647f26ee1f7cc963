// Replacing the database file whole, on real files: the outcome is the new file or the old one
// untouched, never a file in between, and never while a connection holds the old one.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <thread>

#include "jet/database.h"
#include "journal.h"
#include "page_file.h"
#include "test_page_file_support.h"

namespace jet {
namespace {

using namespace jet::testing;

// Calls ReplaceDatabaseFile with different things at the path, such as an old file, nothing, a
// folder, a locked file or a leftover journal, and then compares the bytes and the folder listing.
// The old content has three pages of version 0 and the new one five pages of version 7, so both
// length and bytes tell which is there. The listing shows whether a temporary file or journal
// stayed behind. Timing is controlled through the call observer in one test and through cuts at
// each step in another.
const Bytes kOld = PatternFile(3, 0);
const Bytes kNew = PatternFile(5, 7);

// Nothing is written to the path beforehand, so each test sets up its own starting state.
class ReplaceTest : public DatabaseInFolderTest<> {};

TEST_F(ReplaceTest, PutsTheBytesAtThePathWhetherOrNotAFileWasThere) {
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "over an existing file" : "with no file there");
    // The first pass leaves the new file at the path, so it has to go before the pass that wants
    // none there.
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
    EXPECT_EQ(replaced.code(), ErrorCode::kInUse) << replaced.message();
    EXPECT_EQ(ReadBytes(path_), kOld);
    EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
  }
  EXPECT_TRUE(ReplaceDatabaseFile(path_, kNew).ok());
  EXPECT_EQ(ReadBytes(path_), kNew);
}

TEST_F(ReplaceTest, FailsInAReadOnlyFolderAndLeavesTheOldFile) {
  WriteBytes(path_, kOld);
  ::chmod(path_.c_str(), 0666);  // the file itself may be written: the folder refuses
  std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_exec |
                                                   std::filesystem::perms::others_read |
                                                   std::filesystem::perms::others_exec);
  RunUnprivileged([&] {
    Status replaced = ReplaceDatabaseFile(path_, kNew);
    EXPECT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.code(), ErrorCode::kReadOnly) << replaced.message();
  });
  EXPECT_EQ(ReadBytes(path_), kOld);
  EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
}

TEST_F(ReplaceTest, FailsOnAFolderAtThePath) {
  std::filesystem::create_directory(path_);
  Status replaced = ReplaceDatabaseFile(path_, kNew);
  ASSERT_FALSE(replaced.ok());
  EXPECT_EQ(replaced.code(), ErrorCode::kUnsupported) << replaced.message();
  EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
}

// What stands at the path, and how it is put there.
struct AtThePath {
  const char* what;
  std::function<void(const std::filesystem::path&)> make;
  ErrorCode code;
  bool unprivileged;  // run the replace as nobody, for whom file permissions bite
};
void PrintTo(const AtThePath& c, std::ostream* out) { *out << c.what; }

class ReplaceRefused : public DatabaseInFolderTest<::testing::TestWithParam<AtThePath>> {};

// Each cause comes back as its code, at once (a FIFO does not wait for a writer), and what stood
// at the path stays as it was, with nothing left beside it.
TEST_P(ReplaceRefused, TellsTheCauseAndLeavesWhatStandsThere) {
  const AtThePath& c = GetParam();
  c.make(path_);
  std::error_code ignored;
  const auto kind = std::filesystem::symlink_status(path_, ignored).type();
  const Bytes before = kind == std::filesystem::file_type::regular ? ReadBytes(path_) : Bytes{};
  const std::vector<std::string> entries = FolderEntries(folder_.path());

  auto check = [&] {
    Status replaced = ReplaceDatabaseFile(path_, kNew);
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.code(), c.code) << replaced.message();
  };
  if (c.unprivileged) {
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::all);
    RunUnprivileged(check);
  } else {
    check();
  }
  EXPECT_EQ(std::filesystem::symlink_status(path_, ignored).type(), kind);
  if (kind == std::filesystem::file_type::regular) {
    EXPECT_EQ(ReadBytes(path_), before);
  }
  EXPECT_EQ(FolderEntries(folder_.path()), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ReplaceRefused,
    ::testing::Values(
        AtThePath{"folder", [](const auto& path) { std::filesystem::create_directory(path); },
                  ErrorCode::kUnsupported, false},
        AtThePath{"fifo", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); },
                  ErrorCode::kUnsupported, false},
        AtThePath{"device_behind_a_link",
                  [](const auto& path) { std::filesystem::create_symlink("/dev/null", path); },
                  ErrorCode::kUnsupported, false},
        AtThePath{"link_to_itself",
                  [](const auto& path) { std::filesystem::create_symlink("zj.mdb", path); },
                  ErrorCode::kUnsupported, false},
        // The folder lets anyone create files; the file itself is read-only.
        AtThePath{"file_read_only_as_nobody",
                  [](const auto& path) {
                    WriteBytes(path, kOld);
                    ::chmod(path.c_str(), 0444);
                  },
                  ErrorCode::kReadOnly, true}),
    [](const auto& info) { return std::string(info.param.what); });

// A write error of no other kind (here the file-size limit) is an I/O error.
TEST_F(ReplaceTest, AWriteErrorOfAnotherKindIsAnIoError) {
  WriteBytes(path_, kOld);
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  Status replaced = ReplaceDatabaseFile(path_, kNew);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  ASSERT_FALSE(replaced.ok());
  EXPECT_EQ(replaced.code(), ErrorCode::kIo) << replaced.message();
  EXPECT_EQ(ReadBytes(path_), kOld);
  EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
}

// A connection open of a FIFO fails at once too, instead of waiting for a writer.
TEST_F(ReplaceTest, AConnectionRefusesAFifoWithoutWaiting) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0666), 0);
  Result<PageFile> file = PageFile::Open(path_);
  EXPECT_FALSE(file.ok());
  Result<Database> database = Database::Open(path_, u"");
  EXPECT_FALSE(database.ok());
}

// Through a link, the file it names is replaced in its own folder and keeps its permission bits;
// the link stays, and nothing is left in either folder.
TEST_F(ReplaceTest, ALinkIsFollowedAndStays) {
  TempFolder elsewhere;
  const std::filesystem::path target = elsewhere / "winners.mdb";
  WriteBytes(target, kOld);
  ::chmod(target.c_str(), 0640);
  const std::filesystem::path middle = folder_ / "middle.mdb";
  std::filesystem::create_symlink(target, middle);       // absolute
  std::filesystem::create_symlink("middle.mdb", path_);  // relative, to a link

  Status replaced = ReplaceDatabaseFile(path_, kNew);
  ASSERT_TRUE(replaced.ok()) << replaced.message();
  EXPECT_EQ(ReadBytes(target), kNew);
  EXPECT_EQ(std::filesystem::read_symlink(path_), "middle.mdb");
  EXPECT_EQ(std::filesystem::read_symlink(middle), target);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderEntries(folder_.path()), (std::vector<std::string>{"middle.mdb", "zj.mdb"}));
  EXPECT_EQ(FolderEntries(elsewhere.path()), std::vector<std::string>{"winners.mdb"});

  // A link to a name where nothing is yet gets the file made there.
  std::filesystem::remove(target);
  ASSERT_TRUE(ReplaceDatabaseFile(path_, kNew).ok());
  EXPECT_EQ(ReadBytes(target), kNew);
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
}

// A replace killed between making its new file and renaming it leaves that file behind; the
// next replace removes it, and only such files, while it holds the lock of the folder.
TEST_F(ReplaceTest, TheNewFilesOfKilledReplacesGoWithTheNextOne) {
  const std::string left[] = {".zj.mdb.0123456789ab.tmp", ".zj.mdb.fedcba987654.tmp",
                              // as an earlier version named them
                              "zj.mdb.new-1234-0-567890", "zj.mdb.new-7-12-0"};
  const std::string kept[] = {
      ".zj.mdb.0123456789a.tmp",      // a digit short
      ".zj.mdb.0123456789abc.tmp",    // a digit more
      ".zj.mdb.0123456789AB.tmp",     // upper case: never made
      ".zj.mdb.0123456789ag.tmp",     // not hexadecimal
      ".zj.mdb.0123456789ab.tmp.x",   // longer
      "zj.mdb.0123456789ab.tmp",      // no leading dot
      ".other.mdb.0123456789ab.tmp",  // another file's
      ".ini.ini.0123456789ab.tmp",    // the settings file's
      "zj.mdb.new-1234-0",            // a field short
      "zj.mdb.new-1234-0-5x",         // not digits
      "zj.mdb.new-1234-0-5-6",        // a field more
      "ini.ini.new-1234-0-567890",    // another file's
  };
  WriteBytes(path_, kOld);
  for (const std::string& name : left) WriteBytes(folder_ / name, Bytes(100, 1));
  for (const std::string& name : kept) WriteBytes(folder_ / name, Bytes(100, 2));
  // Of the right name but no regular file: none of ours.
  std::filesystem::create_directory(folder_ / ".zj.mdb.00000000000a.tmp");
  std::filesystem::create_symlink("zj.mdb", folder_ / ".zj.mdb.00000000000b.tmp");

  std::vector<std::string> expected(std::begin(kept), std::end(kept));
  expected.insert(expected.end(),
                  {"zj.mdb", ".zj.mdb.00000000000a.tmp", ".zj.mdb.00000000000b.tmp"});
  std::sort(expected.begin(), expected.end());

  ASSERT_TRUE(ReplaceDatabaseFile(path_, kNew).ok());
  EXPECT_EQ(FolderEntries(folder_.path()), expected);
  EXPECT_EQ(ReadBytes(path_), kNew);
}

TEST_F(ReplaceTest, TheNewFileOfAReplaceKilledMidwayGoesWithTheNextReplace) {
  auto left = [&] {
    std::vector<std::string> names = FolderEntries(folder_.path());
    std::erase(names, std::string("zj.mdb"));
    return names;
  };
  // A large file keeps each replace busy long enough to be killed inside it.
  const Bytes large(32u << 20, 7);
  WriteBytes(path_, kOld);
  for (int attempt = 0; attempt < 50 && left().empty(); ++attempt) {
    const pid_t replacer = ::fork();
    if (replacer == 0) {
      for (;;) (void)ReplaceDatabaseFile(path_, large);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (left().empty() && std::chrono::steady_clock::now() < deadline) {
    }
    ::kill(replacer, SIGKILL);
    int status = 0;
    ::waitpid(replacer, &status, 0);
  }
  const std::vector<std::string> names = left();
  ASSERT_EQ(names.size(), 1u) << "no replace was killed between its new file and the rename";
  EXPECT_TRUE(os::IsTemporaryNameOf(names[0], path_)) << names[0];

  ASSERT_TRUE(ReplaceDatabaseFile(path_, kNew).ok());
  EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
  EXPECT_EQ(ReadBytes(path_), kNew);
}

// Replaces of two processes at once follow one another: neither takes the other's new file for
// a left one, and neither finds the old file locked by the other.
TEST_F(ReplaceTest, ReplacesOfTwoProcessesAtOnceAllSucceed) {
  WriteBytes(path_, kOld);
  constexpr int kReplaces = 100;
  auto replacer = [&](std::uint8_t version) {
    const pid_t child = ::fork();
    if (child == 0) {
      int failed = 0;
      for (int i = 0; i < kReplaces; ++i) {
        if (!ReplaceDatabaseFile(path_, PatternFile(5, version)).ok()) ++failed;
      }
      ::_exit(failed);
    }
    return child;
  };
  const pid_t children[] = {replacer(1), replacer(2)};
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "replaces that failed";
  }
  EXPECT_EQ(FolderEntries(folder_.path()), std::vector<std::string>{"zj.mdb"});
  const Bytes now = ReadBytes(path_);
  EXPECT_TRUE(now == PatternFile(5, 1) || now == PatternFile(5, 2));
}

// A connection opening while the replace holds the lock waits, then finds that its file was
// replaced and opens the new one: what it writes lands in the file at the path.
TEST_F(ReplaceTest, AConnectionWaitingDuringTheReplaceOpensTheNewFile) {
  WriteBytes(path_, kOld);
  TestFileSystem fs;
  const std::thread::id replacing_thread = std::this_thread::get_id();
  std::promise<void> opener_waits;
  std::atomic<bool> signalled{false};
  std::future<Result<PageFile>> opened;
  fs.ObserveCalls([&](Call call) {
    if (call == Call::kRename && std::this_thread::get_id() == replacing_thread &&
        !opened.valid()) {
      opened = std::async(std::launch::async,
                          [&] { return PageFile::Open(path_, {.file_system = &fs}); });
      opener_waits.get_future().wait();  // the opener is inside its lock wait, on the old file
    }
    if (call == Call::kLockAttempt && std::this_thread::get_id() != replacing_thread &&
        !signalled.exchange(true)) {
      opener_waits.set_value();
    }
  });
  Status replaced = ReplaceDatabaseFile(path_, kNew, fs);
  ASSERT_TRUE(replaced.ok()) << replaced.message();
  ASSERT_TRUE(opened.valid());

  Result<PageFile> file = opened.get();
  fs.ObserveCalls({});
  ASSERT_TRUE(file.ok()) << file.message();
  ASSERT_EQ(file->PageCount(), 5u);
  ASSERT_TRUE(file->Commit({{5, PatternPage(5, 7)}}).ok());
  EXPECT_EQ(ReadBytes(path_), PatternFile(6, 7));
}

// The old file's interrupted transaction must not be replayed onto the new file.
TEST_F(ReplaceTest, AJournalOfTheOldFileIsNeverReplayedOntoTheNewOne) {
  WriteBytes(path_, kOld);
  CommitCutBeforeJournalRemoval(path_, {{0, PatternPage(0, 9)}, {3, PatternPage(3, 9)}});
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

// What lies beside the database when it is replaced, for the cut test below.
struct ReplaceSetting {
  const char* what;
  // The path the replace is given; the file it names is made with `kOld` in it.
  std::function<std::filesystem::path(const TempFolder& folder, const TempFolder& elsewhere)> make;
};
void PrintTo(const ReplaceSetting& c, std::ostream* out) { *out << c.what; }

// A whole journal of a file elsewhere, which belongs to no file here.
Bytes ForeignJournal() {
  TempFolder other;
  const std::filesystem::path database = other / "zj.mdb";
  WriteBytes(database, kOld);
  CommitCutBeforeJournalRemoval(database, {{1, PatternPage(1, 9)}});
  return ReadBytes(journal::PathFor(database));
}

class ReplaceCut : public ::testing::TestWithParam<ReplaceSetting> {};

// A replace cut at any step leaves the old file or the new one, and one that returned has put
// the new file there for good, without the journal it had to remove: each of its flushes is
// needed for that. The journal beside a link lies in another folder than the file.
TEST_P(ReplaceCut, CutAtAnyStepLeavesTheOldOrTheNewFile) {
  for (CutMode mode : {CutMode::kPowerCut, CutMode::kFailOnce}) {
    for (std::uint64_t step = 0;; ++step) {
      SCOPED_TRACE(std::string(CutModeName(mode)) + " at step " + std::to_string(step));
      TempFolder folder, elsewhere;
      const std::filesystem::path path = GetParam().make(folder, elsewhere);
      const std::filesystem::path file = std::filesystem::canonical(path);
      auto listing = [&](const TempFolder& f) {
        std::vector<std::string> names = FolderEntries(f.path());
        // A machine stopped mid-way cannot tidy up: a temporary file may stay beside.
        if (mode == CutMode::kPowerCut) {
          std::erase_if(names, [&](const auto& name) { return os::IsTemporaryNameOf(name, file); });
        }
        return names;
      };
      const std::vector<std::string> before = FolderEntries(folder.path());
      const std::vector<std::string> before_elsewhere = FolderEntries(elsewhere.path());

      TestFileSystem fs;
      fs.CutAtStep(step, mode);
      const bool replaced = ReplaceDatabaseFile(path, kNew, fs).ok();
      const std::uint64_t taken = fs.StepsTaken();
      fs.NoCut();
      if (mode == CutMode::kPowerCut) fs.CutPower();  // after the replace, if not during it
      const bool uncut = step >= taken;

      const Bytes now = ReadBytes(file);
      if (uncut) {
        EXPECT_EQ(now, kNew) << "a replace that returned was lost";
      } else if (!replaced || mode == CutMode::kFailOnce) {
        EXPECT_EQ(now, replaced ? kNew : kOld);
      } else {
        EXPECT_TRUE(now == kOld || now == kNew);
      }
      if (now == kNew) {
        // The journal that did not belong to the new file is gone for good, or set aside.
        for (const TempFolder* f : {&folder, &elsewhere}) {
          for (const std::string& name : listing(*f)) {
            EXPECT_FALSE(name.ends_with("-journal")) << name << " came back";
          }
        }
      } else {
        // A journal that did not belong to the old file may have gone before the cut.
        auto without_journals = [](std::vector<std::string> names) {
          std::erase_if(names, [](const auto& name) { return name.starts_with("zj.mdb-journal"); });
          return names;
        };
        EXPECT_EQ(without_journals(listing(folder)), without_journals(before));
        EXPECT_EQ(without_journals(listing(elsewhere)), without_journals(before_elsewhere));
      }
      Result<PageFile> opened = PageFile::Open(path);
      EXPECT_TRUE(opened.ok()) << opened.message();
      if (uncut) break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ReplaceCut,
    ::testing::Values(
        ReplaceSetting{"plain",
                       [](const TempFolder& folder, const TempFolder&) {
                         WriteBytes(folder / "zj.mdb", kOld);
                         return folder / "zj.mdb";
                       }},
        // The journal's removal is flushed in the link's folder; the rename in the file's.
        ReplaceSetting{"torn_journal_beside_a_link",
                       [](const TempFolder& folder, const TempFolder& elsewhere) {
                         WriteBytes(elsewhere / "winners.mdb", kOld);
                         std::filesystem::create_symlink(elsewhere / "winners.mdb",
                                                         folder / "zj.mdb");
                         WriteBytes(folder / "zj.mdb-journal", Bytes(5000, 0x11));
                         return folder / "zj.mdb";
                       }},
        ReplaceSetting{"foreign_journal_beside_a_link",
                       [](const TempFolder& folder, const TempFolder& elsewhere) {
                         WriteBytes(elsewhere / "winners.mdb", kOld);
                         std::filesystem::create_symlink(elsewhere / "winners.mdb",
                                                         folder / "zj.mdb");
                         WriteBytes(folder / "zj.mdb-journal", ForeignJournal());
                         return folder / "zj.mdb";
                       }}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace jet
