#include "start_sequence.h"

#include <QApplication>
#include <optional>
#include <string>

#include "draw_texts.h"
#include "globals.h"
#include "platform/message_box.h"
#include "platform/program_instance.h"
#include "start_up.h"

namespace draw {
namespace {

std::optional<int> endRequested;

// FreeGlobals runs when the program ends, on every path out of RunDrawProgram.
class FreeGlobalsAtEnd {
 public:
  FreeGlobalsAtEnd() = default;
  ~FreeGlobalsAtEnd() { FreeGlobals(); }
  FreeGlobalsAtEnd(const FreeGlobalsAtEnd&) = delete;
  FreeGlobalsAtEnd& operator=(const FreeGlobalsAtEnd&) = delete;
};

}  // namespace

void EndProgram(int exitCode) {
  endRequested = exitCode;
  QCoreApplication::exit(exitCode);
}

std::unique_ptr<DrawWindow> OpenDrawWindow() {
  endRequested.reset();
  auto window = std::make_unique<DrawWindow>();
  window->show();
  OnMainWindowCreated(*window);
  if (endRequested) return nullptr;
  return window;
}

int RunDrawProgram() {
  InitGlobals();
  const FreeGlobalsAtEnd freeGlobals;
  // Two draw programs on one folder would draw the same tickets and overwrite each other's
  // winners log. The second one learns of the first before it reads or opens either file.
  const platform::ProgramInstanceLock oneDrawProgram;
  if (oneDrawProgram.HeldElsewhere()) {
    platform::ShowMessageBox(std::string(kAlreadyRunningMessage), 0);
    return 0;
  }
  const std::unique_ptr<DrawWindow> window = OpenDrawWindow();
  if (window) QApplication::exec();
  // The program's exit code is 0 however it ends.
  return 0;
}

}  // namespace draw
