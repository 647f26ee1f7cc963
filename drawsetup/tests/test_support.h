// What the settings tool's tests share: a temporary program folder, file bytes, GBK texts, and a
// watcher that reads and closes the real message boxes a handler shows.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <string>
#include <string_view>

namespace drawsetup::testing_support {

// Each test runs on a fresh, empty program folder.
class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string FolderPath() const;
  std::string PathOf(std::string_view fileName) const;  // a file in the program folder

 private:
  QTemporaryDir folder_;
};

// GBK bytes of a UTF-8 text.
std::string Gbk(std::string_view utf8);

std::string ReadBytes(const std::string& path);  // the whole file; empty when absent
void WriteBytes(const std::string& path, std::string_view bytes);
void CopyFile(const std::string& from, const std::string& to);

// Closes every message box that a handler opens while the watcher lives, remembering its text.
// The box is the real modal one: the handler's call returns only when the box is closed.
class MessageBoxWatcher {
 public:
  MessageBoxWatcher();
  const QStringList& Texts() const { return texts_; }

 private:
  void CloseOpenBox();
  QTimer timer_;
  QStringList texts_;
};

}  // namespace drawsetup::testing_support
