/*
 * Points the platform code at a fresh temporary folder for each test. gtest makes a new fixture
 * object per test, so folder_ exists before SetUp and is removed only after TearDown has reset the
 * program folder. A derived fixture that overrides either method must call this one too.
 */
#include "test_support/program_folder.h"

#include "platform/settings.h"

namespace test_support {

std::string TempProgramFolder::Listing() const {
  std::string out;
  // A folder with zj.mdb and ini.ini gives "ini.ini;zj.mdb;".
  for (const std::string& name : jet::testing::FolderEntries(path())) out += name + ";";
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
