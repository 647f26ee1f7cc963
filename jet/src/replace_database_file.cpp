// Replacing a database file whole, by the system's one atomic replace (os/replace.h): the new
// bytes go to a file of their own beside it, flushed, then renamed over the old name while the
// old file's lock is held, so that no connection has it open and a connection waiting for it
// finds the new file at the path once it gets the lock.
//
// A path that is a symbolic link is followed: the file it names is replaced, in its own folder
// so that the rename stays on one volume, and the link stays as it was.
#include "jet/database.h"
#include "journal.h"
#include "os/lock.h"
#include "os/paths.h"
#include "os/replace.h"

#include <optional>
#include <string_view>
#include <system_error>

namespace jet {
namespace {

// A journal that does not belong to the file being replaced (torn, stale, or left with no file
// at all) goes before the rename, and that is made to stick: the new file could come to match
// it. A whole one is set aside rather than removed, as an Open would. The old file's own journal
// may stay: it names the old file, which lives until the rename, so it can never match the new
// one.
Status RemoveJournalNotOf(os::FileSystem& fs, const std::filesystem::path& path,
                          const os::File* old_file) {
  Result<journal::Examined> examined = journal::Examine(fs, path, old_file);
  if (!examined) return examined.status();
  switch (examined->kind) {
    case journal::Kind::kNone:
    case journal::Kind::kHot:
      return Status::Ok();
    case journal::Kind::kForeign:
      return journal::SetAside(fs, path);
    case journal::Kind::kUnusable:
      break;
  }
  if (Status removed = fs.Remove(journal::PathFor(path)); !removed) return removed;
  return fs.FlushFolder(path.parent_path());
}

// Just before the rename: `path` is the name the connections open, whose journal they keep
// beside it; `file` the file it names, over which the new one is renamed.
Status TakeOverOldFile(os::FileSystem& fs, const std::filesystem::path& path,
                       const std::filesystem::path& file, const os::File* old_file) {
  const Error in_use{"database in use", ErrorCode::kInUse};
  if (old_file != nullptr) {
    // Held until the replace returns, past the rename.
    if (Status locked = os::LockExclusive(fs, *old_file, std::chrono::milliseconds(0)); !locked) {
      return locked.code() == ErrorCode::kInUse ? in_use : locked;
    }
    // Another replace may have swapped the file between our open and our lock.
    Result<os::FileIdentity> named = fs.IdentityOf(file);
    Result<os::FileIdentity> locked_identity = fs.IdentityOf(*old_file);
    if (!named || !locked_identity || *named != *locked_identity) return in_use;
  } else if (fs.Exists(file)) {
    return in_use;  // a file came to the name since we looked, and we hold no lock on it
  }
  return RemoveJournalNotOf(fs, path, old_file);
}

// Resets of an earlier version named their new file "<name>.new-<pid>-<counter>-<clock>", the
// three in decimal digits, and one killed before its rename left it there.
bool IsEarlierResetsNewFile(std::string_view name, std::string_view database_name) {
  if (!name.starts_with(database_name)) return false;
  name.remove_prefix(database_name.size());
  if (!name.starts_with(".new-")) return false;
  name.remove_prefix(5);
  for (int field = 0; field < 3; ++field) {
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits == 0) return false;
    name.remove_prefix(digits);
    if (field < 2) {
      if (!name.starts_with('-')) return false;
      name.remove_prefix(1);
    }
  }
  return name.empty();
}

// Only under the folder's lock, which every reset takes, so that none is still writing one.
void RemoveEarlierResetsNewFiles(os::FileSystem& fs, const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::directory_iterator entries(file.parent_path(), error);
  const std::string database_name = file.filename().string();
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::error_code ignored;
    if (IsEarlierResetsNewFile(entries->path().filename().string(), database_name) &&
        entries->symlink_status(ignored).type() == std::filesystem::file_type::regular) {
      (void)fs.Remove(entries->path());
    }
  }
}

}  // namespace

Status ReplaceDatabaseFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                           os::FileSystem& fs, const os::ExclusiveLock* folder_lock) {
  Result<std::filesystem::path> file = os::FollowLinks(path);
  if (!file) return file.status();
  std::optional<os::ExclusiveLock> own_lock;
  if (folder_lock == nullptr) {
    folder_lock = &own_lock.emplace(file->parent_path(), os::kWaitForever, fs);
  }
  if (folder_lock->held()) RemoveEarlierResetsNewFiles(fs, *file);
  // A journal of the old file's interrupted transaction dies with it. It is not removed here:
  // a connection to the new file may already be writing its own journal under that name. The
  // next Open of the new file finds the stale one foreign and sets it aside under its lock.
  return os::ReplaceFileAtomically(
      fs, *file, bytes,
      {.folder_lock = folder_lock, .before_rename = [&](const os::File* old_file) {
         return TakeOverOldFile(fs, path, *file, old_file);
       }});
}

}  // namespace jet
