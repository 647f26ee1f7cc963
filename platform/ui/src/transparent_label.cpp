/*
 * Keeps the caption both as GBK bytes and as converted text, and paints only the latter.
 */
#include "platform/transparent_label.h"

#include <QPainter>
#include <utility>

#include "platform/gbk.h"

namespace platform {

TransparentLabel::TransparentLabel(QWidget* parent) : QWidget(parent) {
  // Nothing of the label's own is painted under the text.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
}

void TransparentLabel::SetCaption(std::string gbkCaption) {
  // The bytes are kept because converting the displayed text back might not restore them.
  caption_ = std::move(gbkCaption);
  displayed_ = GbkToQString(caption_);
  // Only schedules a repaint; paintEvent runs later from the event loop.
  update();
}

void TransparentLabel::SetTextColor(const QColor& color) {
  textColor_ = color;
  update();
}

void TransparentLabel::paintEvent(QPaintEvent* /*event*/) {
  if (displayed_.isEmpty()) return;
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(textColor_);
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, displayed_);
}

}  // namespace platform
