// Controls made from their description lines, and the edit box in integer input mode.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "platform/form_description.h"
#include "platform/hot_key.h"
#include "platform/timer.h"
#include "platform/transparent_label.h"
#include "platform/whole_number_box.h"

namespace platform {
namespace {

// Sets just the name, the kind and the rectangle; the other fields keep their defaults, so a test
// assigns the ones it examines. MakesEachKindNamedAndPlacedInItsParent expects this same rectangle
// back as QRect(10, 20, 120, 30).
ControlDescription Line(const char* name, ControlKind kind) {
  ControlDescription control;
  control.name = name;
  control.kind = kind;
  control.left = 10;
  control.top = 20;
  control.width = 120;
  control.height = 30;
  return control;
}

// Runs one description through each kind. A row without a class name demands both a null result
// and a window left without children, so nothing may be parented to the window on the side.
TEST(MakeControl, MakesEachKindNamedAndPlacedInItsParent) {
  struct Case {
    ControlKind kind;
    const char* className;  // nullptr: no Qt object
  };
  const Case cases[] = {
      {ControlKind::kLabel, "QLabel"},
      {ControlKind::kTransparentLabel, "platform::TransparentLabel"},
      {ControlKind::kEditBox, "QPlainTextEdit"},
      {ControlKind::kButton, "QPushButton"},
      {ControlKind::kComboBox, "QComboBox"},
      {ControlKind::kDrawingBoard, "QWidget"},
      {ControlKind::kHotKeyLabel, "platform::HotKeyReceiverLabel"},
      {ControlKind::kTimer, "platform::IntervalTimer"},
      {ControlKind::kDatabaseConnection, nullptr},
      {ControlKind::kRecordset, nullptr},
  };
  for (const Case& c : cases) {
    // A new window for each case: children() then speaks of this kind alone, and the control,
    // being a child, is destroyed with the window at the end of the pass.
    QWidget window;
    QObject* made = MakeControl(Line("控件_甲", c.kind), &window);
    if (c.className == nullptr) {
      EXPECT_EQ(made, nullptr);
      EXPECT_TRUE(window.children().isEmpty());
      continue;
    }
    ASSERT_NE(made, nullptr) << c.className;
    // inherits() compares class names from the meta-object, so the names in the table carry their
    // namespace. It accepts a subclass too.
    EXPECT_TRUE(made->inherits(c.className)) << made->metaObject()->className();
    EXPECT_EQ(made->parent(), &window) << c.className;
    EXPECT_EQ(made->objectName(), QStringLiteral("控件_甲")) << c.className;
    if (auto* widget = qobject_cast<QWidget*>(made)) {
      EXPECT_EQ(widget->geometry(), QRect(10, 20, 120, 30)) << c.className;
      // The window is not shown in this test, so isVisible() would be false for whatever is in it;
      // isHidden() reads the control's own state instead.
      EXPECT_FALSE(widget->isHidden()) << c.className;
    } else {
      // The cast rests on the table: kTimer is its one kind that yields an object which is not a
      // widget. Another such kind would need a branch of its own.
      EXPECT_EQ(static_cast<IntervalTimer*>(made)->Interval(), 0) << "a timer starts stopped";
    }
  }
}

TEST(MakeControl, GivesCaptionsItemsColoursFontAndVisibility) {
  QWidget window;
  ControlDescription labelLine = Line("标签", ControlKind::kLabel);
  labelLine.caption = "\xb1\xea\xc7\xa9:";  // 标签:
  labelLine.textColor = Rgb{0, 0, 255};
  auto* label = qobject_cast<QLabel*>(MakeControl(labelLine, &window));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("标签:"));
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  // The description gives no background, so the label must let its parent show through.
  EXPECT_FALSE(label->autoFillBackground());

  ControlDescription transparentLine = Line("透明", ControlKind::kTransparentLabel);
  transparentLine.caption = "\xd6\xd0 \xff";  // ends in a lone lead byte, kept as it is
  transparentLine.fontHeight = 32;
  auto* transparent = qobject_cast<TransparentLabel*>(MakeControl(transparentLine, &window));
  ASSERT_NE(transparent, nullptr);
  // The caption is compared as bytes, not as a decoded QString, because the lone \xff at its end
  // stands for no character.
  EXPECT_EQ(transparent->Caption(), transparentLine.caption);
  EXPECT_EQ(transparent->TextColor(), QColor(0, 0, 0)) << "black when none is given";
  // The described font height comes back as a pixel size, not as points.
  EXPECT_EQ(transparent->font().pixelSize(), 32);
  EXPECT_EQ(transparent->font().weight(), QFont::Normal);

  ControlDescription buttonLine = Line("按钮", ControlKind::kButton);
  buttonLine.caption = "\xb1\xa3\xb4\xe6";  // 保存
  auto* button = qobject_cast<QPushButton*>(MakeControl(buttonLine, &window));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("保存"));
  EXPECT_NE(button->font().pixelSize(), 32) << "no font of its own: the default one";

  ControlDescription comboLine = Line("组合框", ControlKind::kComboBox);
  comboLine.items = {"1", "2", "\xc8\xfd"};  // 1, 2, 三
  auto* combo = qobject_cast<QComboBox*>(MakeControl(comboLine, &window));
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(2), QStringLiteral("三"));
  EXPECT_FALSE(combo->isEditable());

  ControlDescription boardLine = Line("画板", ControlKind::kDrawingBoard);
  boardLine.background = Rgb{254, 0, 0};
  auto* board = qobject_cast<QWidget*>(MakeControl(boardLine, &window));
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->autoFillBackground());
  // grab() paints the board without the window being shown. (60, 15) is the middle of its 120 x 30
  // area.
  EXPECT_EQ(board->grab().toImage().pixelColor(60, 15), QColor(254, 0, 0));

  ControlDescription hiddenLine = Line("标签1_热键", ControlKind::kHotKeyLabel);
  hiddenLine.visible = false;
  auto* hidden = qobject_cast<HotKeyReceiverLabel*>(MakeControl(hiddenLine, &window));
  ASSERT_NE(hidden, nullptr);
  // isVisible() can be true only once the window itself is shown. The board serves as the
  // counterpart: it appears with the window, while the label described as not visible stays away.
  window.show();
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_TRUE(board->isVisible());
}

TEST(MakeControl, EditBoxesWrapAtTheirWidthWithTheScrollBarBorderAndInputDescribed) {
  QWidget window;
  ControlDescription logLine = Line("编辑框_日志", ControlKind::kEditBox);
  logLine.textColor = Rgb{255, 255, 0};
  logLine.background = Rgb{254, 0, 0};
  logLine.verticalScrollBar = true;
  logLine.border = false;
  auto* log = qobject_cast<QPlainTextEdit*>(MakeControl(logLine, &window));
  ASSERT_NE(log, nullptr);
  // Both kinds of edit box pass the qobject_cast to QPlainTextEdit; dynamic_cast asks for the C++
  // type itself and so tells the two input modes apart without the meta-object.
  EXPECT_EQ(dynamic_cast<WholeNumberBox*>(log), nullptr);
  EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(log->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(log->palette().color(QPalette::Text), QColor(255, 255, 0));
  EXPECT_EQ(log->palette().color(QPalette::Base), QColor(254, 0, 0));

  // Scroll bar and border are left unset here, so the expectations below also fix their defaults:
  // no vertical bar, but a frame.
  ControlDescription countLine = Line("编辑框_数", ControlKind::kEditBox);
  countLine.wholeNumbersOnly = true;
  auto* count = qobject_cast<QPlainTextEdit*>(MakeControl(countLine, &window));
  ASSERT_NE(count, nullptr);
  EXPECT_NE(dynamic_cast<WholeNumberBox*>(count), nullptr);
  EXPECT_EQ(count->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_NE(count->frameShape(), QFrame::NoFrame);

  for (QPlainTextEdit* box : {log, count}) {
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // With no horizontal bar, a run of characters longer than the line could not be reached; this
    // mode breaks it anywhere when no word boundary fits.
    EXPECT_EQ(box->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_FALSE(box->isReadOnly());
  }
}

// Checks painted pixels rather than the palette, since a style may draw a combo box in ways that
// its palette does not tell.
TEST(MakeControl, AComboBoxWearsItsColoursOnASolidGroundInAFrameOfHalfItsBrightness) {
  QWidget window;
  ControlDescription comboLine = Line("组合框_现抽奖人数", ControlKind::kComboBox);
  comboLine.width = 45;
  comboLine.height = 24;
  comboLine.items = {"1", "2"};
  comboLine.textColor = Rgb{255, 255, 255};
  comboLine.background = Rgb{255, 0, 0};
  auto* combo = qobject_cast<QComboBox*>(MakeControl(comboLine, &window));
  ASSERT_NE(combo, nullptr);
  const QImage image = combo->grab().toImage();
  // The middles of the left, right, top and bottom edges of the 45 x 24 box. Half of the
  // background's 255 is 127.5, expected rounded up to 128.
  for (const QPoint at : {QPoint(0, 12), QPoint(44, 12), QPoint(22, 0), QPoint(22, 23)}) {
    EXPECT_EQ(image.pixelColor(at), QColor(128, 0, 0)) << at.x() << "," << at.y();
  }
  // A point just inside the top edge must already have the full background colour.
  EXPECT_EQ(image.pixelColor(20, 3), QColor(255, 0, 0)) << "no gradient";
  // Counts pure white pixels in the left 20 columns, where the text of the current item, \"1\",
  // begins. Smoothed edge pixels are mixed with red and do not count, hence the low threshold.
  int white = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 20; ++x) white += image.pixelColor(x, y) == QColor(255, 255, 255);
  }
  EXPECT_GT(white, 3) << "the item's text";
}

TEST(WholeNumberInputTest, AcceptsAWholeNumberOrItsBeginning) {
  // The empty text and a lone minus must pass, because typing -7 goes through both. 2147483648 is
  // one more than a signed 32-bit integer holds: the check looks at characters, not at the range.
  for (const char* text : {"", "0", "42", "007", "-", "-7", "2147483648"}) {
    EXPECT_TRUE(IsWholeNumberInput(QString::fromUtf8(text))) << text;
  }
  // The full-width １２ and the Arabic ٣ are digits to Unicode but not to this check. \"5\\n\" shows
  // that a line break after a good number is refused as well.
  for (const char* text : {"a", "12a", "1.5", "1,000", "+5", "5-", "--5", " 5", "5 ", "1e3", "１２",
                           "٣", "\n", "5\n"}) {
    EXPECT_FALSE(IsWholeNumberInput(QString::fromUtf8(text))) << text;
  }
}

}  // namespace
}  // namespace platform
