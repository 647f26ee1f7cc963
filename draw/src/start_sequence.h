// Start, run and end of the draw program.
#pragma once

#include <memory>

#include "draw_window.h"

namespace draw {

// The whole program: globals, window, message loop, clean-up. Returns the exit code, 0. While
// it runs, a second draw program started on the same program folder shows "抽奖程序已在运行" and
// ends.
int RunDrawProgram();

// Creates the draw window from its description, shows it and runs its start-up handler. Returns
// no window when the start-up ended the program.
std::unique_ptr<DrawWindow> OpenDrawWindow();

// Ends the program with `exitCode` once the running handler returns.
void EndProgram(int exitCode);

}  // namespace draw
