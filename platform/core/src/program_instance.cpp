#include "platform/program_instance.h"

#include <string>

#include "os/paths.h"
#include "platform/settings.h"

namespace platform {

ProgramInstanceLock::ProgramInstanceLock() {
  const std::filesystem::path name = os::ExecutableFile().filename();
  if (name.empty()) return;  // never the folder itself: the settings writes lock that
  std::string path = GetProgramFolder();
  path += kPathSeparator;
  path += name.string();
  lock_.emplace(std::filesystem::path(path));
}

bool ProgramInstanceLock::HeldElsewhere() const { return lock_ && lock_->busy(); }

}  // namespace platform
