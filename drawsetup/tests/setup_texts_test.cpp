// The tool's GBK constants say what the UTF-8 beside them says.
#include <gtest/gtest.h>

#include <string_view>

#include "drawsetup/setup_texts.h"
#include "platform/gbk.h"

namespace drawsetup {
namespace {

// Each constant is converted both ways, so a wrong byte shows up either as a wrong text or as
// bytes that differ from the constant.
TEST(SetupTextsTest, GbkConstantsDecodeToTheirTexts) {
  struct Case {
    std::string_view gbk;
    const char* utf8;
  };
  const Case cases[] = {
      {kWindowTitle, "抽奖设定"},
      {kAboutMenu, "关于"},
      {kWebsiteMenuItem, "官方网站"},
      {kCompanyNameCaption, "公司名称:"},
      {kTicketCountCaption, "总抽奖人数:"},
      {kSaveCaption, "保存"},
      {kClearWinnersCaption, "清空中奖信息"},
      {kCloseNote, "设定完关闭，无影响"},
      {kSavedMessage, "保存成功！"},
      {kSaveFailedMessage, "保存失败"},
      {kClearedMessage, "成功清除"},
      {kClearFailedMessage, "数据库可能被占有 ，清除失败"},
      {kLogNotClearedMessage, "中奖信息已清除，但中奖号码记录未能清除"},
      {kDatabaseReadOnlyMessage, "数据库文件不可写，清除失败"},
      {kDiskFullMessage, "磁盘空间不足，清除失败"},
      {kDatabaseNotAFileMessage, "数据库不是普通文件，清除失败"},
      {kDatabaseWriteErrorMessage, "数据库写入出错，清除失败"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::GbkToQString(c.gbk), QString::fromUtf8(c.utf8)) << c.utf8;
    EXPECT_EQ(platform::QStringToGbk(QString::fromUtf8(c.utf8)), std::string(c.gbk)) << c.utf8;
  }
}

TEST(SetupTextsTest, TheClearFailureMessageHasItsAsciiSpace) {
  // Eight Chinese characters take 16 bytes, the space 1, the full-width comma 2 and the last four
  // characters 8, which makes 27.
  EXPECT_EQ(kClearFailedMessage.size(), 27u);
  // Offset 16 is the first byte after the eight two-byte characters: the space, then the two bytes
  // of the comma.
  EXPECT_EQ(kClearFailedMessage.substr(16, 3), " \xa3\xac");
}

}  // namespace
}  // namespace drawsetup
