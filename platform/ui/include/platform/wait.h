#pragma once

#include <functional>

namespace platform {

// Waits while the window keeps painting; user input that arrives meanwhile is handled after.
void WaitMilliseconds(int milliseconds);

// Tests replace the wait (to run a stop without waiting real seconds); empty restores it.
void SetWaitForTesting(std::function<void(int milliseconds)> wait);

}  // namespace platform
