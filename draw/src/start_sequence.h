// Start, run and end of the draw program.
#pragma once

#include <memory>

#include "draw_window.h"

namespace draw {

// The whole program: globals, window, message loop, clean-up. Returns the exit code, 0.
int RunDrawProgram();

// Creates the draw window from its description, shows it and runs its start-up handler. Returns
// no window when the start-up ended the program.
std::unique_ptr<DrawWindow> OpenDrawWindow();

// Ends the program with `exitCode` once the running handler returns.
void EndProgram(int exitCode);

}  // namespace draw
