// Replacing a database file whole: the new bytes go to a file of their own beside it, flushed,
// then renamed over the old name while the old file's lock is held, so that no connection has
// it open and a connection waiting for it finds the new file at the path once it gets the lock.
//
// A path that is a symbolic link is followed: the file it names is replaced, in its own folder
// so that the rename stays on one volume, and the link stays as it was.
#include <optional>

#include "jet/database.h"
#include "journal.h"
#include "os.h"

namespace jet {
namespace {

Status WriteNewFile(os::File& file, std::span<const std::uint8_t> bytes) {
  if (Status s = os::WriteAt(file, 0, bytes); !s) return s;
  return os::Flush(file);
}

// The file to be replaced, opened for writing: the replacement is a new file, which a writable
// folder would let through, so the old file's own write permission is asked here.
Result<os::File> OpenForReplacing(const std::filesystem::path& file) {
  bool read_only = false;
  Result<os::File> opened = os::OpenExisting(file, os::Access::kReadWrite, read_only);
  if (opened && read_only) {
    return Error{file.string() + " may not be written", ErrorCode::kReadOnly};
  }
  return opened;
}

// A journal that does not belong to the file being replaced (torn, stale, or left with no file
// at all) goes before the rename, and that is made to stick: the new file could come to match
// it. A whole one is set aside rather than removed, as an Open would. The old file's own journal
// may stay: it names the old file, which lives until the rename, so it can never match the new
// one.
Status RemoveJournalNotOf(const std::filesystem::path& path, const os::File* old_file) {
  Result<journal::Examined> examined = journal::Examine(path, old_file);
  if (!examined) return examined.status();
  switch (examined->kind) {
    case journal::Kind::kNone:
    case journal::Kind::kHot:
      return Status::Ok();
    case journal::Kind::kForeign:
      return journal::SetAside(path);
    case journal::Kind::kUnusable:
      break;
  }
  if (Status removed = os::Remove(journal::PathFor(path)); !removed) return removed;
  return os::FlushFolder(path.parent_path());
}

// `path` is the name the connections open, whose journal they keep beside it; `file` the file it
// names, over which the new one is renamed.
Status ReplaceLocked(const std::filesystem::path& path, const std::filesystem::path& file,
                     const os::File& old_file, const std::filesystem::path& temporary) {
  const Error in_use{"database in use", ErrorCode::kInUse};
  if (old_file.is_open()) {
    bool busy = false;
    if (Status locked = os::LockExclusive(old_file, std::chrono::milliseconds(0), busy); !locked) {
      return locked;
    }
    // Another replace may have swapped the file between our open and our lock.
    bool missing = false;
    Result<os::FileIdentity> named = os::IdentityOf(file, missing);
    Result<os::FileIdentity> locked_identity = os::IdentityOf(old_file);
    if (!named || !locked_identity || *named != *locked_identity) return in_use;
  } else if (os::Exists(file)) {
    return in_use;  // a file came to the name since we looked, and we hold no lock on it
  }
  if (Status s = RemoveJournalNotOf(path, old_file.is_open() ? &old_file : nullptr); !s) return s;
  if (Status renamed = os::Rename(temporary, file); !renamed) return renamed;
  // The new file stands. Should the folder flush fail, a power loss could bring the old file
  // back, whole: that is no worse than a reset that did not happen.
  (void)os::FlushFolder(file.parent_path());
  // A journal of the old file's interrupted transaction died with it. It is not removed here:
  // a connection to the new file may already be writing its own journal under that name. The
  // next Open of the new file finds the stale one foreign and sets it aside under its lock.
  return Status::Ok();  // closing old_file releases the lock for whoever waits on the old file
}

}  // namespace

Status ReplaceDatabaseFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  Result<std::filesystem::path> file = os::FollowLinks(path);
  if (!file) return file.status();
  // Every replace of the file takes this lock before it makes its new file and keeps it past the
  // rename, so under it no replace is between the two: a new file found beside was left by a
  // replace that was killed there.
  const os::FolderLock folder_lock(file->parent_path());
  if (folder_lock.held()) os::RemoveLeftCreatedBeside(*file);

  os::File old_file;
  std::optional<std::uint32_t> permissions;
  if (os::Exists(*file)) {
    Result<os::File> opened = OpenForReplacing(*file);
    if (!opened) return opened.status();
    Result<std::uint32_t> bits = os::PermissionsOf(*opened);
    if (!bits) return bits.status();
    permissions = *bits;  // the replacement keeps them
    old_file = std::move(*opened);
  }

  std::filesystem::path temporary;
  Result<os::File> created = os::CreateUniqueBeside(*file, temporary, permissions);
  if (!created) return created.status();
  Status status = WriteNewFile(*created, bytes);
  created->Close();
  if (status) status = ReplaceLocked(path, *file, old_file, temporary);
  if (!status) (void)os::Remove(temporary);
  return status;
}

}  // namespace jet
