/*
 * Joins the program folder, the platform's separator and a fixed file name into the full paths of
 * the settings file and the winners database.
 */
#include "drawsetup/program_files.h"

#include <string_view>

#include "draw/system_items.h"
#include "platform/settings.h"

namespace drawsetup {
namespace {

std::string InProgramFolder(std::string_view fileName) {
  std::string path = platform::GetProgramFolder();
  path += platform::kPathSeparator;
  path += fileName;
  return path;
}

}  // namespace

std::string SettingsPath() { return InProgramFolder(draw::kSettingsFileName); }
std::string DatabasePath() { return InProgramFolder(draw::kDatabaseFileName); }

}  // namespace drawsetup
