#pragma once

#include <functional>
#include <string>

namespace platform {

// A plain message box with an OK button and no title, showing a GBK text; returns when closed.
void ShowMessageBox(const std::string& gbkText, int style = 0);

// Tests replace the box (to see its text without a modal dialog); an empty function restores it.
void SetMessageBoxForTesting(std::function<void(const std::string& gbkText, int style)> show);

}  // namespace platform
