// A temporary program folder: the folder both programs share, made fresh for a test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "test_support.h"

namespace test_support {

// An empty folder of its own, removed with everything in it, even after a test took its
// permissions away.
class TempProgramFolder : public jet::testing::TempFolder {
 public:
  std::string File(std::string_view name) const { return (path() / name).string(); }

  // The names in the folder, sorted, each followed by ";": shows that no temporary file was left
  // behind.
  std::string Listing() const;
};

// Each test runs with a fresh, empty temporary folder as the program folder.
class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string FolderPath() const { return folder_.path().string(); }
  // A file in the program folder, its path built as the programs build it.
  std::string PathOf(std::string_view fileName) const;
  std::string SettingsPath() const;  // ini.ini
  std::string DatabasePath() const;  // zj.mdb

  // The settings items, whose section and key are the same text.
  void WriteItem(std::string_view item, std::string_view value) const;
  std::string ReadItem(std::string_view item) const;

  TempProgramFolder folder_;
};

}  // namespace test_support
