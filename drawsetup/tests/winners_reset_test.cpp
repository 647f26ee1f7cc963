// The reset: zj.mdb replaced by the built-in blank database and the winners log cleared, or
// nothing changed at all.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <optional>
#include <string>

#include "draw/system_items.h"
#include "drawsetup/blank_winners_database.h"
#include "drawsetup/setup_window.h"
#include "jet/database.h"
#include "platform/settings.h"
#include "read_only_folder.h"
#include "test_support.h"

namespace drawsetup {
namespace {

using testing_support::Gbk;
using testing_support::MessageBoxWatcher;
using testing_support::ReadBytes;

const QStringList kCleared{QString::fromUtf8("成功清除")};
const QStringList kClearFailed{QString::fromUtf8("数据库可能被占有 ，清除失败")};

std::string BlankBytes() {
  const auto blank = BlankWinnersDatabase();
  return {reinterpret_cast<const char*>(blank.data()), blank.size()};
}

// Runs a reader and returns what it printed; fails the test when it could not run.
QByteArray RunReader(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString()
                  << " failed: " << process.readAllStandardError().toStdString();
  }
  return process.readAllStandardOutput();
}

class WinnersResetTest : public testing_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    const std::string path = Settings();
    ASSERT_TRUE(platform::WriteSettingsItem(path, draw::kCompanyNameItem, draw::kCompanyNameItem,
                                            Gbk("某某公司")));
    ASSERT_TRUE(
        platform::WriteSettingsItem(path, draw::kTicketCountItem, draw::kTicketCountItem, "30"));
    ASSERT_TRUE(platform::WriteSettingsItem(path, draw::kWinnersLogItem, draw::kWinnersLogItem,
                                            "[12][7][30]"));
  }
  std::string Settings() const { return PathOf(draw::kSettingsFileName); }
  std::string Database() const { return PathOf(draw::kDatabaseFileName); }
  std::string Read(std::string_view item) const {
    return platform::ReadSettingsItem(Settings(), item, item);
  }
  void PutOldDatabase() {
    testing_support::CopyFile(LUCKYDRAW_FIXTURES "/jet4/winners-4rows-by-jackcess.mdb", Database());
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
  QStringList FolderEntries() const {
    return QDir(QString::fromStdString(FolderPath()))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
};

TEST_F(WinnersResetTest, ReplacesTheDatabaseWithTheBlankOneAndClearsTheLog) {
  PutOldDatabase();
  ASSERT_FALSE(BlankBytes().empty());
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE(click);
    EXPECT_EQ(ClickReset(), kCleared);
    EXPECT_EQ(ReadBytes(Database()), BlankBytes());
    EXPECT_EQ(Read(draw::kWinnersLogItem), "");
    EXPECT_EQ(Read(draw::kCompanyNameItem), Gbk("某某公司"));
    EXPECT_EQ(Read(draw::kTicketCountItem), "30");
    EXPECT_EQ(FolderEntries(), (QStringList{"ini.ini", "zj.mdb"})) << "no temporary file left";
  }

  // Independent readers find the table with no rows.
  const QString path = QString::fromStdString(Database());
  const QByteArray exported = RunReader("mdb-export", {path, QString::fromUtf8("中奖信息")});
  EXPECT_EQ(exported.trimmed(), QByteArray("中奖号码")) << "a header line and no rows";
  const QJsonObject table =
      QJsonDocument::fromJson(
          RunReader("node", {LUCKYDRAW_MDB_READER, path, QString::fromUtf8("中奖信息")}))
          .object();
  EXPECT_EQ(table.value("rowCount").toInt(-1), 0);
  EXPECT_EQ(table.value("rows").toArray().size(), 0);
  EXPECT_EQ(table.value("columns").toArray(), (QJsonArray{QString::fromUtf8("中奖号码")}));

  // And the draw program's engine opens it with the empty password.
  jet::Result<jet::Database> database = jet::Database::Open(Database(), u"");
  ASSERT_TRUE(database.ok()) << database.message();
  jet::Result<jet::Table> winners = database->ReadTable(u"中奖信息");
  ASSERT_TRUE(winners.ok()) << winners.message();
  EXPECT_TRUE(winners->rows.empty());
}

TEST_F(WinnersResetTest, AMissingDatabaseIsWrittenAfresh) {
  EXPECT_EQ(ClickReset(), kCleared);
  EXPECT_EQ(ReadBytes(Database()), BlankBytes());
  EXPECT_EQ(Read(draw::kWinnersLogItem), "");
}

TEST_F(WinnersResetTest, FailsAndChangesNothingWhileAConnectionHoldsTheDatabase) {
  PutOldDatabase();
  const std::string before = ReadBytes(Database());
  const std::string settingsBefore = ReadBytes(Settings());
  {
    jet::Result<jet::Database> connection = jet::Database::Open(Database(), u"");
    ASSERT_TRUE(connection.ok()) << connection.message();
    EXPECT_EQ(ClickReset(), kClearFailed);
    EXPECT_EQ(ReadBytes(Database()), before);
    EXPECT_EQ(ReadBytes(Settings()), settingsBefore);
    EXPECT_EQ(Read(draw::kWinnersLogItem), "[12][7][30]");
    jet::Result<jet::Table> winners = connection->ReadTable(u"中奖信息");
    ASSERT_TRUE(winners.ok()) << winners.message();
    EXPECT_EQ(winners->rows.size(), 4u) << "the connection still reads the old file";
  }
  // Once the connection is closed, the reset goes through.
  EXPECT_EQ(ClickReset(), kCleared);
  EXPECT_EQ(ReadBytes(Database()), BlankBytes());
}

TEST_F(WinnersResetTest, FailsAndChangesNothingInAReadOnlyProgramFolder) {
  PutOldDatabase();
  const std::string before = ReadBytes(Database());
  const std::string settingsBefore = ReadBytes(Settings());
  testing_support::ReadOnlyFolder readOnly(FolderPath());
  if (!readOnly.Holds()) GTEST_SKIP() << "cannot make a read-only folder here: " << readOnly.Why();
  EXPECT_EQ(ClickReset(), kClearFailed);
  EXPECT_EQ(ReadBytes(Database()), before);
  EXPECT_EQ(ReadBytes(Settings()), settingsBefore);
  EXPECT_EQ(FolderEntries(), (QStringList{"ini.ini", "zj.mdb"}));
}

}  // namespace
}  // namespace drawsetup
