#include "platform/form_description.h"

#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "platform/font.h"
#include "platform/gbk.h"
#include "platform/hot_key.h"
#include "platform/timer.h"
#include "platform/transparent_label.h"
#include "platform/whole_number_box.h"

namespace platform {
namespace {

QColor ToColor(const Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

QString CssColor(const Rgb& rgb) {
  return QStringLiteral("rgb(%1, %2, %3)").arg(rgb.red).arg(rgb.green).arg(rgb.blue);
}

QWidget* MakeEditBox(const ControlDescription& d, QWidget* parent) {
  QPlainTextEdit* box =
      d.wholeNumbersOnly ? new WholeNumberBox(parent) : new QPlainTextEdit(parent);
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setVerticalScrollBarPolicy(d.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                      : Qt::ScrollBarAlwaysOff);
  if (!d.border) box->setFrameShape(QFrame::NoFrame);
  QPalette palette = box->palette();
  if (d.textColor) palette.setColor(QPalette::Text, ToColor(*d.textColor));
  if (d.background) palette.setColor(QPalette::Base, ToColor(*d.background));
  box->setPalette(palette);
  return box;
}

QWidget* MakeComboBox(const ControlDescription& d, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  for (const std::string& item : d.items) combo->addItem(GbkToQString(item));
  if (d.textColor && d.background) {
    // A border in the style sheet makes the background solid rather than a gradient; its line is
    // the background at half brightness. The opened list wears the box's colours too, so that it
    // reads from afar, and its current item shows them swapped. The list's items take their
    // colours from the style sheet only when drawn as items of a view; the menu-like drawing the
    // style picks for a combo box would keep the system's grey and add a check mark.
    const Rgb line{(d.background->red + 1) / 2, (d.background->green + 1) / 2,
                   (d.background->blue + 1) / 2};
    combo->setStyleSheet(
        QStringLiteral("QComboBox { color: %1; background: %2; border: 1px solid %3; "
                       "padding-left: 3px; }"
                       "QComboBox QAbstractItemView { color: %1; background: %2; outline: 0; }"
                       "QComboBox QAbstractItemView::item:selected { color: %2; background: "
                       "%1; }")
            .arg(CssColor(*d.textColor), CssColor(*d.background), CssColor(line)));
    combo->setItemDelegate(new QStyledItemDelegate(combo));
  }
  return combo;
}

QWidget* MakeWidget(const ControlDescription& d, QWidget* parent) {
  switch (d.kind) {
    case ControlKind::kLabel: {
      auto* label = new QLabel(GbkToQString(d.caption), parent);
      if (d.textColor) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ToColor(*d.textColor));
        label->setPalette(palette);
      }
      return label;
    }
    case ControlKind::kTransparentLabel: {
      // Its caption is centred both ways and drawn with no background of its own.
      auto* label = new TransparentLabel(parent);
      label->SetTextColor(ToColor(d.textColor.value_or(Rgb{0, 0, 0})));
      label->SetCaption(d.caption);
      return label;
    }
    case ControlKind::kEditBox:
      return MakeEditBox(d, parent);
    case ControlKind::kButton:
      return new QPushButton(GbkToQString(d.caption), parent);
    case ControlKind::kComboBox:
      return MakeComboBox(d, parent);
    case ControlKind::kDrawingBoard: {
      auto* board = new QWidget(parent);
      board->setAutoFillBackground(true);
      if (d.background) {
        QPalette palette = board->palette();
        palette.setColor(QPalette::Window, ToColor(*d.background));
        board->setPalette(palette);
      }
      return board;
    }
    case ControlKind::kHotKeyLabel:
      return new HotKeyReceiverLabel(parent);
    case ControlKind::kTimer:
    case ControlKind::kDatabaseConnection:
    case ControlKind::kRecordset:
      break;
  }
  return nullptr;
}

}  // namespace

ControlDescription PlacedControl(std::string_view name, ControlKind kind, int left, int top,
                                 int width, int height) {
  ControlDescription control;
  control.name = name;
  control.kind = kind;
  control.left = left;
  control.top = top;
  control.width = width;
  control.height = height;
  return control;
}

QObject* MakeControl(const ControlDescription& control, QWidget* parent) {
  const QString name = QString::fromStdString(control.name);
  if (control.kind == ControlKind::kTimer) {
    auto* timer = new IntervalTimer(parent);
    timer->setObjectName(name);
    return timer;
  }
  QWidget* widget = MakeWidget(control, parent);
  if (widget == nullptr) return nullptr;
  widget->setObjectName(name);
  widget->setGeometry(control.left, control.top, control.width, control.height);
  // A character height with weight 400 and no face of its own: the default Chinese face.
  if (control.fontHeight > 0) widget->setFont(ChineseFont(control.fontHeight));
  widget->setVisible(control.visible);
  return widget;
}

}  // namespace platform
