#include "drawsetup/setup_window.h"

#include <QEvent>
#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>
#include <QWindow>
#include <string>

#include "drawsetup/setup_handlers.h"
#include "drawsetup/setup_texts.h"
#include "drawsetup/setup_window_description.h"
#include "platform/form_description.h"
#include "platform/gbk.h"
#include "platform/program_icon.h"
#include "platform/settings.h"
#include "platform/web_address.h"
#include "shared/program_files.h"
#include "shared/system_items.h"

namespace drawsetup {
namespace {

// Beside each box: the bytes it was filled from and the text it showed for them. Bytes that are
// no valid GBK show as replacement characters, which would go back to the file as other bytes.
constexpr char kFilledBytes[] = "filledGbkBytes";
constexpr char kFilledText[] = "filledText";

}  // namespace

std::string BoxText(const QPlainTextEdit& box) {
  const QString text = box.toPlainText();
  const QVariant filledText = box.property(kFilledText);
  if (filledText.isValid() && text == filledText.toString()) {
    const QByteArray bytes = box.property(kFilledBytes).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  return platform::QStringToGbk(text);
}

void SetBoxText(QPlainTextEdit& box, const std::string& gbkText) {
  box.setPlainText(platform::GbkToQString(gbkText));
  box.setProperty(kFilledBytes, QByteArray(gbkText.data(), static_cast<qsizetype>(gbkText.size())));
  box.setProperty(kFilledText, box.toPlainText());
}

SetupWindow::SetupWindow() {
  const platform::FormDescription& description = SetupWindowDescription();
  setWindowTitle(platform::GbkToQString(description.title));
  platform::ShowProgramIcon(*this);

  QMenu* aboutMenu = menuBar()->addMenu(platform::GbkToQString(kAboutMenu));
  QAction* website = aboutMenu->addAction(platform::GbkToQString(kWebsiteMenuItem));
  website->setObjectName(QStringLiteral("官方网站"));
  connect(website, &QAction::triggered, this, [this] { OnWebsiteMenuChosen(); });

  // The client area: control positions count from its top left, below the menu bar.
  auto* clientArea = new QWidget(this);
  setCentralWidget(clientArea);
  QWidget* previousInTabOrder = nullptr;
  QWidget* note = nullptr;
  for (const platform::ControlDescription& control : description.controls) {
    // Every control of this window is a widget.
    auto* widget = static_cast<QWidget*>(platform::MakeControl(control, clientArea));
    if (control.kind == platform::ControlKind::kTransparentLabel) note = widget;
    if (widget->focusPolicy() == Qt::NoFocus) continue;
    // Tab moves on from an edit box too, in the description's order.
    if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) box->setTabChangesFocus(true);
    if (previousInTabOrder != nullptr) setTabOrder(previousInTabOrder, widget);
    previousInTabOrder = widget;
  }
  // The note's rectangle overlaps the buttons' lowest pixels; the buttons lie on top and take
  // the mouse there. Its text lies below them.
  note->lower();

  companyNameBox_ = clientArea->findChild<QPlainTextEdit*>(QString::fromUtf8(kCompanyNameBox));
  ticketCountBox_ = clientArea->findChild<QPlainTextEdit*>(QString::fromUtf8(kTicketCountBox));
  saveButton_ = clientArea->findChild<QPushButton*>(QString::fromUtf8(kSaveButton));
  clearWinnersButton_ = clientArea->findChild<QPushButton*>(QString::fromUtf8(kClearWinnersButton));
  connect(saveButton_, &QPushButton::clicked, this,
          [this] { OnSaveClicked(*companyNameBox_, *ticketCountBox_); });
  connect(clearWinnersButton_, &QPushButton::clicked, this, [] { OnClearWinnersClicked(); });

  move(description.left, description.top);
  KeepOuterSize();
  OnSetupWindowCreated();
}

// The outer size counts the frame that the window system draws around the window; Qt's fixed
// size is the area inside it, menu bar included. The frame is known only once the window is
// shown (and, under a window manager, once it has framed the window), so the inner size is
// fitted again then. With no frame at all (no window manager) the inner area is the whole outer
// size.
void SetupWindow::KeepOuterSize() {
  const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  const platform::FormDescription& description = SetupWindowDescription();
  setFixedSize(description.width - frame.left() - frame.right(),
               description.height - frame.top() - frame.bottom());
}

bool SetupWindow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::Show || event->type() == QEvent::Move) KeepOuterSize();
  return handled;
}

void SetupWindow::OnSetupWindowCreated() {
  SetBoxText(*ticketCountBox_,
             platform::ReadSettingsItem(shared::SettingsPath(), shared::kTicketCountItem,
                                        shared::kTicketCountItem));
  SetBoxText(*companyNameBox_,
             platform::ReadSettingsItem(shared::SettingsPath(), shared::kCompanyNameItem,
                                        shared::kCompanyNameItem));
}

void SetupWindow::OnWebsiteMenuChosen() { platform::OpenWebAddress(std::string(kMakerWebAddress)); }

}  // namespace drawsetup
