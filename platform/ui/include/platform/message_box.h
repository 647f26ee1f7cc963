#pragma once

#include <functional>
#include <string>

namespace platform {

// A plain message box with an OK button and no title, showing a GBK text; returns when closed.
void ShowMessageBox(const std::string& gbkText, int style = 0);

}  // namespace platform
