#include "draw_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QThread>
#include <QWindow>

#include "draw_cycle.h"
#include "platform/font.h"
#include "platform/gbk.h"
#include "platform/hot_key.h"
#include "platform/program_icon.h"
#include "platform/timer.h"
#include "platform/transparent_label.h"
#include "window_description.h"

// Outside any namespace, as the resource system needs.
static void InitBackgroundPicture() { Q_INIT_RESOURCE(background); }

namespace draw {
namespace {

QColor ToColor(const Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

QString CssColor(const Rgb& rgb) {
  return QStringLiteral("rgb(%1, %2, %3)").arg(rgb.red).arg(rgb.green).arg(rgb.blue);
}

void Place(QWidget& widget, const ControlDescription& control) {
  widget.setObjectName(QString::fromStdString(control.name));
  widget.setGeometry(control.left, control.top, control.width, control.height);
  if (control.fontHeight > 0) widget.setFont(platform::ChineseFont(control.fontHeight));
  // No control is a tab stop; the combo box and the log box still take the focus on a click.
  widget.setFocusPolicy(widget.focusPolicy() == Qt::NoFocus ? Qt::NoFocus : Qt::ClickFocus);
  widget.setVisible(control.visible);
}

}  // namespace

void BuildControls(DrawWindow& window) {
  InitBackgroundPicture();
  const WindowDescription& description = DrawWindowDescription();
  window.setWindowFlag(Qt::FramelessWindowHint, description.frameless);
  window.setWindowTitle(platform::GbkToQString(description.title));
  window.setGeometry(description.left, description.top, description.width, description.height);
  window.setFixedSize(description.width, description.height);
  window.background_ = QPixmap(QString::fromStdString(description.backgroundPicture));
  platform::ShowProgramIcon(window);

  int numberLabel = 0;
  int timer = 0;
  for (const ControlDescription& control : description.controls) {
    switch (control.kind) {
      case ControlKind::kTransparentLabel: {
        auto* label = new platform::TransparentLabel(&window);
        label->SetTextColor(ToColor(control.textColor.value_or(Rgb{0, 0, 0})));
        label->SetCaption(control.caption);
        Place(*label, control);
        if (control.name == kCompanyLabel) window.companyLabel_ = label;
        if (numberLabel < kMaxCount && control.name == kNumberLabels[numberLabel]) {
          window.numberLabels_[numberLabel++] = label;
        }
        break;
      }
      case ControlKind::kDrawingBoard: {
        auto* board = new QWidget(&window);
        board->setAutoFillBackground(true);
        QPalette palette = board->palette();
        palette.setColor(QPalette::Window, ToColor(*control.background));
        board->setPalette(palette);
        Place(*board, control);
        break;
      }
      case ControlKind::kComboBox: {
        auto* combo = new QComboBox(&window);
        for (const std::string& item : control.items) combo->addItem(platform::GbkToQString(item));
        // A border in the style sheet makes the background solid rather than a gradient. The
        // opened list wears the box's colours too, so that it reads from afar, and its current
        // item shows them swapped. The list's items take their colours from the style sheet only
        // when drawn as items of a view; the menu-like drawing the style picks for a combo box
        // would keep the system's grey and add a check mark.
        combo->setStyleSheet(
            QStringLiteral("QComboBox { color: %1; background: %2; border: 1px solid "
                           "rgb(128, 0, 0); padding-left: 3px; }"
                           "QComboBox QAbstractItemView { color: %1; background: %2; outline: 0; }"
                           "QComboBox QAbstractItemView::item:selected { color: %2; background: "
                           "%1; }")
                .arg(CssColor(*control.textColor), CssColor(*control.background)));
        combo->setItemDelegate(new QStyledItemDelegate(combo));
        Place(*combo, control);
        window.countBox_ = combo;
        break;
      }
      case ControlKind::kEditBox: {
        auto* edit = new QPlainTextEdit(&window);
        edit->setFrameShape(QFrame::NoFrame);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, ToColor(*control.background));
        palette.setColor(QPalette::Text, ToColor(*control.textColor));
        edit->setPalette(palette);
        Place(*edit, control);
        window.logBox_ = edit;
        break;
      }
      case ControlKind::kHotKeyLabel: {
        auto* label = new platform::HotKeyReceiverLabel(&window);
        Place(*label, control);
        QObject::connect(label, &platform::HotKeyReceiverLabel::HotKeyPressed, &window,
                         [&window](int id, int detail) { OnHotKey(window, id, detail); });
        window.hotKeyLabel_ = label;
        break;
      }
      case ControlKind::kTimer: {
        auto* clock = new platform::IntervalTimer(&window);
        clock->setObjectName(QString::fromStdString(control.name));
        const int k = ++timer;
        QObject::connect(clock, &platform::IntervalTimer::Tick, &window,
                         [&window, k] { OnRollTimerTick(window, k); });
        window.timers_[k - 1] = clock;
        break;
      }
      case ControlKind::kDatabaseConnection:
        window.connection_ = std::make_unique<platform::DatabaseConnection>();
        break;
      case ControlKind::kRecordset:
        window.recordset_ = std::make_unique<platform::Recordset>();
        break;
    }
  }
}

DrawWindow::DrawWindow() { BuildControls(*this); }

DrawWindow::~DrawWindow() = default;

std::string DrawWindow::NumberCaption(int j) const { return numberLabels_[j - 1]->Caption(); }

void DrawWindow::SetNumberCaption(int j, const std::string& caption) {
  numberLabels_[j - 1]->SetCaption(caption);
}

int DrawWindow::TimerInterval(int k) const { return timers_[k - 1]->Interval(); }

void DrawWindow::SetTimerInterval(int k, int milliseconds) {
  timers_[k - 1]->SetInterval(milliseconds);
}

std::string DrawWindow::CountText() const {
  return platform::QStringToGbk(countBox_->currentText());
}

std::string DrawWindow::LogContent() const {
  return platform::QStringToGbk(logBox_->toPlainText());
}

void DrawWindow::SetLogContent(const std::string& content) {
  logBox_->setPlainText(platform::GbkToQString(content));
}

void DrawWindow::AppendEditText(const std::string& text) {
  // At the end of the content, with no line break of its own.
  QTextCursor cursor = logBox_->textCursor();
  cursor.movePosition(QTextCursor::End);
  logBox_->setTextCursor(cursor);
  logBox_->insertPlainText(platform::GbkToQString(text));
  logBox_->ensureCursorVisible();
}

void DrawWindow::SetCompanyName(const std::string& name) { companyLabel_->SetCaption(name); }

void DrawWindow::SetCompanyLabelWidth(int width) {
  companyLabel_->resize(width, companyLabel_->height());
}

int DrawWindow::WindowWidth() const { return width(); }

void DrawWindow::ShowNow() {
  if (!isVisible()) return;
  // The window system maps a shown window in its own time and asks for the first paint when it
  // has. Until then only its events are handled here; a window manager that never maps it costs
  // the wait and no more.
  constexpr int kLongestWaitMs = 500;
  QElapsedTimer waited;
  waited.start();
  QWindow* handle = windowHandle();
  while (handle != nullptr && !handle->isExposed() && waited.elapsed() < kLongestWaitMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!handle->isExposed()) QThread::msleep(1);
  }
  repaint();
  // Sends the painted picture to the window system.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::int32_t DrawWindow::RegisterHotKey(int modifiers, int virtualKey) {
  return platform::RegisterWindowHotKey(this, hotKeyLabel_, modifiers, virtualKey);
}

platform::DatabaseConnection& DrawWindow::Connection() { return *connection_; }

platform::Recordset& DrawWindow::Records() { return *recordset_; }

void DrawWindow::paintEvent(QPaintEvent* /*event*/) {
  // At its natural size from the top-left corner; the window clips the rest.
  QPainter painter(this);
  painter.drawPixmap(0, 0, background_);
}

void DrawWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  OnWindowMouseEvent(*this, at.x(), at.y(), static_cast<std::int32_t>(event->modifiers()));
}

}  // namespace draw
