// The programs' icon as the build painted it, and the windows that show it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QWidget>

#include "platform/program_icon.h"

namespace platform {
namespace {

QImage BuiltIcon() {
  ProgramIcon();  // makes the resource known
  return QImage(QStringLiteral(":/program/icon.png"));
}

bool IsWhite(QRgb p) { return qRed(p) >= 200 && qGreen(p) >= 200 && qBlue(p) >= 200; }
bool IsRed(QRgb p) { return qRed(p) >= 150 && qGreen(p) <= 60 && qBlue(p) <= 60; }

TEST(ProgramIcon, Is128By128In32BitColourWithAlpha) {
  const QImage icon = BuiltIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(128, 128));
  EXPECT_EQ(icon.format(), QImage::Format_ARGB32);
  EXPECT_TRUE(icon.hasAlphaChannel());
  // A round picture: clear in the corners, solid in the middle.
  for (QPoint corner : {QPoint(0, 0), QPoint(127, 0), QPoint(0, 127), QPoint(127, 127)}) {
    EXPECT_EQ(qAlpha(icon.pixel(corner)), 0) << corner.x() << "," << corner.y();
  }
  EXPECT_EQ(qAlpha(icon.pixel(64, 64)), 255);
}

// Shrunk to 16 x 16 as a task bar shows it, the icon is still a white digit on red: white in the
// digit's bar across the top and in its stem below, strong red around it.
TEST(ProgramIcon, ReadsAt16Pixels) {
  const QImage small = BuiltIcon().scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  int red = 0;
  int whiteInBar = 0;
  int whiteInStem = 0;
  QString picture;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const QRgb p = small.pixel(x, y);
      const bool opaque = qAlpha(p) >= 230;
      const bool white = opaque && IsWhite(p);
      if (opaque && IsRed(p)) ++red;
      if (white && y <= 6) ++whiteInBar;
      if (white && y >= 9) ++whiteInStem;
      picture += white ? '#' : opaque && IsRed(p) ? 'r' : qAlpha(p) < 30 ? ' ' : '.';
    }
    picture += '\n';
  }
  SCOPED_TRACE(picture.toStdString());
  EXPECT_GE(whiteInBar, 6);
  EXPECT_GE(whiteInStem, 3);
  EXPECT_GE(red, 80);
}

TEST(ProgramIcon, ShownByTheWindowAndTheWholeProgram) {
  QWidget window;
  ShowProgramIcon(window);
  const QImage built = BuiltIcon();
  for (const QIcon& icon : {window.windowIcon(), QApplication::windowIcon()}) {
    ASSERT_TRUE(icon.availableSizes().contains(QSize(128, 128)));
    EXPECT_EQ(icon.pixmap(QSize(128, 128)).toImage().convertToFormat(QImage::Format_ARGB32), built);
  }
}

}  // namespace
}  // namespace platform
