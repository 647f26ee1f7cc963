// The settings tool's own texts. Texts are GBK bytes; each is shown in UTF-8 beside it, and a
// test checks the two agree.
#pragma once

#include <string_view>

namespace drawsetup {

// The window and its menu.
inline constexpr std::string_view kWindowTitle = "\xb3\xe9\xbd\xb1\xc9\xe8\xb6\xa8";  // 抽奖设定
inline constexpr std::string_view kAboutMenu = "\xb9\xd8\xd3\xda";                    // 关于
inline constexpr std::string_view kWebsiteMenuItem =
    "\xb9\xd9\xb7\xbd\xcd\xf8\xd5\xbe";  // 官方网站

// Captions of the controls. The colons are ASCII; the note's comma is full-width.
inline constexpr std::string_view kCompanyNameCaption =
    "\xb9\xab\xcb\xbe\xc3\xfb\xb3\xc6:";  // 公司名称:
inline constexpr std::string_view kTicketCountCaption =
    "\xd7\xdc\xb3\xe9\xbd\xb1\xc8\xcb\xca\xfd:";                      // 总抽奖人数:
inline constexpr std::string_view kSaveCaption = "\xb1\xa3\xb4\xe6";  // 保存
inline constexpr std::string_view kClearWinnersCaption =
    "\xc7\xe5\xbf\xd5\xd6\xd0\xbd\xb1\xd0\xc5\xcf\xa2";  // 清空中奖信息
inline constexpr std::string_view kCloseNote =
    "\xc9\xe8\xb6\xa8\xcd\xea\xb9\xd8\xb1\xd5\xa3\xac\xce\xde\xd3\xb0\xcf\xec";  // 设定完关闭，无影响

// Messages.
inline constexpr std::string_view kSavedMessage =
    "\xb1\xa3\xb4\xe6\xb3\xc9\xb9\xa6\xa3\xa1";  // 保存成功！
inline constexpr std::string_view kSaveFailedMessage =
    "\xb1\xa3\xb4\xe6\xca\xa7\xb0\xdc";  // 保存失败
inline constexpr std::string_view kClearedMessage = "\xb3\xc9\xb9\xa6\xc7\xe5\xb3\xfd";  // 成功清除
// One ASCII space stands before the full-width comma: 27 bytes.
inline constexpr std::string_view kClearFailedMessage =
    "\xca\xfd\xbe\xdd\xbf\xe2\xbf\xc9\xc4\xdc\xb1\xbb\xd5\xbc\xd3\xd0 "
    "\xa3\xac\xc7\xe5\xb3\xfd\xca\xa7\xb0\xdc";  // 数据库可能被占有 ，清除失败
// The reset replaced the database but could not clear the winners log.
inline constexpr std::string_view kLogNotClearedMessage =
    "\xd6\xd0\xbd\xb1\xd0\xc5\xcf\xa2\xd2\xd1\xc7\xe5\xb3\xfd\xa3\xac\xb5\xab"
    "\xd6\xd0\xbd\xb1\xba\xc5\xc2\xeb\xbc\xc7\xc2\xbc\xce\xb4\xc4\xdc\xc7\xe5"
    "\xb3\xfd";  // 中奖信息已清除，但中奖号码记录未能清除
// The reset's failures other than a database in use, by their cause.
inline constexpr std::string_view kDatabaseReadOnlyMessage =
    "\xca\xfd\xbe\xdd\xbf\xe2\xce\xc4\xbc\xfe\xb2\xbb\xbf\xc9\xd0\xb4\xa3\xac"
    "\xc7\xe5\xb3\xfd\xca\xa7\xb0\xdc";  // 数据库文件不可写，清除失败
inline constexpr std::string_view kDiskFullMessage =
    "\xb4\xc5\xc5\xcc\xbf\xd5\xbc\xe4\xb2\xbb\xd7\xe3\xa3\xac\xc7\xe5\xb3\xfd"
    "\xca\xa7\xb0\xdc";  // 磁盘空间不足，清除失败
inline constexpr std::string_view kDatabaseNotAFileMessage =
    "\xca\xfd\xbe\xdd\xbf\xe2\xb2\xbb\xca\xc7\xc6\xd5\xcd\xa8\xce\xc4\xbc\xfe"
    "\xa3\xac\xc7\xe5\xb3\xfd\xca\xa7\xb0\xdc";  // 数据库不是普通文件，清除失败
inline constexpr std::string_view kDatabaseWriteErrorMessage =
    "\xca\xfd\xbe\xdd\xbf\xe2\xd0\xb4\xc8\xeb\xb3\xf6\xb4\xed\xa3\xac\xc7\xe5"
    "\xb3\xfd\xca\xa7\xb0\xdc";  // 数据库写入出错，清除失败

// The maker's web address, without a scheme; the platform layer adds it.
inline constexpr std::string_view kMakerWebAddress = "www.example.com";

}  // namespace drawsetup
