// The start-up handler of the draw window.
#pragma once

#include "draw_controls.h"

namespace draw {

// Runs once, when the window and its controls exist: registers F1 and F2, fills the company name
// and the winners log from the settings file, builds the ticket pool of 1 to N and takes out the
// winners stored in the winners database. When that database cannot be opened, or its winners
// table cannot be read, it shows "数据库出错" and ends the program.
void OnMainWindowCreated(DrawControls& window);

}  // namespace draw
