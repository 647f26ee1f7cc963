/*
 * Gives tests a temporary program folder, helpers that handle files as raw bytes, and a timer that
 * answers modal message boxes. SetUp points the platform code at the folder and TearDown replaces
 * that setting, which is shared by the whole process. CopyFile goes through ReadBytes and
 * WriteBytes, so line ends stay as they are. The watcher's timer fires in the box's own event
 * loop, and its click lets the blocked handler go on.
 */
#include "test_support.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>
#include <iterator>

#include "platform/gbk.h"
#include "platform/settings.h"

namespace drawsetup::testing_support {

void ProgramFolderTest::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  platform::SetProgramFolderForTesting(FolderPath());
}

void ProgramFolderTest::TearDown() { platform::SetProgramFolderForTesting(""); }

std::string ProgramFolderTest::FolderPath() const { return folder_.path().toStdString(); }

std::string ProgramFolderTest::PathOf(std::string_view fileName) const {
  return FolderPath() + std::string(platform::kPathSeparator) + std::string(fileName);
}

std::string Gbk(std::string_view utf8) {
  // The length is passed along because a string_view need not end in a zero byte.
  return platform::QStringToGbk(
      QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

void CopyFile(const std::string& from, const std::string& to) {
  const std::string bytes = ReadBytes(from);
  // Empty bytes mean a missing or an empty source; stopping here keeps the target from being
  // truncated for nothing.
  ASSERT_FALSE(bytes.empty()) << from;
  WriteBytes(to, bytes);
}

MessageBoxWatcher::MessageBoxWatcher() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { CloseOpenBox(); });
  timer_.start(10);
}

void MessageBoxWatcher::CloseOpenBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr || !box->isVisible()) return;
  texts_ << box->text();
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  ASSERT_NE(ok, nullptr) << "a plain message box has an OK button";
  ok->click();
}

}  // namespace drawsetup::testing_support
