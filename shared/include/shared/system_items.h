// The settings items and the winners database that both programs use. Texts are GBK bytes;
// each is shown in UTF-8 beside it, and a test checks the two agree.
#pragma once

#include <string_view>

namespace shared {

// Settings file and winners database, in the program folder.
inline constexpr std::string_view kSettingsFileName = "ini.ini";
inline constexpr std::string_view kDatabaseFileName = "zj.mdb";

// Section and key of the company name.
inline constexpr std::string_view kCompanyNameItem =
    "\xb9\xab\xcb\xbe\xc3\xfb\xb3\xc6";  // 公司名称
// Section and key of the ticket count.
inline constexpr std::string_view kTicketCountItem =
    "\xd7\xdc\xb3\xe9\xbd\xb1\xc8\xcb\xca\xfd";  // 总抽奖人数
// Section and key of the winners log.
inline constexpr std::string_view kWinnersLogItem = "\xd6\xd0\xbd\xb1\xba\xc5\xc2\xeb";  // 中奖号码
// The winners table.
inline constexpr std::string_view kWinnersTable = "\xd6\xd0\xbd\xb1\xd0\xc5\xcf\xa2";  // 中奖信息
// Its one column.
inline constexpr std::string_view kWinnersColumn = "\xd6\xd0\xbd\xb1\xba\xc5\xc2\xeb";  // 中奖号码
// The read of all stored winners.
inline constexpr std::string_view kSelectStoredWinners =
    "SELECT * FROM \xd6\xd0\xbd\xb1\xd0\xc5\xcf\xa2";  // SELECT * FROM 中奖信息
// The insert of one winner w: prefix + w + suffix.
inline constexpr std::string_view kInsertWinnerPrefix =
    "INSERT INTO \xd6\xd0\xbd\xb1\xd0\xc5\xcf\xa2(`\xd6\xd0\xbd\xb1\xba\xc5\xc2\xeb`) VALUES "
    "('";  // INSERT INTO 中奖信息(`中奖号码`) VALUES ('
inline constexpr std::string_view kInsertWinnerSuffix = "')";  // ')

}  // namespace shared
