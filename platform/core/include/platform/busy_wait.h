// Waiting a short while for a file or folder that another process holds, without freezing the
// window.
#pragma once

#include <chrono>
#include <functional>

#include "os/lock.h"

namespace platform {

// How long a step waits for a holder before it fails: a holder normally lets go within a blink,
// and an operator must not sit before a silent window for longer.
inline constexpr std::chrono::milliseconds kBusyWaitLimit{3000};

// Calls `stillBusy` until it returns false or `limit` has passed since the first call, with short
// pauses between the calls. During the pauses the program's events go on (painting, timers)
// while user input stays queued until the wait is over, so that no key or click is handled in the
// middle of the caller's step. Returns false when the time ran out while still busy.
bool WaitWhileBusy(const std::function<bool()>& stillBusy,
                   std::chrono::milliseconds limit = kBusyWaitLimit);

// Tries `lock` again while another holder has it, within that same short wait. True once held.
bool WaitForLock(os::ExclusiveLock& lock);

}  // namespace platform
