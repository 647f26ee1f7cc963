// Paths of the two files in the program folder. Both are built anew from the program folder for
// every single file operation and never kept, so that both programs always name the same files.
#pragma once

#include <string>

namespace shared {

std::string SettingsPath();  // program folder + separator + ini.ini
std::string DatabasePath();  // program folder + separator + zj.mdb

}  // namespace shared
