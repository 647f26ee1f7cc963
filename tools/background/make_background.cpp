// Paints the draw window's 1500 x 930 backdrop, mostly red with festive decorations near its
// edges, and writes it as a baseline JPEG. Deterministic: the same picture on every build.
//
// Usage: make_background OUTPUT.jpg
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kWidth = 1500;
constexpr int kHeight = 930;

// Golds and reds only: the window draws its texts in pure yellow and white over the picture.
const QColor kGold(236, 178, 52);
const QColor kPaleGold(250, 214, 120);
const QColor kDeepRed(120, 0, 12);
const QColor kRed(212, 16, 28);

// A small fixed-seed generator, so the scattered decorations never move between builds.
class Scatter {
 public:
  double Next() {
    // A linear congruential step; unsigned overflow wraps modulo 2^64, which the sequence relies
    // on.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and
    // below 1.
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53);
  }
  double Between(double low, double high) { return low + (high - low) * Next(); }

 private:
  // Each draw advances this state, so adding, removing or reordering draws changes every later
  // decoration.
  std::uint64_t state_ = 0x5EED2024ULL;
};

void PaintBackdrop(QPainter& p) {
  // The centre is (690, 390.6) and the radius 1125. The farthest corner is about 973 away, so even
  // there the colour stops short of full kDeepRed.
  QRadialGradient glow(QPointF(kWidth * 0.46, kHeight * 0.42), kWidth * 0.75);
  glow.setColorAt(0.0, kRed);
  glow.setColorAt(0.55, QColor(180, 8, 22));
  glow.setColorAt(1.0, kDeepRed);
  p.fillRect(0, 0, kWidth, kHeight, glow);

  // A faint lattice of auspicious clouds: rings of slightly lighter red.
  p.setPen(QPen(QColor(255, 90, 90, 26), 3));
  p.setBrush(Qt::NoBrush);
  for (int y = 40; y < kHeight; y += 120) {
    // Every other row is shifted by half a step: y = 40 starts at x = 0, y = 160 at x = 60.
    for (int x = (y / 120) % 2 ? 60 : 0; x < kWidth; x += 120) {
      p.drawEllipse(QPointF(x, y), 34, 34);
      p.drawEllipse(QPointF(x, y), 20, 20);
    }
  }
}

void PaintFrame(QPainter& p) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kGold, 6));
  p.drawRect(QRectF(14, 14, kWidth - 28, kHeight - 28));
  p.setPen(QPen(kGold, 2));
  p.drawRect(QRectF(26, 26, kWidth - 52, kHeight - 52));
  // Small diamonds between the two lines, all the way round.
  p.setPen(Qt::NoPen);
  p.setBrush(kGold);
  // Diamonds are centred 20 pixels from the edge, midway between the frame lines at 14 and 26.
  auto diamond = [&p](double cx, double cy) {
    QPainterPath path;
    path.moveTo(cx, cy - 5);
    path.lineTo(cx + 5, cy);
    path.lineTo(cx, cy + 5);
    path.lineTo(cx - 5, cy);
    path.closeSubpath();
    p.drawPath(path);
  };
  // Starting at 40 keeps the corners free; the last diamond in a row is at x = 1468, the last in a
  // column at y = 880.
  for (double x = 40; x < kWidth - 30; x += 28) {
    diamond(x, 20);
    diamond(x, kHeight - 20);
  }
  for (double y = 40; y < kHeight - 30; y += 28) {
    diamond(20, y);
    diamond(kWidth - 20, y);
  }
}

// cx is the lantern's middle and top the upper edge of its cap. The string starts at y = 30
// whatever the scale, so top should lie below that.
void PaintLantern(QPainter& p, double cx, double top, double scale) {
  p.setPen(QPen(kGold, 3 * scale));
  p.drawLine(QPointF(cx, 30), QPointF(cx, top));
  // With cx 90, top 60 and scale 1 the body spans x 35 to 145 and y 76 to 166. Each cap overlaps
  // it by 2 pixels, and the body is painted later to cover the overlap.
  const QRectF body(cx - 55 * scale, top + 16 * scale, 110 * scale, 90 * scale);
  p.setPen(Qt::NoPen);
  p.setBrush(kGold);
  p.drawRoundedRect(QRectF(cx - 28 * scale, top, 56 * scale, 18 * scale), 4, 4);
  p.drawRoundedRect(QRectF(cx - 28 * scale, body.bottom() - 2 * scale, 56 * scale, 18 * scale), 4,
                    4);
  QRadialGradient shade(body.center(), body.width() * 0.6);
  shade.setColorAt(0.0, QColor(255, 70, 40));
  shade.setColorAt(1.0, QColor(170, 0, 10));
  p.setBrush(shade);
  p.drawEllipse(body);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kGold, 2 * scale));
  // Narrower ellipses of the body's full height look like ribs: 38.5 and 77 pixels wide at scale
  // 1.
  for (double w : {0.35, 0.7}) {
    p.drawEllipse(QRectF(body.center().x() - body.width() * w / 2, body.top(), body.width() * w,
                         body.height()));
  }
  // The tassel.
  p.setPen(QPen(kPaleGold, 2 * scale));
  // The lower cap starts 2 above the body's bottom and is 18 high, so the tassel begins exactly at
  // its end.
  const double tasselTop = body.bottom() + 16 * scale;
  for (int i = -3; i <= 3; ++i) {
    p.drawLine(QPointF(cx + i * 3 * scale, tasselTop),
               QPointF(cx + i * 4 * scale, tasselTop + 50 * scale));
  }
}

void PaintFirework(QPainter& p, QPointF centre, double radius, int rays) {
  for (int i = 0; i < rays; ++i) {
    const double angle = 2 * M_PI * i / rays;
    const QPointF direction(qCos(angle), qSin(angle));
    // Colours alternate by ray, so an even ray count is needed to avoid two equal neighbours where
    // the circle closes.
    p.setPen(QPen(i % 2 ? kGold : kPaleGold, 3, Qt::SolidLine, Qt::RoundCap));
    // For radius 70 a ray runs from 17.5 to 70 pixels out, with its dot centred at 75.6.
    p.drawLine(centre + direction * radius * 0.25, centre + direction * radius);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaleGold);
    p.drawEllipse(centre + direction * radius * 1.08, 3.5, 3.5);
  }
}

void PaintSparkles(QPainter& p) {
  Scatter scatter;
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 220; ++i) {
    // Near an edge: within 150 pixels of one of the four sides.
    double x = scatter.Between(40, kWidth - 40);
    double y = scatter.Between(40, kHeight - 40);
    // Replaces one coordinate to move the sparkle to a side, 55 sparkles for each. The discarded
    // draw still advances the sequence.
    switch (i % 4) {
      case 0:
        y = scatter.Between(36, 150);
        break;
      case 1:
        y = scatter.Between(kHeight - 150, kHeight - 36);
        break;
      case 2:
        x = scatter.Between(36, 150);
        break;
      default:
        x = scatter.Between(kWidth - 150, kWidth - 36);
        break;
    }
    const double size = scatter.Between(1.5, 4.5);
    QColor color = i % 3 ? kGold : kPaleGold;
    color.setAlpha(static_cast<int>(scatter.Between(120, 230)));
    p.setBrush(color);
    QPainterPath star;
    // Each curve uses the centre as its control point, which pulls the sides inward and leaves
    // four sharp tips; size 2 puts them 4.4 pixels out.
    star.moveTo(x, y - size * 2.2);
    star.quadTo(x, y, x + size * 2.2, y);
    star.quadTo(x, y, x, y + size * 2.2);
    star.quadTo(x, y, x - size * 2.2, y);
    star.quadTo(x, y, x, y - size * 2.2);
    p.drawPath(star);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.jpg\n", argv[0]);
    return 2;
  }
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  {
    // This block ends the painter before the image is written.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The backdrop fills the whole canvas, so it must come first; later shapes cover earlier ones.
    PaintBackdrop(p);
    PaintSparkles(p);
    PaintFirework(p, QPointF(300, 150), 70, 16);
    PaintFirework(p, QPointF(1060, 80), 44, 14);
    PaintFirework(p, QPointF(200, 700), 55, 12);
    PaintFirework(p, QPointF(1340, 800), 70, 16);
    PaintLantern(p, 90, 60, 1.0);
    PaintLantern(p, 1270, 40, 0.85);
    PaintLantern(p, 1420, 90, 0.8);
    PaintFrame(p);
  }
  // The format is named outright, so it does not depend on the output file's extension.
  QImageWriter writer(QString::fromLocal8Bit(argv[1]), "jpeg");
  writer.setQuality(90);
  writer.setProgressiveScanWrite(false);  // baseline
  if (!writer.write(image)) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[1], qPrintable(writer.errorString()));
    return 1;
  }
  return 0;
}
