// The save: both items written as the boxes hold them, the name first, then the confirmation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "drawsetup/setup_window.h"
#include "message_box_watcher.h"
#include "platform/settings.h"
#include "read_only_folder.h"
#include "shared/system_items.h"
#include "test_support/files.h"
#include "test_support/gbk.h"
#include "test_support/program_folder.h"

namespace drawsetup {
namespace {

using test_support::Gbk;
using test_support::ReadFileBytes;
using testing_support::MessageBoxWatcher;

// The lines of a settings file, line ends taken off.
std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  // A last line without a newline still counts, while a final newline adds no empty line: "a\r\nb"
  // and "a\r\nb\r\n" both give "a" and "b".
  if (!line.empty()) lines.push_back(line);
  return lines;
}

class SettingsSaveTest : public test_support::ProgramFolderTest {
 protected:
  void Click(SetupWindow& window) { QTest::mouseClick(&window.SaveButton(), Qt::LeftButton); }
};

TEST_F(SettingsSaveTest, WritesBothBoxesAsTheyHoldThem) {
  struct Case {
    const char* what;
    std::string companyName;  // GBK
    std::string ticketCount;
    QStringList messages;
  };
  const QStringList saved{QString::fromUtf8("保存成功！")};
  const Case cases[] = {
      {"both boxes", Gbk("某某科技有限公司"), "300", saved},
      {"empty name box: written as the empty text, no message", "", "5", {}},
      {"empty count box", Gbk("ACME"), "", saved},
      {"a count that is no positive number", Gbk("ACME"), "-3", saved},
      {"a count of another form that the load put in", Gbk("ACME"), "12abc", saved},
      {"blanks at the ends of the name", Gbk(" 某 公司  "), "0", saved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(SettingsPath().c_str());
    SetupWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SetBoxText(window.CompanyNameBox(), c.companyName);
    SetBoxText(window.TicketCountBox(), c.ticketCount);

    MessageBoxWatcher messages;
    Click(window);
    EXPECT_EQ(messages.Texts(), c.messages);
    EXPECT_EQ(ReadItem(shared::kCompanyNameItem), c.companyName);
    EXPECT_EQ(ReadItem(shared::kTicketCountItem), c.ticketCount);
    EXPECT_EQ(BoxText(window.CompanyNameBox()), c.companyName) << "the boxes keep their text";
    EXPECT_EQ(BoxText(window.TicketCountBox()), c.ticketCount);
    EXPECT_TRUE(window.isVisible());

    // In the new file the name's section comes first: it was written first. Both keys are
    // there, even with an empty value.
    const std::string file = ReadFileBytes(SettingsPath());
    const std::size_t nameSection = file.find("[" + std::string(shared::kCompanyNameItem) + "]");
    const std::size_t countSection = file.find("[" + std::string(shared::kTicketCountItem) + "]");
    ASSERT_NE(nameSection, std::string::npos);
    ASSERT_NE(countSection, std::string::npos);
    EXPECT_LT(nameSection, countSection);
    if (c.companyName.empty()) {
      const std::vector<std::string> lines = LinesOf(file);
      EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(shared::kCompanyNameItem) + "="),
                lines.end())
          << "the empty name is stored as a value, not left out";
    }
  }
}

TEST_F(SettingsSaveTest, TwoClicksInARowSaveTwice) {
  SetupWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  SetBoxText(window.CompanyNameBox(), Gbk("第一"));
  SetBoxText(window.TicketCountBox(), "100");
  MessageBoxWatcher messages;
  Click(window);
  const std::string afterFirst = ReadFileBytes(SettingsPath());
  Click(window);
  EXPECT_EQ(messages.Texts(), QStringList(2, QString::fromUtf8("保存成功！")));
  EXPECT_EQ(ReadFileBytes(SettingsPath()), afterFirst) << "same values, same file";

  SetBoxText(window.TicketCountBox(), "200");
  Click(window);
  EXPECT_EQ(messages.Texts().size(), 3);
  EXPECT_EQ(ReadItem(shared::kCompanyNameItem), Gbk("第一"));
  EXPECT_EQ(ReadItem(shared::kTicketCountItem), "200");
}

TEST_F(SettingsSaveTest, OtherItemsStayAsTheyWere) {
  const std::string path = SettingsPath();
  ASSERT_TRUE(platform::WriteSettingsItem(path, shared::kWinnersLogItem, shared::kWinnersLogItem,
                                          "[12][7][30]"));
  SetupWindow window;
  SetBoxText(window.CompanyNameBox(), Gbk("ACME"));
  SetBoxText(window.TicketCountBox(), "30");
  MessageBoxWatcher messages;
  Click(window);
  EXPECT_EQ(ReadItem(shared::kWinnersLogItem), "[12][7][30]");
}

// A save that could not write must not pass for one, although the file still holds a name.
TEST_F(SettingsSaveTest, AFailedWriteIsReportedAndLeavesTheFileAsItWas) {
  const std::string path = SettingsPath();
  ASSERT_TRUE(platform::WriteSettingsItem(path, shared::kCompanyNameItem, shared::kCompanyNameItem,
                                          Gbk("旧公司")));
  ASSERT_TRUE(
      platform::WriteSettingsItem(path, shared::kTicketCountItem, shared::kTicketCountItem, "50"));
  const std::string before = ReadFileBytes(path);
  SetupWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  SetBoxText(window.CompanyNameBox(), Gbk("新公司"));
  SetBoxText(window.TicketCountBox(), "80");

  testing_support::ReadOnlyFolder readOnly(FolderPath());
  if (!readOnly.Holds()) GTEST_SKIP() << "cannot make a read-only folder here: " << readOnly.Why();
  MessageBoxWatcher messages;
  Click(window);
  EXPECT_EQ(messages.Texts(), QStringList{QString::fromUtf8("保存失败")});
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(BoxText(window.CompanyNameBox()), Gbk("新公司"));
}

// Bytes that are no valid GBK show as replacement characters. A box the operator left alone
// writes back the very bytes it was loaded from; an edited one writes its new text as GBK.
TEST_F(SettingsSaveTest, AnUneditedBoxWritesBackTheBytesItWasLoadedFrom) {
  // 0x81 0x20: a lead byte whose second byte is none, shown as a replacement character; 0xFF,
  // which the code page maps to a private-use character and back; a lone lead byte at the end.
  const std::string loadedName =
      "A\x81\x20"
      "B\xFF" +
      Gbk("公司") + "\x81";
  const std::string loadedCount =
      "1\x81\x20"
      "2";
  struct Case {
    const char* what;
    void (*edit)(QPlainTextEdit& nameBox);
    std::string name;  // the item's bytes after the save
  };
  const Case cases[] = {
      {"left alone", [](QPlainTextEdit&) {}, loadedName},
      {"replaced by typing",
       [](QPlainTextEdit& box) {
         box.selectAll();
         // Chinese text arrives from the input method, as a committed string.
         QInputMethodEvent typed;
         typed.setCommitString(QString::fromUtf8("新公司"));
         QApplication::sendEvent(&box, &typed);
       },
       Gbk("新公司")},
      {"one letter typed at the end: the text as shown, each replacement character a '?'",
       [](QPlainTextEdit& box) {
         box.moveCursor(QTextCursor::End);
         QTest::keyClicks(&box, QStringLiteral("X"));
       },
       "A? B\xFF" + Gbk("公司") + "?X"},
      {"edited and edited back",
       [](QPlainTextEdit& box) {
         box.moveCursor(QTextCursor::End);
         QTest::keyClicks(&box, QStringLiteral("X"));
         QTest::keyClick(&box, Qt::Key_Backspace);
       },
       loadedName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(SettingsPath().c_str());
    WriteItem(shared::kCompanyNameItem, loadedName);
    WriteItem(shared::kTicketCountItem, loadedCount);
    const std::string before = ReadFileBytes(SettingsPath());
    SetupWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.CompanyNameBox().toPlainText().contains(QChar::ReplacementCharacter));
    c.edit(window.CompanyNameBox());

    MessageBoxWatcher messages;
    Click(window);
    EXPECT_EQ(messages.Texts(), QStringList{QString::fromUtf8("保存成功！")});
    EXPECT_EQ(ReadItem(shared::kCompanyNameItem), c.name);
    EXPECT_EQ(ReadItem(shared::kTicketCountItem), loadedCount) << "the count box was left alone";
    if (c.name == loadedName) {
      EXPECT_EQ(ReadFileBytes(SettingsPath()), before);
    }
  }
}

}  // namespace
}  // namespace drawsetup
