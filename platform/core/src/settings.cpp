// Settings items in the settings file. Values are GBK byte strings and pass through as bytes.
#include "platform/settings.h"

#include "platform/busy_wait.h"
#include "platform/os.h"
#include "profile_file.h"

namespace platform {

namespace {

std::string& ProgramFolderOverride() {
  static std::string folder;
  return folder;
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
  if (os::ReadRegularFile(path, content) != os::FileRead::kRead) return {};
  return profile::ReadItem(content, section, key);
}

bool WriteSettingsItem(const std::string& path, std::string_view section, std::string_view key,
                       std::optional<std::string_view> value) {
  if (!profile::IsWritableSectionName(section) || !profile::IsWritableKeyName(key)) return false;
  // Through a link, the file it names is written, in its own folder.
  const std::optional<std::filesystem::path> file = os::FollowLinks(path);
  if (!file) return false;
  // Another program may update another item of the same file at the same moment. A holder that
  // keeps the folder longer than a short wait fails the write rather than the window.
  os::ExclusiveLock lock(file->parent_path());
  if (!WaitWhileBusy([&lock] { return lock.TryAgain() == os::LockState::kBusy; })) return false;
  // A writer killed between creating its temporary file and renaming it leaves that file behind.
  // Under the lock no other writer is in the middle of its own, so every such file is stale.
  if (lock.Held()) os::RemoveStaleTemporaries(*file);
  std::string content;
  // A file that exists but cannot be read is never replaced: its other items would be lost.
  if (os::ReadRegularFile(*file, content) == os::FileRead::kUnreadable) return false;
  const std::optional<std::string> changed = profile::WithItem(content, section, key, value);
  if (!changed) return true;  // clearing an item that is not there
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(changed->data());
  return os::ReplaceFileAtomically(*file, std::span(bytes, changed->size()));
}

}  // namespace platform
