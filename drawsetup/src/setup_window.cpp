#include "drawsetup/setup_window.h"

#include <QEvent>
#include <QLabel>
#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QVariant>
#include <QWindow>
#include <optional>
#include <string>
#include <string_view>

#include "draw/system_items.h"
#include "drawsetup/program_files.h"
#include "drawsetup/setup_handlers.h"
#include "drawsetup/setup_texts.h"
#include "drawsetup/whole_number_box.h"
#include "platform/font.h"
#include "platform/gbk.h"
#include "platform/program_icon.h"
#include "platform/settings.h"
#include "platform/transparent_label.h"
#include "platform/web_address.h"

namespace drawsetup {
namespace {

enum class ControlKind { kLabel, kEditBox, kWholeNumberBox, kButton, kTransparentLabel };

struct Rgb {
  int red, green, blue;
};

struct ControlDescription {
  const char* name;  // the widget's object name
  ControlKind kind;
  int left, top, width, height;  // in the client area, below the menu bar
  std::string_view caption;      // GBK
  std::optional<Rgb> text;
  std::optional<Rgb> background;
  int fontPixelHeight;  // 0: the default user-interface font
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{0, 0, 255};

// In tab order for the controls that take the focus: name box, count box, save, clear.
constexpr ControlDescription kControls[] = {
    {"标签1", ControlKind::kLabel, 96, 8, 80, 24, kCompanyNameCaption, kBlack, {}, 0},
    {"编辑框_公司名称", ControlKind::kEditBox, 96, 32, 200, 64, {}, kBlack, kWhite, 0},
    {"标签2", ControlKind::kLabel, 96, 96, 80, 24, kTicketCountCaption, kBlack, {}, 0},
    {"编辑框_总抽奖人数", ControlKind::kWholeNumberBox, 96, 120, 200, 64, {}, kBlack, kWhite, 0},
    {"按钮_保存", ControlKind::kButton, 96, 192, 80, 40, kSaveCaption, {}, {}, 0},
    {"按钮_清空中奖信息", ControlKind::kButton, 216, 192, 80, 40, kClearWinnersCaption, {}, {}, 0},
    {"透明标签1", ControlKind::kTransparentLabel, 0, 216, 384, 100, kCloseNote, kBlue, {}, 32},
};

QColor ToColor(Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

QWidget* MakeControl(const ControlDescription& d, QWidget* clientArea) {
  const QString caption = platform::GbkToQString(d.caption);
  QWidget* widget = nullptr;
  switch (d.kind) {
    case ControlKind::kLabel:
      widget = new QLabel(caption, clientArea);
      break;
    case ControlKind::kTransparentLabel: {
      // Its caption is centred both ways and drawn with no background of its own.
      auto* label = new platform::TransparentLabel(clientArea);
      label->SetCaption(std::string(d.caption));
      if (d.text) label->SetTextColor(ToColor(*d.text));
      widget = label;
      break;
    }
    case ControlKind::kEditBox:
    case ControlKind::kWholeNumberBox: {
      QPlainTextEdit* box = d.kind == ControlKind::kWholeNumberBox ? new WholeNumberBox(clientArea)
                                                                   : new QPlainTextEdit(clientArea);
      // Multi-line without scroll bars: a long text wraps inside the box, long words included.
      box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      box->setTabChangesFocus(true);
      widget = box;
      break;
    }
    case ControlKind::kButton:
      widget = new QPushButton(caption, clientArea);
      break;
  }
  widget->setObjectName(QString::fromUtf8(d.name));
  widget->setGeometry(d.left, d.top, d.width, d.height);

  const bool isBox = d.kind == ControlKind::kEditBox || d.kind == ControlKind::kWholeNumberBox;
  if (d.kind == ControlKind::kLabel || isBox) {
    QPalette palette = widget->palette();
    if (d.text) palette.setColor(isBox ? QPalette::Text : QPalette::WindowText, ToColor(*d.text));
    if (d.background) palette.setColor(QPalette::Base, ToColor(*d.background));
    widget->setPalette(palette);
  }

  if (d.fontPixelHeight > 0) {
    // A character height with weight 400 and no face of its own: the default Chinese face.
    widget->setFont(platform::ChineseFont(d.fontPixelHeight));
  }
  return widget;
}

}  // namespace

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
  setWindowTitle(platform::GbkToQString(kWindowTitle));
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
  for (const ControlDescription& description : kControls) {
    QWidget* control = MakeControl(description, clientArea);
    if (description.kind == ControlKind::kTransparentLabel) note = control;
    if (control->focusPolicy() == Qt::NoFocus) continue;
    if (previousInTabOrder != nullptr) setTabOrder(previousInTabOrder, control);
    previousInTabOrder = control;
  }
  // The note's rectangle overlaps the buttons' lowest pixels; the buttons lie on top and take
  // the mouse there. Its text lies below them.
  note->lower();

  companyNameBox_ = clientArea->findChild<QPlainTextEdit*>(QStringLiteral("编辑框_公司名称"));
  ticketCountBox_ = clientArea->findChild<QPlainTextEdit*>(QStringLiteral("编辑框_总抽奖人数"));
  saveButton_ = clientArea->findChild<QPushButton*>(QStringLiteral("按钮_保存"));
  clearWinnersButton_ = clientArea->findChild<QPushButton*>(QStringLiteral("按钮_清空中奖信息"));
  connect(saveButton_, &QPushButton::clicked, this,
          [this] { OnSaveClicked(*companyNameBox_, *ticketCountBox_); });
  connect(clearWinnersButton_, &QPushButton::clicked, this, [] { OnClearWinnersClicked(); });

  move(50, 50);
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
  setFixedSize(kOuterWidth - frame.left() - frame.right(),
               kOuterHeight - frame.top() - frame.bottom());
}

bool SetupWindow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::Show || event->type() == QEvent::Move) KeepOuterSize();
  return handled;
}

void SetupWindow::OnSetupWindowCreated() {
  SetBoxText(*ticketCountBox_, platform::ReadSettingsItem(SettingsPath(), draw::kTicketCountItem,
                                                          draw::kTicketCountItem));
  SetBoxText(*companyNameBox_, platform::ReadSettingsItem(SettingsPath(), draw::kCompanyNameItem,
                                                          draw::kCompanyNameItem));
}

void SetupWindow::OnWebsiteMenuChosen() { platform::OpenWebAddress(std::string(kMakerWebAddress)); }

}  // namespace drawsetup
