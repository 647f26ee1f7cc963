// GBK is Windows code page 936: the system's fixed texts, the euro sign, the user-defined area.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <thread>
#include <vector>

#include "platform/gbk.h"

namespace platform {
namespace {

// One text in both encodings; the UTF-8 side also labels a failed check.
struct FixedText {
  std::string_view gbk;
  const char* utf8;
};

TEST(Gbk, EveryFixedTextOfTheSystemDecodesToItsText) {
  const FixedText texts[] = {
      // The settings items and the winners table's texts.
      {"\xb9\xab\xcb\xbe\xc3\xfb\xb3\xc6", "公司名称"},
      {"\xd7\xdc\xb3\xe9\xbd\xb1\xc8\xcb\xca\xfd", "总抽奖人数"},
      {"\xd6\xd0\xbd\xb1\xba\xc5\xc2\xeb", "中奖号码"},
      {"\xd6\xd0\xbd\xb1\xd0\xc5\xcf\xa2", "中奖信息"},
      {"INSERT INTO \xd6\xd0\xbd\xb1\xd0\xc5\xcf\xa2(`\xd6\xd0\xbd\xb1\xba\xc5\xc2\xeb`) VALUES ('",
       "INSERT INTO 中奖信息(`中奖号码`) VALUES ('"},
      // The messages of both programs.
      {"\xca\xfd\xbe\xdd\xbf\xe2\xb3\xf6\xb4\xed", "数据库出错"},
      {"\xca\xa3\xbd\xb1\xc8\xaf\xca\xfd", "剩奖券数"},
      {"\xb8\xf6\xd0\xa1\xd3\xda \xb3\xe9\xbd\xb1\xc8\xcb\xca\xfd", "个小于 抽奖人数"},
      {"\xb1\xa3\xb4\xe6\xb3\xc9\xb9\xa6\xa3\xa1", "保存成功！"},
      {"\xb3\xc9\xb9\xa6\xc7\xe5\xb3\xfd", "成功清除"},
      {"\xca\xfd\xbe\xdd\xbf\xe2\xbf\xc9\xc4\xdc\xb1\xbb\xd5\xbc\xd3\xd0 \xa3\xac\xc7\xe5\xb3\xfd"
       "\xca\xa7\xb0\xdc",
       "数据库可能被占有 ，清除失败"},
      {"\xb3\xe9\xbd\xb1\xc9\xe8\xb6\xa8", "抽奖设定"},
      {"\xc9\xe8\xb6\xa8\xcd\xea\xb9\xd8\xb1\xd5\xa3\xac\xce\xde\xd3\xb0\xcf\xec",
       "设定完关闭，无影响"},
      {"\xb9\xd8\xd3\xda", "关于"},
      {"\xb9\xd9\xb7\xbd\xcd\xf8\xd5\xbe", "官方网站"},
      {"\x80", "€"},
  };
  for (const FixedText& text : texts) {
    EXPECT_EQ(GbkToQString(text.gbk), QString::fromUtf8(text.utf8)) << text.utf8;
    EXPECT_EQ(QStringToGbk(QString::fromUtf8(text.utf8)), text.gbk) << text.utf8;
    const std::u16string utf16 = GbkToUtf16(text.gbk);
    EXPECT_EQ(QString::fromStdU16String(utf16), QString::fromUtf8(text.utf8)) << text.utf8;
    EXPECT_EQ(Utf16ToGbk(utf16), text.gbk) << text.utf8;
  }
  EXPECT_EQ(std::string_view("\xca\xfd\xbe\xdd\xbf\xe2\xbf\xc9\xc4\xdc\xb1\xbb\xd5\xbc\xd3\xd0 "
                             "\xa3\xac\xc7\xe5\xb3\xfd\xca\xa7\xb0\xdc")
                .size(),
            27u);
}

TEST(Gbk, EveryDoubleByteCodeRoundTripsAsCodePage936Does) {
  int mapped = 0;
  for (int lead = 0x81; lead <= 0xfe; ++lead) {
    for (int trail = 0x40; trail <= 0xfe; ++trail) {
      // 0x7f is no valid second byte, which leaves 190 of the 191 values from 0x40 to 0xfe.
      if (trail == 0x7f) continue;
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const QString text = GbkToQString(bytes);
      ASSERT_EQ(text.size(), 1) << std::hex << lead << trail;
      // Getting the same bytes back for every pair also proves that no two codes share a
      // character.
      ASSERT_EQ(QStringToGbk(text), bytes) << std::hex << lead << trail;
      ++mapped;
    }
  }
  EXPECT_EQ(mapped, 126 * 190);
  // The user-defined areas map to the private use area as on Windows.
  EXPECT_EQ(GbkToQString("\xaa\xa1"), QString(QChar(0xe000)));
  // The first area has 6 lead bytes, 0xaa to 0xaf, with 94 codes each: 564 is 0x234, so the second
  // area starts at U+E234. Its 7 lead bytes, 0xf8 to 0xfe, add 658, or 0x292, and the third starts
  // at U+E4C6.
  EXPECT_EQ(GbkToQString("\xf8\xa1"), QString(QChar(0xe234)));
  EXPECT_EQ(GbkToQString("\xa1\x40"), QString(QChar(0xe4c6)));
}

TEST(Gbk, DamagedAndForeignTextsGiveReplacementsNeverACrash) {
  EXPECT_EQ(GbkToQString("a\x81"), QString::fromUtf8("a\xef\xbf\xbd"));  // truncated character
  // 0x27 cannot be a second byte, so only the lead byte is replaced and the apostrophe survives as
  // a character of its own.
  EXPECT_EQ(GbkToQString("\x81\x27"), QString::fromUtf8("\xef\xbf\xbd'"));
  // The length is passed explicitly because a plain C string would end at the zero byte.
  EXPECT_EQ(GbkToQString(std::string("a\0b", 3)), QString::fromUtf16(u"a\0b", 3));
  // The emoji takes two UTF-16 units but must give a single "?", and the x after it must be kept.
  EXPECT_EQ(QStringToGbk(QString::fromUtf8("\xf0\x9f\x98\x80x")), "?x");  // no such character
  EXPECT_EQ(Utf16ToGbk(u"\xd800x"), "?x");                                // a lone surrogate
  EXPECT_EQ(GbkToQString(""), QString());
  EXPECT_EQ(QStringToGbk(QString()), "");
}

TEST(Gbk, AsciiBytesAreTheirOwnCharactersInBothDirections) {
  for (int byte = 0; byte < 0x80; ++byte) {
    const std::string gbk(1, static_cast<char>(byte));
    const std::u16string utf16(1, static_cast<char16_t>(byte));
    EXPECT_EQ(GbkToQString(gbk), QString(QChar(byte))) << byte;
    EXPECT_EQ(GbkToUtf16(gbk), utf16) << byte;
    EXPECT_EQ(Utf16ToGbk(utf16), gbk) << byte;
    EXPECT_EQ(QStringToGbk(QString(QChar(byte))), gbk) << byte;
  }
  // A text with one character past ASCII is converted whole, its ASCII part included.
  EXPECT_EQ(GbkToUtf16("12\x80"
                       "3"),
            u"12\u20ac3");
  EXPECT_EQ(Utf16ToGbk(u"12\u20ac3"),
            "12\x80"
            "3");
}

TEST(Gbk, AppendingKeepsWhatTheBufferHeld) {
  std::string buffer = "[";
  AppendUtf16AsGbk(u"12", buffer);
  AppendUtf16AsGbk(u"", buffer);
  AppendUtf16AsGbk(u"\u7b2c1\u540d", buffer);
  AppendUtf16AsGbk(u"\U0001F600]", buffer);
  EXPECT_EQ(buffer,
            "[12\xb5\xda"
            "1\xc3\xfb?]");
}

// A converter kept from text to text must not carry an unfinished character into the next one.
TEST(Gbk, NothingOfOneTextCarriesIntoTheNext) {
  EXPECT_EQ(GbkToQString("\x81"), QString(QChar::ReplacementCharacter));
  EXPECT_EQ(GbkToQString("\x40"), QStringLiteral("@"));  // not the character 0x8140
  EXPECT_EQ(GbkToUtf16("a\xb0"), u"a\ufffd");
  EXPECT_EQ(GbkToUtf16("\xa1\xa1"), u"\u3000");
  EXPECT_EQ(GbkToUtf16("\xa1"
                       "'"),
            u"\ufffd'");
  // A lone high surrogate at the end of a text is dropped, and the next text starts clean.
  EXPECT_EQ(Utf16ToGbk(u"x\xd800"), "x");
  EXPECT_EQ(Utf16ToGbk(u"a"), "a");
  EXPECT_EQ(Utf16ToGbk(u"\x4e2d\xd800"), "\xd6\xd0");
  EXPECT_EQ(Utf16ToGbk(u"\x4e2d"), "\xd6\xd0");
  EXPECT_EQ(QStringToGbk(QString(QChar(0xd800))), "");
  EXPECT_EQ(QStringToGbk(QString(QChar(0xdc00))), "?");
}

// Each thread converts with converters of its own.
TEST(Gbk, ThreadsConvertAtTheSameTime) {
  const std::string gbk =
      "\xb5\xda"
      "1\xc3\xfb \x80";
  const std::u16string utf16 = u"\u7b2c1\u540d \u20ac";
  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (int& failed : failures) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (GbkToUtf16(gbk) != utf16 || Utf16ToGbk(utf16) != gbk ||
            GbkToUtf16(gbk.substr(0, 1)) != u"\ufffd") {
          ++failed;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace platform
