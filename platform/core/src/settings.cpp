// Settings items in the settings file. Values are GBK byte strings and pass through as bytes.
#include "platform/settings.h"

#include <chrono>

#include "os/file_system.h"
#include "os/lock.h"
#include "os/paths.h"
#include "os/replace.h"
#include "platform/busy_wait.h"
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
  const os::Result<std::string> content = os::ReadWholeFile(os::RealFileSystem(), path);
  if (!content) return {};
  return profile::ReadItem(*content, section, key);
}

bool WriteSettingsItem(const std::string& path, std::string_view section, std::string_view key,
                       std::optional<std::string_view> value) {
  if (!profile::IsWritableSectionName(section) || !profile::IsWritableKeyName(key)) return false;
  os::FileSystem& fs = os::RealFileSystem();
  // Through a link, the file it names is written, in its own folder.
  const os::Result<std::filesystem::path> file = os::FollowLinks(path);
  if (!file) return false;
  // Another program may update another item of the same file at the same moment. A holder that
  // keeps the folder longer than a short wait fails the write rather than the window. The lock
  // is held from the read to the end of the replace, which removes, under it, the temporary
  // files that killed writers left.
  os::ExclusiveLock lock(file->parent_path(), std::chrono::milliseconds(0), fs);
  if (!WaitForLock(lock) && lock.busy()) return false;
  os::Result<std::string> content = os::ReadWholeFile(fs, *file);
  // A file that exists but cannot be read is never replaced: its other items would be lost.
  if (!content && content.code() != os::ErrorCode::kNotFound) return false;
  const std::optional<std::string> changed =
      profile::WithItem(content ? *content : std::string(), section, key, value);
  if (!changed) return true;  // clearing an item that is not there
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(changed->data());
  return os::ReplaceFileAtomically(fs, *file, std::span(bytes, changed->size()),
                                   {.folder_lock = &lock})
      .ok();
}

}  // namespace platform
