// What both programs share: the texts of the settings items and of the winners table, the winners
// table of a new database, and the paths of the two files.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <string_view>

#include "platform/gbk.h"
#include "platform/settings.h"
#include "shared/program_files.h"
#include "shared/system_items.h"
#include "shared/winners_table.h"
#include "test_support/program_folder.h"

namespace shared {
namespace {

TEST(SystemItems, EveryTextIsTheGbkFormOfItsChineseText) {
  struct FixedText {
    std::string_view gbk;
    const char* utf8;
  };
  const FixedText texts[] = {
      {kSettingsFileName, "ini.ini"},
      {kDatabaseFileName, "zj.mdb"},
      {kCompanyNameItem, "公司名称"},
      {kTicketCountItem, "总抽奖人数"},
      {kWinnersLogItem, "中奖号码"},
      {kWinnersTable, "中奖信息"},
      {kWinnersColumn, "中奖号码"},
      {kSelectStoredWinners, "SELECT * FROM 中奖信息"},
      {kInsertWinnerPrefix, "INSERT INTO 中奖信息(`中奖号码`) VALUES ('"},
      {kInsertWinnerSuffix, "')"},
  };
  for (const FixedText& text : texts) {
    EXPECT_EQ(platform::GbkToQString(text.gbk), QString::fromUtf8(text.utf8)) << text.utf8;
    EXPECT_EQ(platform::QStringToGbk(QString::fromUtf8(text.utf8)), text.gbk) << text.utf8;
  }
}

TEST(WinnersTable, IsTheTableAndColumnThatTheSqlTextsName) {
  const jet::builder::BlankTable table = WinnersTable();
  EXPECT_EQ(platform::Utf16ToGbk(table.name), kWinnersTable);
  ASSERT_EQ(table.text_columns.size(), 1u);
  EXPECT_EQ(platform::Utf16ToGbk(table.text_columns[0].name), kWinnersColumn);
  EXPECT_EQ(table.text_columns[0].max_characters, 255);
}

using ProgramFiles = test_support::ProgramFolderTest;

TEST_F(ProgramFiles, AreJoinedAnewFromTheProgramFolderForEveryUse) {
  // The fixture's own SettingsPath and DatabasePath are the test's view; these are the programs'.
  EXPECT_EQ(shared::SettingsPath(), FolderPath() + "/ini.ini");
  EXPECT_EQ(shared::DatabasePath(), FolderPath() + "/zj.mdb");
  // A path is never kept: the next one follows the program folder.
  platform::SetProgramFolderForTesting("/elsewhere");
  EXPECT_EQ(shared::SettingsPath(), "/elsewhere/ini.ini");
  EXPECT_EQ(shared::DatabasePath(), "/elsewhere/zj.mdb");
}

}  // namespace
}  // namespace shared
