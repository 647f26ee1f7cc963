// Errors cross the engine's boundary as values: a Status, or a Result<T> holding a value or an
// error, each with a code that callers decide on. They are the operating-system layer's own, so
// that an error of the file layer reaches the caller as it was made.
#pragma once

#include "os/result.h"

namespace jet {

using os::Error;
using os::ErrorCode;
using os::Result;
using os::Status;

}  // namespace jet
