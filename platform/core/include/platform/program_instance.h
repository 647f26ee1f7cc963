// One running copy of a program per program folder.
#pragma once

#include <optional>

#include "os/lock.h"

namespace platform {

// Holds the running program's own executable file in the program folder with an exclusive lock
// while it lives, so that a second start of the same program on the same folder learns that one
// runs there already. Reads and writes no file; the system drops the hold when the process ends,
// however it ends.
class ProgramInstanceLock {
 public:
  ProgramInstanceLock();

  // True when another running copy holds the folder. False also when the file cannot be opened
  // or locked at all: the program then runs without the hold rather than not at all.
  bool HeldElsewhere() const;

 private:
  std::optional<os::ExclusiveLock> lock_;
};

}  // namespace platform
