// A label that draws only its caption, centred both ways in its rectangle, with no background of
// its own, so whatever lies behind it shows through.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <string>

namespace platform {

class TransparentLabel : public QWidget {
  Q_OBJECT

 public:
  explicit TransparentLabel(QWidget* parent = nullptr);

  // The caption as a GBK text; reading it back gives exactly the bytes that were set.
  void SetCaption(std::string gbkCaption);
  const std::string& Caption() const { return caption_; }
  // The caption as shown on screen.
  QString DisplayedCaption() const { return displayed_; }

  void SetTextColor(const QColor& color);
  QColor TextColor() const { return textColor_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string caption_;
  QString displayed_;
  QColor textColor_{Qt::black};
};

}  // namespace platform
