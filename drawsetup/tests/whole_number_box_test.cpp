// The ticket-count box in integer mode: typed and pasted text that is no whole number is refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "drawsetup/setup_window.h"
#include "test_support/program_folder.h"

namespace drawsetup {
namespace {

// Gives each test an active window with the focus in the ticket-count box, so that keys can be
// sent at once.
class TicketCountBoxTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    window_.emplace();
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*window_));
    Box().setFocus();
  }
  void TearDown() override {
    // The window goes before the base class tears down, the reverse of SetUp. That order is why it
    // sits in an optional and is not a plain member.
    window_.reset();
    ProgramFolderTest::TearDown();
  }
  QPlainTextEdit& Box() { return window_->TicketCountBox(); }
  void Paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    // A failed ASSERT here leaves only Paste, not the test that called it.
    ASSERT_EQ(QApplication::clipboard()->text(), text);
    QTest::keyClick(&Box(), Qt::Key_V, Qt::ControlModifier);
  }

  std::optional<SetupWindow> window_;
};

// Each key is judged alone, and a refused one does not stop those after it: in "12a3" the a is
// dropped and the 3 still lands. In "x-1" the x is dropped, so the minus comes first and is taken.
TEST_F(TicketCountBoxTest, TypedLettersAndOtherSignsAreRefused) {
  struct Case {
    const char* typed;
    const char* holds;
  };
  const Case cases[] = {
      {"12a3", "123"}, {"abc", ""}, {"-25", "-25"}, {"5-", "5"},
      {"1.5", "15"},   {"+8", "8"}, {"3 0", "30"},  {"x-1", "-1"},
  };
  for (const Case& c : cases) {
    Box().clear();
    QTest::keyClicks(&Box(), QString::fromUtf8(c.typed));
    EXPECT_EQ(Box().toPlainText(), QString::fromUtf8(c.holds)) << c.typed;
  }
  Box().setPlainText(QStringLiteral("12"));
  Box().moveCursor(QTextCursor::End);
  QTest::keyClick(&Box(), Qt::Key_Return);
  QTest::keyClick(&Box(), Qt::Key_Enter);
  EXPECT_EQ(Box().toPlainText(), QStringLiteral("12")) << "no new line in a whole number";
  QTest::keyClick(&Box(), Qt::Key_Backspace);
  EXPECT_EQ(Box().toPlainText(), QStringLiteral("1"));
}

// The text that the paste would produce decides, not the pasted piece: "-1" after "45" would give
// "45-1" and is refused whole.
TEST_F(TicketCountBoxTest, PastedTextIsTakenOnlyWhenTheResultIsAWholeNumber) {
  Paste(QStringLiteral("4x"));
  EXPECT_EQ(Box().toPlainText(), QString());
  Paste(QStringLiteral("45"));
  EXPECT_EQ(Box().toPlainText(), QStringLiteral("45"));
  Paste(QStringLiteral("6\n7"));
  EXPECT_EQ(Box().toPlainText(), QStringLiteral("45"));
  Paste(QStringLiteral("-1"));
  EXPECT_EQ(Box().toPlainText(), QStringLiteral("45")) << "a minus only at the start";
  Box().selectAll();
  Paste(QStringLiteral("-100"));
  EXPECT_EQ(Box().toPlainText(), QStringLiteral("-100")) << "the paste replaces the selection";
}

TEST_F(TicketCountBoxTest, ATextOfAnotherFormFromTheLoadCanOnlyBeDeleted) {
  Box().setPlainText(QStringLiteral("12abc"));
  Box().moveCursor(QTextCursor::End);
  QTest::keyClicks(&Box(), QStringLiteral("9"));
  EXPECT_EQ(Box().toPlainText(), QStringLiteral("12abc"));
  // Three deletions turn "12abc" into "12", after which the 9 is accepted again.
  for (int i = 0; i < 3; ++i) QTest::keyClick(&Box(), Qt::Key_Backspace);
  QTest::keyClicks(&Box(), QStringLiteral("9"));
  EXPECT_EQ(Box().toPlainText(), QStringLiteral("129"));
}

TEST_F(TicketCountBoxTest, TheNameBoxTakesFreeText) {
  window_->CompanyNameBox().setFocus();
  QTest::keyClicks(&window_->CompanyNameBox(), QStringLiteral("ACME 2"));
  EXPECT_EQ(window_->CompanyNameBox().toPlainText(), QStringLiteral("ACME 2"));
}

}  // namespace
}  // namespace drawsetup
