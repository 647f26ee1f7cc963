// The draw program's own fixed texts, as GBK bytes with the text in UTF-8 beside each.
#pragma once

#include <string_view>

namespace draw {

inline constexpr std::string_view kDatabaseErrorMessage =
    "\xca\xfd\xbe\xdd\xbf\xe2\xb3\xf6\xb4\xed";  // 数据库出错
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
