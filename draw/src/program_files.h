// Paths of the two files in the program folder, joined anew for every file operation.
#pragma once

#include <string>

#include "draw/system_items.h"
#include "platform/settings.h"

namespace draw {

inline std::string ProgramFilePath(std::string_view fileName) {
  std::string path = platform::GetProgramFolder();
  path += platform::kPathSeparator;
  path += fileName;
  return path;
}

inline std::string SettingsPath() { return ProgramFilePath(kSettingsFileName); }
inline std::string DatabasePath() { return ProgramFilePath(kDatabaseFileName); }

}  // namespace draw
