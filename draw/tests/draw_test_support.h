// The draw window on real files in a temporary program folder, with the message box and the
// waits of the stop replaced so that a test sees their texts and runs a stop at once.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw_window.h"
#include "globals.h"
#include "platform/database.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/timer.h"
#include "platform/transparent_label.h"
#include "platform/wait.h"
#include "shared/system_items.h"
#include "start_sequence.h"
#include "test_support/files.h"
#include "test_support/program_folder.h"
#include "test_support/readers.h"
#include "test_support/winners_database.h"
#include "window_description.h"

namespace draw::testing {

using test_support::FixturePath;
using test_support::ReadFileBytes;
using test_support::RowsByMdbExport;
using test_support::WriteFileBytes;

// A program folder with ini.ini and zj.mdb, made before the window opens.
class DrawProgramTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    platform::SetMessageBoxForTesting([this](const std::string& text, int style) {
      messages.push_back(text);
      EXPECT_EQ(style, 0);
    });
    platform::SetWaitForTesting([this](int milliseconds) {
      waits.push_back(milliseconds);
      if (duringWait) duringWait();
    });
    InitGlobals();
  }

  void TearDown() override {
    window.reset();
    FreeGlobals();
    platform::SetWaitForTesting({});
    platform::SetMessageBoxForTesting({});
    ProgramFolderTest::TearDown();
  }

  // ini.ini with the company name, the ticket count and the winners log; zj.mdb blank, with
  // `storedWinners` as its rows.
  void MakeProgramFolder(const std::string& ticketCount,
                         const std::vector<std::string>& storedWinners = {},
                         const std::string& log = "", const std::string& company = "ACME") {
    WriteItem(shared::kCompanyNameItem, company);
    WriteItem(shared::kTicketCountItem, ticketCount);
    WriteItem(shared::kWinnersLogItem, log);
    test_support::MakeWinnersDatabase(DatabasePath(), storedWinners);
  }

  void Open() {
    window = OpenDrawWindow();
    ASSERT_NE(window, nullptr);
  }

  platform::TransparentLabel* Label(const char* name) const {
    return window->findChild<platform::TransparentLabel*>(QString::fromUtf8(name));
  }
  platform::TransparentLabel* NumberLabel(int j) const { return Label(kNumberLabels[j - 1]); }
  std::vector<std::string> NumberCaptions() const {
    std::vector<std::string> captions;
    for (int j = 1; j <= 5; ++j) captions.push_back(NumberLabel(j)->Caption());
    return captions;
  }
  platform::IntervalTimer* Timer(int k) const {
    return window->findChild<platform::IntervalTimer*>(QString::fromUtf8(kTimers[k - 1]));
  }
  std::vector<int> Intervals() const {
    std::vector<int> intervals;
    for (int k = 1; k <= 5; ++k) intervals.push_back(Timer(k)->Interval());
    return intervals;
  }
  template <class Widget>
  Widget* Control(const char* name) const {
    return window->findChild<Widget*>(QString::fromUtf8(name));
  }

  void ChooseCount(int count) { Control<QComboBox>(kCountComboBox)->setCurrentIndex(count - 1); }
  void PressKey(Qt::Key key, QWidget* target = nullptr) {
    QTest::keyClick(target != nullptr ? target : window.get(), key);
  }
  void ClickWindow(QPoint at = QPoint(200, 300)) {
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, at);
  }
  // Lets the running timer tick at least once.
  void WaitForTicks(int ticks = 2) { QTest::qWait(ticks * 100 + 60); }

  std::unique_ptr<DrawWindow> window;
  std::vector<std::string> messages;
  std::vector<int> waits;
  std::function<void()> duringWait;
};

}  // namespace draw::testing
