// The draw window rendered offscreen to PNG files, checked at the pixels that matter.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include "draw_test_support.h"
#include "window_description.h"

namespace draw::testing {
namespace {

// Panel pixels are compared for equality. qRgb sets full alpha, as does an RGB32 image's pixel(),
// so only the shade can differ.
constexpr QRgb kPanelRed = qRgb(254, 0, 0);
const QRect kPanel(380, 120, 612, 504);
// The spacing is uneven (100, 103, 99, 99), so the tops are listed and not computed.
const int kNumberTops[5] = {120, 220, 323, 422, 521};

bool IsYellow(QRgb pixel) {
  return qRed(pixel) >= 250 && qGreen(pixel) >= 250 && qBlue(pixel) <= 60;
}
bool IsWhite(QRgb pixel) {
  return qRed(pixel) >= 250 && qGreen(pixel) >= 250 && qBlue(pixel) >= 250;
}

// Returns the smallest rectangle around the pixels that pass the test, or a null QRect when none
// does, since uniting with a null rectangle gives the other one.
template <class Test>
QRect Pixels(const QImage& image, const QRect& area, Test test) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (test(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

class WindowRender : public DrawProgramTest {
 protected:
  QImage Render(const char* fileName) {
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The pixel positions in the tests hold only at this size. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    EXPECT_EQ(image.size(), QSize(1366, 768));
    EXPECT_TRUE(image.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/") + fileName));
    return image;
  }
};

TEST_F(WindowRender, AfterStartUpTheCompanyNameSpansTheWindowOverThePictureAndThePanelIsRed) {
  // 某某科技集团 2025 年会: wider than the label's 488 pixels from the description.
  MakeProgramFolder("100000", {}, "",
                    "\xc4\xb3\xc4\xb3\xbf\xc6\xbc\xbc\xbc\xaf\xcd\xc5 2025 \xc4\xea\xbb\xe1");
  Open();
  const QImage image = Render("draw-window-start.png");

  // The test is inverted: an empty box means that no panel pixel differs, and on failure the box
  // shows where the stray ones lie.
  EXPECT_EQ(Pixels(image, kPanel, [](QRgb p) { return p != kPanelRed; }), QRect())
      << "the empty number labels show the panel's red only";

  const QRect name = Pixels(image, QRect(0, 7, 1366, 80), IsYellow);
  ASSERT_FALSE(name.isEmpty());
  EXPECT_GT(name.right(), 700);
  EXPECT_NEAR(name.center().x(), 683, 4);
  EXPECT_NEAR(name.center().y(), 47, 10);

  // Elsewhere the picture shows at its natural size from the top-left corner.
  const QImage picture =
      QImage(QStringLiteral(":/draw/background.jpg")).convertToFormat(QImage::Format_RGB32);
  // Equal pixels at equal coordinates rule out both an offset and scaling; (1365, 767) is the
  // window's last pixel.
  for (const QPoint at : {QPoint(5, 5), QPoint(200, 450), QPoint(1365, 767), QPoint(1010, 700)}) {
    EXPECT_EQ(image.pixel(at), picture.pixel(at)) << at.x() << "," << at.y();
  }
  // The comparison above would also pass if both images were wrong in the same way; this ties them
  // to the real colours.
  EXPECT_GT(qRed(image.pixel(200, 450)), 2 * qGreen(image.pixel(200, 450))) << "mostly red";
}

TEST_F(WindowRender, AfterAFiveNumberStopEachNumberStandsCentredInItsLabel) {
  MakeProgramFolder("100000");
  Open();
  ChooseCount(5);
  PressKey(Qt::Key_F1);
  PressKey(Qt::Key_F2);
  const QImage image = Render("draw-window-after-stop.png");
  for (int j = 1; j <= 5; ++j) {
    // The part of the label that no neighbour overlaps.
    const QRect label(380, kNumberTops[j - 1] + 1, 612, 98);
    const QRect text = Pixels(image, label, IsWhite);
    ASSERT_FALSE(text.isEmpty()) << j;
    EXPECT_NEAR(text.center().x(), 380 + 306, 3) << j << " " << NumberLabel(j)->Caption();
    EXPECT_NEAR(text.center().y(), kNumberTops[j - 1] + 50, 10) << j;
    EXPECT_GT(text.width(), 40) << j;
    // Around the text, the panel.
    EXPECT_EQ(image.pixel(label.left() + 20, text.center().y()), kPanelRed) << j;
    EXPECT_EQ(image.pixel(label.right() - 20, text.center().y()), kPanelRed) << j;
  }
}

TEST(BackgroundPicture, IsABaselineJpegOf1500By930In24BitColour) {
  QFile file(QStringLiteral(":/draw/background.jpg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_TRUE(bytes.startsWith("\xff\xd8"));
  // The frame header: SOF0 (baseline), 8 bits, height, width, three components.
  const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
  ASSERT_GT(sof, 0);
  // Inside JPEG scan data a 0xff byte is followed by zero or a restart marker, so compressed
  // pixels cannot match this by chance.
  EXPECT_EQ(bytes.indexOf(QByteArray("\xff\xc2", 2)), -1) << "not progressive";
  // Offsets count from the marker's first byte: two marker bytes and two length bytes come before
  // the precision at 4. The cast matters where char is signed: 930 is 3 * 256 + 162, and 162 would
  // read as -94.
  const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[sof + i]); };
  EXPECT_EQ(byte(4), 8);
  EXPECT_EQ(byte(5) * 256 + byte(6), 930);
  EXPECT_EQ(byte(7) * 256 + byte(8), 1500);
  EXPECT_EQ(byte(9), 3);
}

}  // namespace
}  // namespace draw::testing
