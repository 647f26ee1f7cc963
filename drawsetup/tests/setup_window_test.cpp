// The settings window as built: its frame, menu, controls, tab order and the load.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <optional>
#include <vector>

#include "drawsetup/setup_window.h"
#include "message_box_watcher.h"
#include "platform/font.h"
#include "platform/settings.h"
#include "platform/transparent_label.h"
#include "platform/web_address.h"
#include "shared/system_items.h"
#include "test_support/files.h"
#include "test_support/gbk.h"
#include "test_support/program_folder.h"

namespace drawsetup {
namespace {

using test_support::Gbk;
using test_support::ProgramFolderTest;

class SetupWindowTest : public ProgramFolderTest {};

// Checks the parts around the controls: title, outer size, the place of the client area, and a
// menu bar with one menu that holds one item.
TEST_F(SetupWindowTest, FrameTitleAndMenu) {
  SetupWindow window;
  window.show();
  // The size of the frame and the layout of the menu bar are settled only once the window is on
  // screen, so the geometry checks have to wait for this.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("抽奖设定"));
  EXPECT_EQ(window.frameGeometry().size(), QSize(389, 347)) << "outer size, frame included";
  // The client area, where the controls' positions count from, begins below the menu bar.
  EXPECT_EQ(window.centralWidget()->geometry().top(), window.menuBar()->geometry().bottom() + 1);
  // With no margin at the side, a control's x in the description is also its x inside the window's
  // frame.
  EXPECT_EQ(window.centralWidget()->geometry().left(), 0);

  const QList<QAction*> menus = window.menuBar()->actions();
  // An ASSERT, not an EXPECT, because the lines below index the list and must not run on an empty
  // one.
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus[0]->text(), QString::fromUtf8("关于"));
  ASSERT_NE(menus[0]->menu(), nullptr);
  const QList<QAction*> items = menus[0]->menu()->actions();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]->text(), QString::fromUtf8("官方网站"));
}

// Compares the built widgets with a table of their names, places and captions, then looks closer
// at colours, the note's font and the overlap of note and buttons. A change of the layout in the
// description has to be made in this table too.
TEST_F(SetupWindowTest, ControlsAsDescribed) {
  struct Expected {
    const char* name;
    QRect geometry;
    const char* caption;  // nullptr for the edit boxes, which start as the load left them
  };
  const Expected expected[] = {
      {"标签1", {96, 8, 80, 24}, "公司名称:"},
      {"编辑框_公司名称", {96, 32, 200, 64}, nullptr},
      {"标签2", {96, 96, 80, 24}, "总抽奖人数:"},
      {"编辑框_总抽奖人数", {96, 120, 200, 64}, nullptr},
      {"按钮_保存", {96, 192, 80, 40}, "保存"},
      {"按钮_清空中奖信息", {216, 192, 80, 40}, "清空中奖信息"},
      {"透明标签1", {0, 216, 384, 100}, "设定完关闭，无影响"},
  };
  SetupWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QWidget* clientArea = window.centralWidget();
  // Catches a control that the table does not list. Only direct children count, because an edit
  // box brings inner widgets of its own, such as its viewport.
  EXPECT_EQ(clientArea->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 7);

  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    auto* control = clientArea->findChild<QWidget*>(QString::fromUtf8(e.name));
    ASSERT_NE(control, nullptr);
    // The search by name also goes into nested widgets, and geometry() is relative to the parent,
    // so the next check means something only if the parent is the client area.
    EXPECT_EQ(control->parentWidget(), clientArea);
    EXPECT_EQ(control->geometry(), e.geometry);
    EXPECT_TRUE(control->isVisible());
    EXPECT_TRUE(control->isEnabled());
    // Each cast gives null for a widget of another class, so the first one that fits picks the
    // checks, and a control of none of these classes ends in the failure below.
    if (auto* label = qobject_cast<QLabel*>(control)) {
      EXPECT_EQ(label->text(), QString::fromUtf8(e.caption));
      EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
      EXPECT_FALSE(label->autoFillBackground()) << "labels draw no background of their own";
    } else if (auto* note = qobject_cast<platform::TransparentLabel*>(control)) {
      EXPECT_EQ(note->DisplayedCaption(), QString::fromUtf8(e.caption));
      EXPECT_EQ(note->focusPolicy(), Qt::NoFocus);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      EXPECT_EQ(button->text(), QString::fromUtf8(e.caption));
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
      EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
      EXPECT_EQ(box->palette().color(QPalette::Text), QColor(0, 0, 0));
      EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 255, 255));
      // This test stores no items before it builds the window, so the load has no text to put into
      // the boxes.
      EXPECT_TRUE(box->toPlainText().isEmpty());
    } else {
      ADD_FAILURE() << "unexpected kind of control";
    }
  }

  auto* caption1 = clientArea->findChild<QLabel*>(QStringLiteral("标签1"));
  EXPECT_EQ(caption1->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  auto* note = clientArea->findChild<platform::TransparentLabel*>(QStringLiteral("透明标签1"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->TextColor(), QColor(0, 0, 255));
  // The 32 is the font height that the description gives the note; it is expected as a pixel size,
  // not as points.
  EXPECT_EQ(note->font().pixelSize(), 32);
  EXPECT_EQ(note->font().weight(), QFont::Normal);
  // value(0) gives an empty string when the list has no family, so the check fails instead of
  // reading past the end.
  EXPECT_EQ(note->font().families().value(0), platform::DefaultChineseFamily());
  // Where the note overlaps the buttons, the buttons take the mouse.
  EXPECT_EQ(clientArea->childAt(100, 228), &window.SaveButton());
  // The point 220, 228 lies in the clear button, which covers x 216 to 295 and y 192 to 231, and
  // also in the note, which begins at y 216. The point 100, 228 does the same for the save button.
  EXPECT_EQ(clientArea->childAt(220, 228), &window.ClearWinnersButton());
}

TEST_F(SetupWindowTest, TabGoesThroughBoxesAndButtonsOnly) {
  SetupWindow window;
  window.show();
  // Widgets get the keyboard focus only in the active window, so being exposed is not enough for
  // this test.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.CompanyNameBox().setFocus();
  // The name box has the focus at the start, so the list begins with the control after it and ends
  // with the name box itself, which shows that the fourth Tab wraps round.
  const std::vector<QWidget*> order = {&window.TicketCountBox(), &window.SaveButton(),
                                       &window.ClearWinnersButton(), &window.CompanyNameBox()};
  for (QWidget* next : order) {
    // The key goes to whichever widget has the focus now, so one wrong step also changes where the
    // next Tab starts.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
  // Tab moves on rather than typing a tab into a box.
  EXPECT_TRUE(window.CompanyNameBox().toPlainText().isEmpty());
  EXPECT_TRUE(window.TicketCountBox().toPlainText().isEmpty());
}

// Fills the settings file before the window is built, then checks that the boxes show the stored
// bytes and that loading neither changes the file nor opens a message box.
TEST_F(SetupWindowTest, LoadFillsBothBoxesFromTheSettingsFile) {
  struct Case {
    const char* what;
    std::optional<std::string> companyName;  // nullopt: the item is not in the file
    std::optional<std::string> ticketCount;
  };
  const Case cases[] = {
      {"no settings file", std::nullopt, std::nullopt},
      {"only the name, blanks at its ends kept", Gbk("  某某科技有限公司 "), std::nullopt},
      {"a count of another form, shown as stored", Gbk("测试"), Gbk("12abc")},
      {"both", Gbk("ACME"), "300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, the items of the case before would still be in the file and an absent item
    // could not be tested.
    std::remove(SettingsPath().c_str());
    if (c.companyName) {
      ASSERT_TRUE(platform::WriteSettingsItem(SettingsPath(), shared::kCompanyNameItem,
                                              shared::kCompanyNameItem, *c.companyName));
    }
    if (c.ticketCount) {
      ASSERT_TRUE(platform::WriteSettingsItem(SettingsPath(), shared::kTicketCountItem,
                                              shared::kTicketCountItem, *c.ticketCount));
    }
    const std::string fileBefore = test_support::ReadFileBytes(SettingsPath());
    // The watcher has to live before the window is built: a modal box opened during the load would
    // otherwise wait for someone to close it.
    testing_support::MessageBoxWatcher messages;
    SetupWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // An absent item is expected to look like an empty one: value_or turns nullopt into an empty
    // text.
    EXPECT_EQ(BoxText(window.CompanyNameBox()), c.companyName.value_or(""));
    EXPECT_EQ(BoxText(window.TicketCountBox()), c.ticketCount.value_or(""));
    EXPECT_TRUE(messages.Texts().isEmpty());
    EXPECT_EQ(test_support::ReadFileBytes(SettingsPath()), fileBefore);
  }
}

TEST_F(SetupWindowTest, WebsiteMenuItemOpensTheMakersAddressEachTime) {
  std::vector<std::string> opened;
  // The recorder takes the place of the real opener, so the test sees the exact address and no
  // browser is needed.
  platform::SetWebAddressOpenerForTesting([&](const std::string& url) { opened.push_back(url); });
  SetupWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // A text that was never saved: it would be lost if the menu item reloaded or cleared the boxes.
  window.CompanyNameBox().setPlainText(QStringLiteral("typed"));
  QAction* item = window.menuBar()->actions().value(0)->menu()->actions().value(0);
  ASSERT_NE(item, nullptr);

  testing_support::MessageBoxWatcher messages;
  // trigger() stands in for the mouse click, so the menu need not be opened.
  item->trigger();
  EXPECT_EQ(opened, std::vector<std::string>{"https://www.example.com"});
  item->trigger();
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened.back(), "https://www.example.com");
  // The recorder refers to a local vector, so it must not stay installed after this test.
  platform::SetWebAddressOpenerForTesting({});

  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_EQ(window.CompanyNameBox().toPlainText(), QStringLiteral("typed"));
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace drawsetup
