// The draw program's own fixed texts, as GBK bytes with the text in UTF-8 beside each.
#pragma once

#include <string_view>

namespace draw {

inline constexpr std::string_view kDatabaseErrorMessage =
    "\xca\xfd\xbe\xdd\xbf\xe2\xb3\xf6\xb4\xed";  // 数据库出错
// A second draw program started on a folder where one runs.
inline constexpr std::string_view kAlreadyRunningMessage =
    "\xb3\xe9\xbd\xb1\xb3\xcc\xd0\xf2\xd2\xd1\xd4\xda\xd4\xcb\xd0\xd0";  // 抽奖程序已在运行
// The winners log could not be written to the settings file after a stop.
inline constexpr std::string_view kLogNotSavedMessage =
    "\xd6\xd0\xbd\xb1\xba\xc5\xc2\xeb\xb1\xa3\xb4\xe6\xca\xa7\xb0\xdc";  // 中奖号码保存失败
// The pool-size message: head + pool size + tail.
inline constexpr std::string_view kTooFewTicketsHead =
    "\xca\xa3\xbd\xb1\xc8\xaf\xca\xfd";  // 剩奖券数
inline constexpr std::string_view kTooFewTicketsTail =
    "\xb8\xf6\xd0\xa1\xd3\xda \xb3\xe9\xbd\xb1\xc8\xcb\xca\xfd";  // 个小于 抽奖人数
// Captions of the window's headings.
inline constexpr std::string_view kRollingAreaHeading = "\xb9\xf6\xb6\xaf\xc7\xf8";  // 滚动区
inline constexpr std::string_view kCountHeading =
    "\xcf\xd6\xb3\xe9\xbd\xb1\xc8\xcb\xca\xfd";  // 现抽奖人数
inline constexpr std::string_view kWinnersHeading = "\xd6\xd0\xbd\xb1\xba\xc5\xc2\xeb";  // 中奖号码

}  // namespace draw
