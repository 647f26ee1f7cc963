// The icon that both programs carry: one 128 x 128 picture with alpha, built into them.
#pragma once

#include <QIcon>

class QWidget;

namespace platform {

// The built-in icon.
QIcon ProgramIcon();

// Gives the program's windows its icon: `window`, and every other window of the program, message
// boxes included.
void ShowProgramIcon(QWidget& window);

}  // namespace platform
