// The reset: zj.mdb replaced by the built-in blank database and the winners log cleared, or
// nothing changed at all.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <optional>
#include <string>

#include "draw/system_items.h"
#include "drawsetup/blank_winners_database.h"
#include "drawsetup/setup_window.h"
#include "jet/database.h"
#include "message_box_watcher.h"
#include "platform/settings.h"
#include "read_only_folder.h"
#include "test_support/files.h"
#include "test_support/gbk.h"
#include "test_support/program_folder.h"
#include "test_support/readers.h"

namespace drawsetup {
namespace {

using test_support::Gbk;
using test_support::ReadFileBytes;
using testing_support::MessageBoxWatcher;

const QStringList kCleared{QString::fromUtf8("成功清除")};
const QStringList kClearFailed{QString::fromUtf8("数据库可能被占有 ，清除失败")};

std::string BlankBytes() {
  // The size is passed along because a database image can contain zero bytes, which would end a
  // plain C string early.
  const auto blank = BlankWinnersDatabase();
  return {reinterpret_cast<const char*>(blank.data()), blank.size()};
}

class WinnersResetTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    // The base comes first, so that the items below land in the test's own folder. The name and
    // the count are there to survive the reset, the log to be cleared.
    ProgramFolderTest::SetUp();
    WriteItem(draw::kCompanyNameItem, Gbk("某某公司"));
    WriteItem(draw::kTicketCountItem, "30");
    WriteItem(draw::kWinnersLogItem, "[12][7][30]");
  }
  // Called by the tests that need it and not by SetUp, because one test starts without a database.
  // The reset works on a copy, so the fixture stays intact.
  void PutOldDatabase() {
    test_support::CopyWritable(test_support::FixturePath("jet4/winners-4rows-by-jackcess.mdb"),
                               DatabasePath());
  }
  // Clicks the reset button of a window that shows what the operator had typed.
  QStringList ClickReset() {
    SetupWindow window;
    window.show();
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Both texts differ from the stored "某某公司" and "30", so the checks of the settings after a
    // click also show that the reset does not save the boxes.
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
  // Comparing with an empty image would prove little, so this is settled first.
  ASSERT_FALSE(BlankBytes().empty());
  // The second round resets a database that is already blank and a log that is already empty; that
  // must succeed in the same way.
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE(click);
    EXPECT_EQ(ClickReset(), kCleared);
    EXPECT_EQ(ReadFileBytes(DatabasePath()), BlankBytes());
    EXPECT_EQ(ReadItem(draw::kWinnersLogItem), "");
    EXPECT_EQ(ReadItem(draw::kCompanyNameItem), Gbk("某某公司"));
    EXPECT_EQ(ReadItem(draw::kTicketCountItem), "30");
    // The listing is compared as a whole, so any extra file in the folder makes it fail.
    EXPECT_EQ(folder_.Listing(), "ini.ini;zj.mdb;") << "no temporary file left";
  }

  // Independent readers find the table with no rows.
  const QByteArray exported = test_support::MdbExportOutput(DatabasePath());
  EXPECT_EQ(exported.trimmed(), QByteArray("中奖号码")) << "a header line and no rows";
  const QJsonObject table = test_support::MdbReaderTable(DatabasePath());
  // The default of -1 matters: with the usual 0 a missing rowCount would pass as an empty table.
  // The empty rows array below has that gap, which the column check covers.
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
  // No database was put in place, so the reset has nothing to replace and must still report
  // success.
  EXPECT_EQ(ClickReset(), kCleared);
  EXPECT_EQ(ReadFileBytes(DatabasePath()), BlankBytes());
  EXPECT_EQ(ReadItem(draw::kWinnersLogItem), "");
}

TEST_F(WinnersResetTest, FailsAndChangesNothingWhileAConnectionHoldsTheDatabase) {
  PutOldDatabase();
  const std::string before = ReadFileBytes(DatabasePath());
  // The reset touches two files, so both are kept for comparison: a failure must not leave the log
  // cleared beside the old database, or the reverse.
  const std::string settingsBefore = ReadFileBytes(SettingsPath());
  {
    // The connection lives to the end of this block, so the database is held during the click and
    // released before the second one.
    jet::Result<jet::Database> connection = jet::Database::Open(DatabasePath(), u"");
    ASSERT_TRUE(connection.ok()) << connection.message();
    EXPECT_EQ(ClickReset(), kClearFailed);
    EXPECT_EQ(ReadFileBytes(DatabasePath()), before);
    EXPECT_EQ(ReadFileBytes(SettingsPath()), settingsBefore);
    EXPECT_EQ(ReadItem(draw::kWinnersLogItem), "[12][7][30]");
    // Read through the connection opened before the click, which shows that the failed reset did
    // not disturb it; the fixture has four rows.
    jet::Result<jet::Table> winners = connection->ReadTable(u"中奖信息");
    ASSERT_TRUE(winners.ok()) << winners.message();
    EXPECT_EQ(winners->rows.size(), 4u) << "the connection still reads the old file";
  }
  // Once the connection is closed, the reset goes through.
  EXPECT_EQ(ClickReset(), kCleared);
  EXPECT_EQ(ReadFileBytes(DatabasePath()), BlankBytes());
}

TEST_F(WinnersResetTest, FailsAndChangesNothingInAReadOnlyProgramFolder) {
  PutOldDatabase();
  const std::string before = ReadFileBytes(DatabasePath());
  const std::string settingsBefore = ReadFileBytes(SettingsPath());
  // Comes after the files are in place, because the copy needs a writable folder. It ends with the
  // test body, so the folder is writable again before TearDown.
  testing_support::ReadOnlyFolder readOnly(FolderPath());
  if (!readOnly.Holds()) GTEST_SKIP() << "cannot make a read-only folder here: " << readOnly.Why();
  EXPECT_EQ(ClickReset(), kClearFailed);
  EXPECT_EQ(ReadFileBytes(DatabasePath()), before);
  EXPECT_EQ(ReadFileBytes(SettingsPath()), settingsBefore);
  // The same two files as before: the failed attempt leaves no temporary file behind.
  EXPECT_EQ(folder_.Listing(), "ini.ini;zj.mdb;");
}

}  // namespace
}  // namespace drawsetup
