#include "test_support/program_folder.h"

#include <unistd.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/settings.h"

namespace test_support {

TempProgramFolder::TempProgramFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("luckydraw-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()) +
           std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempProgramFolder::~TempProgramFolder() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempProgramFolder::Listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += name + ";";
  return out;
}

void ProgramFolderTest::SetUp() { platform::SetProgramFolderForTesting(FolderPath()); }

void ProgramFolderTest::TearDown() { platform::SetProgramFolderForTesting(""); }

std::string ProgramFolderTest::PathOf(std::string_view fileName) const {
  return FolderPath() + std::string(platform::kPathSeparator) + std::string(fileName);
}

std::string ProgramFolderTest::SettingsPath() const { return PathOf("ini.ini"); }

std::string ProgramFolderTest::DatabasePath() const { return PathOf("zj.mdb"); }

void ProgramFolderTest::WriteItem(std::string_view item, std::string_view value) const {
  EXPECT_TRUE(platform::WriteSettingsItem(SettingsPath(), item, item, value)) << item;
}

std::string ProgramFolderTest::ReadItem(std::string_view item) const {
  return platform::ReadSettingsItem(SettingsPath(), item, item);
}

}  // namespace test_support
