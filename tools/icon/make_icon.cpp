// Paints the programs' icon, a 128 x 128 picture with alpha: a red ball with a white "7", bold
// enough to read at 16 x 16 in a task bar, and writes it as a PNG. Deterministic: the digit is a
// path, not a font, so the same picture comes out on every build.
//
// Usage: make_icon OUTPUT.png
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

constexpr int kSize = 128;

const QColor kBallRed(220, 16, 28);
const QColor kRimRed(120, 0, 12);

void PaintBall(QPainter& p) {
  // A dark rim keeps the ball's edge visible on a red or light background alike.
  p.setPen(Qt::NoPen);
  p.setBrush(kRimRed);
  p.drawEllipse(QRectF(2, 2, kSize - 4, kSize - 4));
  p.setBrush(kBallRed);
  p.drawEllipse(QRectF(10, 10, kSize - 20, kSize - 20));
}

void PaintSeven(QPainter& p) {
  // Strokes of 20 pixels, two and a half pixels at 16 x 16: no hairline vanishes when shrunk.
  QPainterPath seven;
  seven.moveTo(34, 38);
  seven.lineTo(86, 38);
  seven.lineTo(54, 98);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 20, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  p.drawPath(seven);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    PaintBall(p);
    PaintSeven(p);
  }
  QImageWriter writer(QString::fromLocal8Bit(argv[1]), "png");
  if (!writer.write(image)) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[1], qPrintable(writer.errorString()));
    return 1;
  }
  return 0;
}
