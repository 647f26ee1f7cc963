// The draw window on real files in a temporary program folder, with the message box and the
// waits of the stop replaced so that a test sees their texts and runs a stop at once.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "draw/system_items.h"
#include "draw_window.h"
#include "globals.h"
#include "platform/database.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/timer.h"
#include "platform/transparent_label.h"
#include "platform/wait.h"
#include "start_sequence.h"
#include "window_description.h"

namespace draw::testing {

inline const std::string kFixtures = LUCKYDRAW_TEST_FIXTURES;
inline const std::string kBlankWinners = kFixtures + "/jet4/winners-blank-by-jackcess.mdb";

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The rows of the winners table as mdb-export reads them, in file order.
inline std::vector<std::string> StoredWinners(const std::string& database) {
  QProcess exporter;
  exporter.start("mdb-export", {QString::fromStdString(database), QStringLiteral("中奖信息")});
  EXPECT_TRUE(exporter.waitForFinished(30000));
  EXPECT_EQ(exporter.exitCode(), 0) << exporter.readAllStandardError().toStdString();
  std::vector<std::string> rows;
  const QStringList lines = QString::fromUtf8(exporter.readAllStandardOutput()).split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {  // line 0 is the column name
    QString line = lines[i];
    if (line.isEmpty()) continue;
    if (line.startsWith('"') && line.endsWith('"')) line = line.mid(1, line.size() - 2);
    rows.push_back(line.toStdString());
  }
  return rows;
}

// A program folder with ini.ini and zj.mdb, made before the window opens.
class DrawProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() /
              ("draw-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    platform::SetProgramFolderForTesting(folder_.string());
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
    platform::SetProgramFolderForTesting("");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string File(std::string_view name) const { return (folder_ / name).string(); }
  std::string Settings() const { return File(kSettingsFileName); }
  std::string Database() const { return File(kDatabaseFileName); }

  void WriteItem(std::string_view item, std::string_view value) {
    ASSERT_TRUE(platform::WriteSettingsItem(Settings(), item, item, value));
  }
  std::string ReadItem(std::string_view item) const {
    return platform::ReadSettingsItem(Settings(), item, item);
  }

  // ini.ini with the company name, the ticket count and the winners log; zj.mdb blank, with
  // `storedWinners` as its rows.
  void MakeProgramFolder(const std::string& ticketCount,
                         const std::vector<std::string>& storedWinners = {},
                         const std::string& log = "", const std::string& company = "ACME") {
    WriteItem(kCompanyNameItem, company);
    WriteItem(kTicketCountItem, ticketCount);
    WriteItem(kWinnersLogItem, log);
    std::filesystem::copy_file(kBlankWinners, Database(),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(Database(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    if (storedWinners.empty()) return;
    platform::DatabaseConnection connection;
    platform::Recordset records;
    ASSERT_TRUE(platform::OpenConnection(connection, Database(), ""));
    platform::AttachRecordset(records, connection);
    for (const std::string& winner : storedWinners) {
      std::string insert(kInsertWinnerPrefix);
      insert += winner;
      insert += kInsertWinnerSuffix;
      ASSERT_TRUE(platform::OpenRecordset(records, insert, 1));
    }
    platform::CloseRecordset(records);
    platform::CloseConnection(connection);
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

  std::filesystem::path folder_;
  std::unique_ptr<DrawWindow> window;
  std::vector<std::string> messages;
  std::vector<int> waits;
  std::function<void()> duringWait;
};

}  // namespace draw::testing
