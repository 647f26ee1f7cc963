#include "platform/program_icon.h"

#include <QApplication>
#include <QWidget>

// Outside any namespace, as the resource system needs.
static void InitProgramIcon() { Q_INIT_RESOURCE(program_icon); }

namespace platform {

QIcon ProgramIcon() {
  InitProgramIcon();
  return QIcon(QStringLiteral(":/program/icon.png"));
}

void ShowProgramIcon(QWidget& window) {
  const QIcon icon = ProgramIcon();
  QApplication::setWindowIcon(icon);
  window.setWindowIcon(icon);
}

}  // namespace platform
