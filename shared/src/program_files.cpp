/*
 * Joins the program folder and a fixed file name, asking for the folder at each call.
 */
#include "shared/program_files.h"

#include <string_view>

#include "platform/settings.h"
#include "shared/system_items.h"

namespace shared {
namespace {

// The separator is added unconditionally, so the folder should not end in one.
std::string InProgramFolder(std::string_view fileName) {
  std::string path = platform::GetProgramFolder();
  path += platform::kPathSeparator;
  path += fileName;
  return path;
}

}  // namespace

std::string SettingsPath() { return InProgramFolder(kSettingsFileName); }
std::string DatabasePath() { return InProgramFolder(kDatabaseFileName); }

}  // namespace shared
