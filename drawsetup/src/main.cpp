// The settings tool: one window, from its creation to exit code 0.
#include <QApplication>

#include "drawsetup/setup_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The tool keeps no global state, so it has nothing to set up before the window and nothing to
  // clean up after it.
  drawsetup::SetupWindow window;
  window.show();
  app.exec();
  return 0;
}
