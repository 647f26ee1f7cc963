// The settings tool's reset followed by the draw program's start-up, both programs' own code on
// one program folder: after the reset the draw program starts with every ticket in its pool and
// an empty log box, while the company name and the ticket count stay as they were.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "draw_window.h"
#include "drawsetup/setup_texts.h"
#include "drawsetup/setup_window.h"
#include "globals.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/transparent_label.h"
#include "shared/system_items.h"
#include "start_sequence.h"
#include "test_support/gbk.h"
#include "test_support/program_folder.h"
#include "test_support/winners_database.h"
#include "window_description.h"

namespace {

constexpr int kTickets = 30;
const std::vector<std::string> kStoredWinners{"12", "7", "30"};
constexpr std::string_view kLog = "[12][7][30]";

class ResetThenDraw : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    platform::SetMessageBoxForTesting(
        [this](const std::string& text, int /*style*/) { messages_.push_back(text); });
    company_ = test_support::Gbk("某某公司");
    WriteItem(shared::kCompanyNameItem, company_);
    WriteItem(shared::kTicketCountItem, std::to_string(kTickets));
    WriteItem(shared::kWinnersLogItem, kLog);
    test_support::MakeWinnersDatabase(DatabasePath(), kStoredWinners);
  }

  void TearDown() override {
    platform::SetMessageBoxForTesting({});
    ProgramFolderTest::TearDown();
  }

  // What the draw program shows and holds right after its start-up; the program then ends.
  struct DrawStart {
    std::vector<std::string> pool;
    std::string log;
    std::string companyCaption;
    std::string ticketCountText;
  };
  DrawStart StartDrawProgram() {
    DrawStart start;
    draw::InitGlobals();
    {
      const std::unique_ptr<draw::DrawWindow> window = draw::OpenDrawWindow();
      EXPECT_NE(window, nullptr) << "the start-up ended the program";
      if (window == nullptr) return start;
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
      for (std::int32_t p = 1; p <= draw::ticketPool.Size(); ++p) {
        start.pool.push_back(draw::ticketPool.MemberAt(p));
      }
      start.log = window->LogContent();
      const auto* company =
          window->findChild<platform::TransparentLabel*>(QString::fromUtf8(draw::kCompanyLabel));
      EXPECT_NE(company, nullptr);
      if (company != nullptr) start.companyCaption = company->Caption();
      start.ticketCountText = draw::totalParticipantsText;
    }
    draw::FreeGlobals();
    return start;
  }

  // The settings tool's window, its reset button clicked as the operator clicks it.
  void ClickResetInSettingsTool() {
    drawsetup::SetupWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(drawsetup::BoxText(window.CompanyNameBox()), company_);
    EXPECT_EQ(drawsetup::BoxText(window.TicketCountBox()), std::to_string(kTickets));
    QTest::mouseClick(&window.ClearWinnersButton(), Qt::LeftButton);
  }

  std::string company_;
  std::vector<std::string> messages_;
};

std::vector<std::string> TicketsFromOneTo(int n, const std::vector<std::string>& except = {}) {
  std::vector<std::string> tickets;
  for (int t = 1; t <= n; ++t) {
    const std::string ticket = std::to_string(t);
    if (std::find(except.begin(), except.end(), ticket) == except.end()) tickets.push_back(ticket);
  }
  return tickets;
}

TEST_F(ResetThenDraw, TheDrawProgramStartsWithTheFullPoolAndAnEmptyLog) {
  // Before the reset the draw program leaves the stored winners out and shows the log.
  const DrawStart before = StartDrawProgram();
  EXPECT_EQ(before.pool, TicketsFromOneTo(kTickets, kStoredWinners));
  EXPECT_EQ(before.log, kLog);
  ASSERT_TRUE(messages_.empty()) << platform::GbkToQString(messages_.front()).toStdString();

  ClickResetInSettingsTool();
  ASSERT_EQ(messages_, std::vector<std::string>{std::string(drawsetup::kClearedMessage)});
  messages_.clear();

  const DrawStart after = StartDrawProgram();
  EXPECT_TRUE(messages_.empty()) << "the draw program opens the new database";
  EXPECT_EQ(after.pool, TicketsFromOneTo(kTickets));
  EXPECT_EQ(after.log, "");
  EXPECT_EQ(after.companyCaption, company_);
  EXPECT_EQ(after.ticketCountText, std::to_string(kTickets));
  EXPECT_EQ(ReadItem(shared::kCompanyNameItem), company_);
  EXPECT_EQ(ReadItem(shared::kTicketCountItem), std::to_string(kTickets));
  EXPECT_EQ(ReadItem(shared::kWinnersLogItem), "");
}

}  // namespace
