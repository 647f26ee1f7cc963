/*
 * Puts Qt widgets behind the DrawControls interface. The constructor passes the window to
 * BuildControls, which walks the form description, keeps a pointer to each control the handlers
 * use and connects timer ticks and hot keys to the draw-cycle handlers; those act on the window
 * again through the DrawControls methods. Texts are GBK on the handlers' side and QString on Qt's,
 * converted here for the title, combo box and log box. The accessors use their pointers untested,
 * so the description has to supply every control they reach.
 */
#include "draw_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QThread>
#include <QWindow>

#include "draw_cycle.h"
#include "platform/form_description.h"
#include "platform/gbk.h"
#include "platform/hot_key.h"
#include "platform/program_icon.h"
#include "platform/timer.h"
#include "platform/transparent_label.h"
#include "window_description.h"

// Outside any namespace, as the resource system needs.
static void InitBackgroundPicture() { Q_INIT_RESOURCE(background); }

namespace draw {

void BuildControls(DrawWindow& window) {
  // Comes before the pixmap is loaded, since a resource path resolves only once its resource is
  // registered.
  InitBackgroundPicture();
  const platform::FormDescription& description = DrawWindowDescription();
  window.setWindowFlag(Qt::FramelessWindowHint, description.frameless);
  window.setWindowTitle(platform::GbkToQString(description.title));
  window.setGeometry(description.left, description.top, description.width, description.height);
  window.setFixedSize(description.width, description.height);
  window.background_ = QPixmap(QString::fromStdString(description.backgroundPicture));
  platform::ShowProgramIcon(window);

  int numberLabel = 0;
  int timer = 0;
  for (const platform::ControlDescription& control : description.controls) {
    QObject* made = platform::MakeControl(control, &window);
    if (auto* widget = qobject_cast<QWidget*>(made)) {
      // No control is a tab stop; the combo box and the log box still take the focus on a click.
      widget->setFocusPolicy(widget->focusPolicy() == Qt::NoFocus ? Qt::NoFocus : Qt::ClickFocus);
    }
    // The static casts below rely on MakeControl returning the class that belongs to the kind;
    // nothing checks it at run time.
    switch (control.kind) {
      case platform::ControlKind::kTransparentLabel: {
        auto* label = static_cast<platform::TransparentLabel*>(made);
        if (control.name == kCompanyLabel) window.companyLabel_ = label;
        // numberLabel is both the next free slot and the index of the next name expected, so the
        // description must list the number labels in ascending order: once label 1 is stored, only
        // the name of label 2 matches. The bound is tested first to keep the index inside
        // kNumberLabels.
        if (numberLabel < kMaxCount && control.name == kNumberLabels[numberLabel]) {
          window.numberLabels_[numberLabel++] = label;
        }
        break;
      }
      case platform::ControlKind::kComboBox:
        window.countBox_ = static_cast<QComboBox*>(made);
        break;
      case platform::ControlKind::kEditBox:
        window.logBox_ = static_cast<QPlainTextEdit*>(made);
        break;
      case platform::ControlKind::kHotKeyLabel: {
        auto* label = static_cast<platform::HotKeyReceiverLabel*>(made);
        QObject::connect(label, &platform::HotKeyReceiverLabel::HotKeyPressed, &window,
                         [&window](int id, int detail) { OnHotKey(window, id, detail); });
        window.hotKeyLabel_ = label;
        break;
      }
      case platform::ControlKind::kTimer: {
        auto* clock = static_cast<platform::IntervalTimer*>(made);
        // Timers are numbered by their place in the description, not by name: the third one listed
        // rolls labels 1 to 3. The lambda copies k, as `timer` goes on counting. The description
        // may list at most kMaxCount timers, the size of the array.
        const int k = ++timer;
        QObject::connect(clock, &platform::IntervalTimer::Tick, &window,
                         [&window, k] { OnRollTimerTick(window, k); });
        window.timers_[k - 1] = clock;
        break;
      }
      case platform::ControlKind::kDatabaseConnection:
        window.connection_ = std::make_unique<platform::DatabaseConnection>();
        break;
      case platform::ControlKind::kRecordset:
        window.recordset_ = std::make_unique<platform::Recordset>();
        break;
      // These kinds need no pointer or connection here. They are listed instead of a default
      // branch, so that a compiler can warn when a new kind is not handled.
      case platform::ControlKind::kLabel:
      case platform::ControlKind::kButton:
      case platform::ControlKind::kDrawingBoard:
        break;
    }
  }
}

DrawWindow::DrawWindow() { BuildControls(*this); }

DrawWindow::~DrawWindow() = default;

// Labels and timers count from 1 and the arrays from 0: label 5 is slot 4. The caller keeps j
// within 1 to kMaxCount.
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
  // textCursor() returns a copy, so the move takes effect only when set back. Without it the text
  // would land wherever the operator last clicked in the log.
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
  // A hidden window is not exposed, so waiting for it would only use up the whole time limit.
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
    // The second test skips the sleep when the events just handled exposed the window; otherwise
    // the pause keeps the loop from spinning.
    if (!handle->isExposed()) QThread::msleep(1);
  }
  // repaint() paints before it returns, where update() would leave the painting to a later event.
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

// Any left press that reaches the window tries to start a draw, wherever it falls; StartDraw
// itself turns it down while a draw rolls or a stop is committing.
void DrawWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  OnWindowMouseEvent(*this, at.x(), at.y(), static_cast<std::int32_t>(event->modifiers()));
}

}  // namespace draw
