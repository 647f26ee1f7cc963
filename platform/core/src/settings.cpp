// Settings items in the settings file. Values are GBK byte strings and pass through as bytes.
#include "platform/settings.h"

#include <fstream>
#include <system_error>

#include "platform/busy_wait.h"
#include "platform/os.h"
#include "profile_file.h"

namespace platform {

namespace {

std::string& ProgramFolderOverride() {
  static std::string folder;
  return folder;
}

enum class FileState { kAbsent, kRead, kUnreadable };

// Reads the whole file. Anything that is not a regular file cannot be read.
FileState ReadWholeFile(const std::string& path, std::string& content) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return FileState::kAbsent;
  if (error || status.type() != std::filesystem::file_type::regular) {
    return FileState::kUnreadable;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileState::kUnreadable;
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    content.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  return in.bad() ? FileState::kUnreadable : FileState::kRead;
}

}  // namespace

void SetProgramFolderForTesting(std::string folder) { ProgramFolderOverride() = std::move(folder); }

std::string GetProgramFolder() {
  if (!ProgramFolderOverride().empty()) return ProgramFolderOverride();
  std::string folder = os::ExecutableFolder().string();
  while (folder.size() > 1 && folder.ends_with(kPathSeparator)) folder.pop_back();
  return folder;
}

std::string ReadSettingsItem(const std::string& path, std::string_view section,
                             std::string_view key) {
  std::string content;
  if (ReadWholeFile(path, content) != FileState::kRead) return {};
  return profile::ReadItem(content, section, key);
}

bool WriteSettingsItem(const std::string& path, std::string_view section, std::string_view key,
                       std::optional<std::string_view> value) {
  if (!profile::IsWritableSectionName(section) || !profile::IsWritableKeyName(key)) return false;
  // Another program may update another item of the same file at the same moment. A holder that
  // keeps the folder longer than a short wait fails the write rather than the window.
  os::ExclusiveLock lock(std::filesystem::path(path).parent_path());
  if (!WaitWhileBusy([&lock] { return lock.TryAgain() == os::LockState::kBusy; })) return false;
  // A writer killed between creating its temporary file and renaming it leaves that file behind.
  // Under the lock no other writer is in the middle of its own, so every such file is stale.
  if (lock.Held()) os::RemoveStaleTemporaries(path);
  std::string content;
  // A file that exists but cannot be read is never replaced: its other items would be lost.
  if (ReadWholeFile(path, content) == FileState::kUnreadable) return false;
  const std::optional<std::string> changed = profile::WithItem(content, section, key, value);
  if (!changed) return true;  // clearing an item that is not there
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(changed->data());
  return os::ReplaceFileAtomically(path, std::span(bytes, changed->size()));
}

}  // namespace platform
