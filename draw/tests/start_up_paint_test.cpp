// The window is on the screen, painted, before the start-up reads the stored winners: with many
// of them the reading takes a while, and the operator must not look at an empty window meanwhile.
#include <QPaintEvent>
#include <string>
#include <vector>

#include "draw_test_support.h"
#include "start_up.h"

namespace draw::testing {
namespace {

// The draw window, noting what the start-up had done when each paint came.
class WatchedWindow : public DrawWindow {
 public:
  struct Paint {
    std::int32_t poolSize;
    std::string companyName;
    std::string log;
    bool databaseOpen;
  };
  std::vector<Paint> paints;

 protected:
  void paintEvent(QPaintEvent* event) override {
    DrawWindow::paintEvent(event);
    paints.push_back({ticketPool.Size(), companyLabel()->Caption(), LogContent(),
                      const_cast<WatchedWindow*>(this)->Connection().IsOpen()});
  }

 private:
  const platform::TransparentLabel* companyLabel() const {
    return findChild<platform::TransparentLabel*>(QString::fromUtf8(kCompanyLabel));
  }
};

using StartUpPaint = DrawProgramTest;

TEST_F(StartUpPaint, TheWindowIsPaintedWithItsSettingsBeforeTheStoredWinnersAreRead) {
  MakeProgramFolder("10", {"3", "7", "3"}, "[3][7]", "ACME");
  WatchedWindow watched;
  watched.show();
  OnMainWindowCreated(watched);

  ASSERT_FALSE(watched.paints.empty()) << "no paint before the start-up returned";
  const WatchedWindow::Paint& first = watched.paints.front();
  EXPECT_EQ(first.companyName, "ACME");
  EXPECT_EQ(first.log, "[3][7]");
  EXPECT_EQ(first.poolSize, 10) << "the stored winners were already out of the pool";
  EXPECT_FALSE(first.databaseOpen);
  EXPECT_EQ(ticketPool.Size(), 8);
  EXPECT_TRUE(messages.empty());
}

TEST_F(StartUpPaint, AWindowThatIsNotShownIsNotWaitedFor) {
  MakeProgramFolder("10", {"3"});
  WatchedWindow hidden;
  OnMainWindowCreated(hidden);
  EXPECT_TRUE(hidden.paints.empty());
  EXPECT_EQ(ticketPool.Size(), 9);
}

}  // namespace
}  // namespace draw::testing
