// Paths of the two shared files, built anew from the program folder for every single use.
#pragma once

#include <string>

namespace drawsetup {

std::string SettingsPath();  // program folder + separator + ini.ini
std::string DatabasePath();  // program folder + separator + zj.mdb

}  // namespace drawsetup
