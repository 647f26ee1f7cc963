// The reset: zj.mdb replaced by the built-in blank database and the winners log cleared, or
// nothing changed at all.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawsetup/blank_winners_database.h"
#include "drawsetup/setup_handlers.h"
#include "drawsetup/setup_texts.h"
#include "drawsetup/setup_window.h"
#include "folder_mount.h"
#include "jet/database.h"
#include "message_box_watcher.h"
#include "os_testing/lock_holder_process.h"
#include "platform/gbk.h"
#include "platform/settings.h"
#include "read_only_folder.h"
#include "shared/system_items.h"
#include "test_support/files.h"
#include "test_support/gbk.h"
#include "test_support/program_folder.h"
#include "test_support/readers.h"
#include "test_support/unprivileged.h"

namespace drawsetup {
namespace {

using test_support::Gbk;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;
using testing_support::FolderMount;
using testing_support::MessageBoxWatcher;

const QStringList kCleared{QString::fromUtf8("成功清除")};
const QStringList kClearFailed{QString::fromUtf8("数据库可能被占有 ，清除失败")};

std::string BlankBytes() {
  // The size is passed along because a database image can contain zero bytes, which would end a
  // plain C string early.
  const auto blank = BlankWinnersDatabase();
  return {reinterpret_cast<const char*>(blank.data()), blank.size()};
}

// The program folder and its two files, as the tables of cases prepare them.
struct CaseFolder {
  std::string folder, database, settings;
  // Lets user nobody create, rename and remove files in the program folder.
  void OpenToAll() const { ::chmod(folder.c_str(), 0777); }
};

class WinnersResetTest : public test_support::ProgramFolderTest {
 protected:
  CaseFolder Folder() const { return {FolderPath(), DatabasePath(), SettingsPath()}; }
  void SetUp() override {
    ProgramFolderTest::SetUp();
    WriteItem(shared::kCompanyNameItem, Gbk("某某公司"));
    WriteItem(shared::kTicketCountItem, "30");
    WriteItem(shared::kWinnersLogItem, "[12][7][30]");
  }
  void PutOldDatabase() {
    test_support::CopyWritable(test_support::FixturePath("jet4/winners-4rows-by-jackcess.mdb"),
                               DatabasePath());
  }
  // The reset's message in UTF-8, from a click on its button, or as user nobody (for whom
  // permission bits bite) from the handler's work alone, in a child process.
  std::string Reset(bool asNobody) {
    if (!asNobody) return ClickReset().join(" | ").toStdString();
    static constexpr std::string_view kMessages[] = {
        kClearedMessage,           kLogNotClearedMessage, kClearFailedMessage,
        kDatabaseReadOnlyMessage,  kDiskFullMessage,      kDatabaseNotAFileMessage,
        kDatabaseWriteErrorMessage};
    const int shown = test_support::RunAsNobody([] {
      const std::string_view message = ResetWinners();
      for (int i = 0; i < static_cast<int>(std::size(kMessages)); ++i) {
        if (kMessages[i] == message) return i;
      }
      return 100;
    });
    if (shown < 0 || shown >= static_cast<int>(std::size(kMessages))) {
      return "<no known message: " + std::to_string(shown) + ">";
    }
    return Text(kMessages[shown]);
  }
  static std::string Text(std::string_view gbk) {
    return platform::GbkToQString(gbk).toStdString();
  }

  // Clicks the reset button of a window that shows what the operator had typed.
  QStringList ClickReset() {
    SetupWindow window;
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    SetBoxText(window.CompanyNameBox(), Gbk("未保存"));
    SetBoxText(window.TicketCountBox(), "99");
    MessageBoxWatcher messages;
    QTest::mouseClick(&window.ClearWinnersButton(), Qt::LeftButton);
    EXPECT_EQ(BoxText(window.CompanyNameBox()), Gbk("未保存")) << "the reset touches no control";
    EXPECT_EQ(BoxText(window.TicketCountBox()), "99");
    return messages.Texts();
  }
};

TEST_F(WinnersResetTest, ReplacesTheDatabaseWithTheBlankOneAndClearsTheLog) {
  PutOldDatabase();
  ASSERT_FALSE(BlankBytes().empty());
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE(click);
    EXPECT_EQ(ClickReset(), kCleared);
    EXPECT_EQ(ReadFileBytes(DatabasePath()), BlankBytes());
    EXPECT_EQ(ReadItem(shared::kWinnersLogItem), "");
    EXPECT_EQ(ReadItem(shared::kCompanyNameItem), Gbk("某某公司"));
    EXPECT_EQ(ReadItem(shared::kTicketCountItem), "30");
    EXPECT_EQ(folder_.Listing(), "ini.ini;zj.mdb;") << "no temporary file left";
  }

  // Independent readers find the table with no rows.
  const QByteArray exported = test_support::MdbExportOutput(DatabasePath());
  EXPECT_EQ(exported.trimmed(), QByteArray("中奖号码")) << "a header line and no rows";
  const QJsonObject table = test_support::MdbReaderTable(DatabasePath());
  EXPECT_EQ(table.value("rowCount").toInt(-1), 0);
  EXPECT_EQ(table.value("rows").toArray().size(), 0);
  EXPECT_EQ(table.value("columns").toArray(), (QJsonArray{QString::fromUtf8("中奖号码")}));

  // And the draw program's engine opens it with the empty password.
  jet::Result<jet::Database> database = jet::Database::Open(DatabasePath(), u"");
  ASSERT_TRUE(database.ok()) << database.message();
  jet::Result<jet::Table> winners = database->ReadTable(u"中奖信息");
  ASSERT_TRUE(winners.ok()) << winners.message();
  EXPECT_TRUE(winners->rows.empty());
}

TEST_F(WinnersResetTest, AMissingDatabaseIsWrittenAfresh) {
  EXPECT_EQ(ClickReset(), kCleared);
  EXPECT_EQ(ReadFileBytes(DatabasePath()), BlankBytes());
  EXPECT_EQ(ReadItem(shared::kWinnersLogItem), "");
}

TEST_F(WinnersResetTest, FailsAndChangesNothingWhileAConnectionHoldsTheDatabase) {
  PutOldDatabase();
  const std::string before = ReadFileBytes(DatabasePath());
  const std::string settingsBefore = ReadFileBytes(SettingsPath());
  {
    jet::Result<jet::Database> connection = jet::Database::Open(DatabasePath(), u"");
    ASSERT_TRUE(connection.ok()) << connection.message();
    EXPECT_EQ(ClickReset(), kClearFailed);
    EXPECT_EQ(ReadFileBytes(DatabasePath()), before);
    EXPECT_EQ(ReadFileBytes(SettingsPath()), settingsBefore);
    EXPECT_EQ(ReadItem(shared::kWinnersLogItem), "[12][7][30]");
    jet::Result<jet::Table> winners = connection->ReadTable(u"中奖信息");
    ASSERT_TRUE(winners.ok()) << winners.message();
    EXPECT_EQ(winners->rows.size(), 4u) << "the connection still reads the old file";
  }
  // Once the connection is closed, the reset goes through.
  EXPECT_EQ(ClickReset(), kCleared);
  EXPECT_EQ(ReadFileBytes(DatabasePath()), BlankBytes());
}

// Another program keeps the folder's lock, which every writer of its files takes: the reset waits
// a short while with the window's timers going, then fails as for a file in use.
TEST_F(WinnersResetTest, WaitsAShortWhileForAHeldFolderThenFailsAndChangesNothing) {
  PutOldDatabase();
  const std::string before = ReadFileBytes(DatabasePath());
  const std::string settingsBefore = ReadFileBytes(SettingsPath());
  {
    os::testing::LockHolderProcess holder{std::filesystem::path(DatabasePath()).parent_path()};
    ASSERT_TRUE(holder.held());
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(50);
    EXPECT_EQ(ClickReset(), kClearFailed);
    EXPECT_GT(ticks, 10) << "the window's timers went on during the wait";
    EXPECT_EQ(ReadFileBytes(DatabasePath()), before);
    EXPECT_EQ(ReadFileBytes(SettingsPath()), settingsBefore);
  }
  EXPECT_EQ(ClickReset(), kCleared);
  EXPECT_EQ(ReadFileBytes(DatabasePath()), BlankBytes());
}

// What a case's preparation keeps alive through the reset (a connection, a mount), or nothing.
using Kept = std::shared_ptr<void>;
// Prepares the program folder, which holds the old zj.mdb and ini.ini already; sets `skip` when
// this machine cannot.
using Prepare = std::function<Kept(const CaseFolder&, std::string& skip)>;

Kept HoldConnection(const CaseFolder& f, std::string& skip) {
  auto connection =
      std::make_shared<jet::Result<jet::Database>>(jet::Database::Open(f.database, u""));
  if (!connection->ok()) skip = connection->message();
  return connection;
}

// As root the folder gets the immutable attribute; otherwise its write bit goes.
Kept MakeFolderReadOnly(const CaseFolder& f, std::string& skip) {
  auto folder = std::make_shared<testing_support::ReadOnlyFolder>(f.folder);
  if (!folder->Holds()) skip = folder->Why();
  return folder;
}

Kept MountReadOnly(const std::string& path, std::string& skip) {
  auto mount = std::make_shared<FolderMount>(FolderMount::ReadOnly(path));
  if (!mount->Holds()) skip = mount->Why();
  return mount;
}
Kept MountFolderReadOnly(const CaseFolder& f, std::string& skip) {
  return MountReadOnly(f.folder, skip);
}
Kept MountSettingsReadOnly(const CaseFolder& f, std::string& skip) {
  return MountReadOnly(f.settings, skip);
}

// For nobody: the file may be written, the folder takes no new file.
Kept ShutFolderToNobody(const CaseFolder& f, std::string&) {
  ::chmod(f.database.c_str(), 0666);
  ::chmod(f.folder.c_str(), 0555);
  return nullptr;
}

// For nobody: the folder takes new files, the file itself is read-only.
Kept MakeDatabaseReadOnlyToNobody(const CaseFolder& f, std::string&) {
  ::chmod(f.database.c_str(), 0444);
  f.OpenToAll();
  return nullptr;
}
Kept MakeSettingsReadOnlyToNobody(const CaseFolder& f, std::string&) {
  ::chmod(f.settings.c_str(), 0444);
  f.OpenToAll();
  return nullptr;
}

// A memory volume that holds the two files and has not one byte more.
Kept FillTheDisk(const CaseFolder& f, std::string& skip) {
  const std::string database = ReadFileBytes(f.database);
  const std::string settings = ReadFileBytes(f.settings);
  auto mount = std::make_shared<FolderMount>(FolderMount::SmallVolume(f.folder, 1024));
  if (!mount->Holds()) {
    skip = mount->Why();
    return mount;
  }
  WriteFileBytes(f.database, database);
  WriteFileBytes(f.settings, settings);
  testing_support::FillVolume(f.folder);
  return mount;
}

Kept PutFolderAt(const std::string& path) {
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  return nullptr;
}
// Opening a FIFO waits for a writer unless told not to: the reset must not freeze on one.
Kept PutFifoAt(const std::string& path) {
  std::filesystem::remove(path);
  EXPECT_EQ(::mkfifo(path.c_str(), 0666), 0);
  return nullptr;
}
Kept PutFolderAtDatabase(const CaseFolder& f, std::string&) { return PutFolderAt(f.database); }
Kept PutFifoAtDatabase(const CaseFolder& f, std::string&) { return PutFifoAt(f.database); }
Kept PutFolderAtSettings(const CaseFolder& f, std::string&) { return PutFolderAt(f.settings); }
Kept PutFifoAtSettings(const CaseFolder& f, std::string&) { return PutFifoAt(f.settings); }

Kept LinkDatabaseToItself(const CaseFolder& f, std::string&) {
  std::filesystem::remove(f.database);
  std::filesystem::create_symlink("zj.mdb", f.database);
  return nullptr;
}

// A write error of no kind named above: the file-size limit, until the reset is over.
Kept LimitTheFileSize(const CaseFolder&, std::string&) {
  std::signal(SIGXFSZ, SIG_IGN);
  auto saved = std::make_shared<rlimit>();
  ::getrlimit(RLIMIT_FSIZE, saved.get());
  rlimit limited = *saved;
  limited.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &limited);
  return Kept(nullptr, [saved](void*) { ::setrlimit(RLIMIT_FSIZE, saved.get()); });
}

// A way for the reset to fail, and what the operator is told.
struct ResetFailure {
  const char* what;
  Prepare prepare;
  bool asNobody;  // for whom permission bits bite
  std::string_view message;
};
void PrintTo(const ResetFailure& c, std::ostream* out) { *out << c.what; }

class ResetFails : public WinnersResetTest, public ::testing::WithParamInterface<ResetFailure> {};

// The thing at zj.mdb (a regular file's bytes, or its kind) and every byte of ini.ini and every
// name in the folder, to show that a failed reset changed nothing.
struct FolderState {
  std::filesystem::file_type databaseKind;
  std::string database;
  std::string settings;
  std::string listing;
  bool operator==(const FolderState&) const = default;
};

TEST_P(ResetFails, TellsItsCauseAndChangesNothing) {
  const ResetFailure& c = GetParam();
  PutOldDatabase();
  std::string skip;
  const Kept kept = c.prepare(Folder(), skip);
  if (!skip.empty()) GTEST_SKIP() << "cannot prepare the folder here: " << skip;

  auto state = [&] {
    std::error_code ignored;
    FolderState s{std::filesystem::symlink_status(DatabasePath(), ignored).type(), "",
                  ReadFileBytes(SettingsPath()), folder_.Listing()};
    if (s.databaseKind == std::filesystem::file_type::regular) {
      s.database = ReadFileBytes(DatabasePath());
    }
    return s;
  };
  const FolderState before = state();
  EXPECT_EQ(Reset(c.asNobody), Text(c.message));
  EXPECT_TRUE(state() == before) << "the failed reset changed the folder: " << folder_.Listing();
  EXPECT_EQ(ReadItem(shared::kWinnersLogItem), "[12][7][30]");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ResetFails,
    ::testing::Values(
        ResetFailure{"in_use", HoldConnection, false, kClearFailedMessage},
        ResetFailure{"read_only_folder", MakeFolderReadOnly, false, kDatabaseReadOnlyMessage},
        ResetFailure{"read_only_mount", MountFolderReadOnly, false, kDatabaseReadOnlyMessage},
        ResetFailure{"read_only_folder_as_nobody", ShutFolderToNobody, true,
                     kDatabaseReadOnlyMessage},
        ResetFailure{"read_only_file_as_nobody", MakeDatabaseReadOnlyToNobody, true,
                     kDatabaseReadOnlyMessage},
        ResetFailure{"full_disk", FillTheDisk, false, kDiskFullMessage},
        ResetFailure{"folder_in_place", PutFolderAtDatabase, false, kDatabaseNotAFileMessage},
        ResetFailure{"fifo", PutFifoAtDatabase, false, kDatabaseNotAFileMessage},
        ResetFailure{"link_to_itself", LinkDatabaseToItself, false, kDatabaseNotAFileMessage},
        ResetFailure{"file_size_limit", LimitTheFileSize, false, kDatabaseWriteErrorMessage}),
    [](const auto& info) { return std::string(info.param.what); });

// A way for the log's clearing to fail after zj.mdb was replaced.
struct LogNotCleared {
  const char* what;
  Prepare prepare;
  bool asNobody;
};
void PrintTo(const LogNotCleared& c, std::ostream* out) { *out << c.what; }

class LogStays : public WinnersResetTest, public ::testing::WithParamInterface<LogNotCleared> {};

// The winners are gone but the log is not: the draw program's next start would show the old log
// over a full pool, so the operator is told, and the settings file keeps every byte.
TEST_P(LogStays, TellsThatTheWinnersWentButTheLogStayed) {
  const LogNotCleared& c = GetParam();
  PutOldDatabase();
  ::chmod(DatabasePath().c_str(), 0666);
  std::string skip;
  const Kept kept = c.prepare(Folder(), skip);
  if (!skip.empty()) GTEST_SKIP() << "cannot prepare the folder here: " << skip;
  std::error_code ignored;
  const auto settingsKind = std::filesystem::symlink_status(SettingsPath(), ignored).type();
  const bool regular = settingsKind == std::filesystem::file_type::regular;
  const std::string settingsBefore = regular ? ReadFileBytes(SettingsPath()) : "";

  EXPECT_EQ(Reset(c.asNobody), Text(kLogNotClearedMessage));
  EXPECT_EQ(ReadFileBytes(DatabasePath()), BlankBytes());
  EXPECT_EQ(std::filesystem::symlink_status(SettingsPath(), ignored).type(), settingsKind);
  if (regular) {
    EXPECT_EQ(ReadFileBytes(SettingsPath()), settingsBefore);
    EXPECT_EQ(ReadItem(shared::kWinnersLogItem), "[12][7][30]");
  }
  EXPECT_EQ(folder_.Listing(), "ini.ini;zj.mdb;");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, LogStays,
    ::testing::Values(LogNotCleared{"read_only_settings_file_as_nobody",
                                    MakeSettingsReadOnlyToNobody, true},
                      LogNotCleared{"read_only_settings_mount", MountSettingsReadOnly, false},
                      LogNotCleared{"settings_fifo", PutFifoAtSettings, false},
                      LogNotCleared{"settings_folder", PutFolderAtSettings, false}),
    [](const auto& info) { return std::string(info.param.what); });

// Links to files in another folder: the files they name are written, each in its own folder and
// with its own permission bits, and the links stay links.
TEST_F(WinnersResetTest, WritesTheFilesThatLinksNameAndKeepsTheLinks) {
  test_support::TempProgramFolder elsewhere;
  const std::string database = elsewhere.File("winners.mdb");
  const std::string settings = elsewhere.File("settings.ini");
  test_support::CopyWritable(test_support::FixturePath("jet4/winners-4rows-by-jackcess.mdb"),
                             database);
  std::filesystem::rename(SettingsPath(), settings);
  ::chmod(database.c_str(), 0640);
  ::chmod(settings.c_str(), 0600);
  std::filesystem::create_symlink(database, DatabasePath());
  const std::string relative = "../" + elsewhere.path().filename().string() + "/settings.ini";
  std::filesystem::create_symlink(relative, SettingsPath());

  EXPECT_EQ(ClickReset(), kCleared);
  EXPECT_EQ(ReadFileBytes(database), BlankBytes());
  EXPECT_EQ(ReadItem(shared::kWinnersLogItem), "");
  EXPECT_EQ(ReadItem(shared::kCompanyNameItem), Gbk("某某公司"));
  EXPECT_EQ(std::filesystem::read_symlink(DatabasePath()).string(), database);
  EXPECT_EQ(std::filesystem::read_symlink(SettingsPath()).string(), relative);
  struct stat info {};
  ASSERT_EQ(::stat(database.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat(settings.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(folder_.Listing(), "ini.ini;zj.mdb;");
  EXPECT_EQ(elsewhere.Listing(), "settings.ini;winners.mdb;") << "no temporary file left";
}

// A reset killed between writing its new file and renaming it leaves that file; the next reset
// removes it with the folder's lock held.
TEST_F(WinnersResetTest, RemovesTheNewFilesThatKilledResetsLeft) {
  PutOldDatabase();
  WriteFileBytes(PathOf(".zj.mdb.0123456789ab.tmp"), std::string(4096, 'x'));
  WriteFileBytes(PathOf(".zj.mdb.0123456789a.tmp"), "not of that form");
  EXPECT_EQ(ClickReset(), kCleared);
  EXPECT_EQ(folder_.Listing(), ".zj.mdb.0123456789a.tmp;ini.ini;zj.mdb;");
  EXPECT_EQ(ReadFileBytes(DatabasePath()), BlankBytes());
}

}  // namespace
}  // namespace drawsetup
