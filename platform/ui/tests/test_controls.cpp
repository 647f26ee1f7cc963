// The transparent label, the interval timer and the default Chinese font.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "platform/font.h"
#include "platform/timer.h"
#include "platform/transparent_label.h"

namespace platform {
namespace {

// Caption() must return the stored bytes, not a conversion of the displayed text, which could
// alter the incomplete end.
TEST(TransparentLabel, KeepsItsCaptionByteForByte) {
  TransparentLabel label;
  const std::string caption = "\xd6\xd0\xbd\xb1 07 \xff";  // ends in a lone lead byte
  label.SetCaption(caption);
  EXPECT_EQ(label.Caption(), caption);
  label.SetCaption("");
  EXPECT_EQ(label.Caption(), "");
}

// Bounding box of the pixels of `color` in `image`.
QRect PixelsOf(const QImage& image, QRgb color) {
  // Starts null, and uniting a null rectangle with a pixel gives just that pixel. With no match
  // the box stays empty, which the drawing test checks for.
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == color) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

TEST(TransparentLabel, DrawsOnlyItsCaptionCentredOverWhatLiesBehind) {
  QWidget panel;
  panel.resize(300, 120);
  panel.setAutoFillBackground(true);
  QPalette palette = panel.palette();
  palette.setColor(QPalette::Window, QColor(254, 0, 0));
  panel.setPalette(palette);
  auto* label = new TransparentLabel(&panel);
  label->setGeometry(20, 10, 260, 100);
  label->setFont(ChineseFont(56));
  label->SetTextColor(Qt::white);

  // Grabbed before a caption is set, as the reference for a label that paints nothing. The fixed
  // format lets pixels be compared with qRgb values exactly.
  const QImage empty = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(PixelsOf(empty, qRgb(254, 0, 0)), QRect(0, 0, 300, 120));

  label->SetCaption("2147483647");
  const QImage shown = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect text = PixelsOf(shown, qRgb(255, 255, 255));
  ASSERT_FALSE(text.isEmpty());
  // The label starts at (20, 10) and measures 260 by 100, so its centre is 20 + 130 = 150 across
  // and 10 + 50 = 60 down. The tolerance is wider vertically, where digits need not sit in the
  // middle of the line height.
  EXPECT_NEAR(text.center().x(), 150, 3);
  EXPECT_NEAR(text.center().y(), 60, 6);
  EXPECT_EQ(shown.pixel(1, 1), qRgb(254, 0, 0));
  // This point lies just inside the label's corner, the one before outside the label; both must
  // show the panel's colour.
  EXPECT_EQ(shown.pixel(21, 11), qRgb(254, 0, 0));
}

TEST(IntervalTimer, TicksOnlyWhileItsIntervalIsNotZero) {
  IntervalTimer timer;
  QSignalSpy ticks(&timer, &IntervalTimer::Tick);
  EXPECT_EQ(timer.Interval(), 0);
  timer.SetInterval(20);
  EXPECT_EQ(timer.Interval(), 20);
  // Returns at the first tick; 2000 ms is only the upper limit.
  EXPECT_TRUE(ticks.wait(2000));
  timer.SetInterval(0);
  EXPECT_EQ(timer.Interval(), 0);
  const qsizetype seen = ticks.size();
  // Runs the event loop for five former intervals, so a tick still pending would be delivered and
  // counted.
  QTest::qWait(100);
  EXPECT_EQ(ticks.size(), seen);
}

TEST(ChineseFont, HasTheAskedPixelHeightAndWeightInADefaultFamilyThatCoversChinese) {
  const QFont font = ChineseFont(48);
  EXPECT_EQ(font.pixelSize(), 48);
  EXPECT_EQ(font.weight(), QFont::Normal);
  // Checked first, because value(0) of an empty list is an empty string and would equal an empty
  // family.
  ASSERT_FALSE(DefaultChineseFamily().isEmpty());
  EXPECT_EQ(font.families().value(0), DefaultChineseFamily());
  EXPECT_TRUE(QFontMetrics(font).inFont(QChar(0x4E2D)));  // 中
}

}  // namespace
}  // namespace platform
