// Replacing a database file whole: the new bytes go to a file of their own beside it, flushed,
// then renamed over the old name while the old file's lock is held, so that no connection has
// it open and a connection waiting for it finds the new file at the path once it gets the lock.
#include "jet/database.h"
#include "journal.h"
#include "os.h"

namespace jet {
namespace {

Status WriteNewFile(os::File& file, std::span<const std::uint8_t> bytes) {
  if (Status s = os::WriteAt(file, 0, bytes); !s) return s;
  return os::Flush(file);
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

Status ReplaceLocked(const std::filesystem::path& path, const std::filesystem::path& temporary) {
  os::File old_file;
  if (os::Exists(path)) {
    bool read_only = true;
    Result<os::File> opened = os::OpenExisting(path, os::Access::kReadOnly, read_only);
    if (!opened) return opened.status();
    bool busy = false;
    if (Status locked = os::LockExclusive(*opened, std::chrono::milliseconds(0), busy); !locked) {
      return locked;
    }
    // Another replace may have swapped the file between our open and our lock.
    bool missing = false;
    Result<os::FileIdentity> named = os::IdentityOf(path, missing);
    Result<os::FileIdentity> locked_identity = os::IdentityOf(*opened);
    if (!named || !locked_identity || *named != *locked_identity)
      return Error{"database in use", ErrorCode::kInUse};
    old_file = std::move(*opened);
  }
  if (Status s = RemoveJournalNotOf(path, old_file.is_open() ? &old_file : nullptr); !s) return s;
  if (Status renamed = os::Rename(temporary, path); !renamed) return renamed;
  // The new file stands. Should the folder flush fail, a power loss could bring the old file
  // back, whole: that is no worse than a reset that did not happen.
  (void)os::FlushFolder(path.parent_path());
  // A journal of the old file's interrupted transaction died with it. It is not removed here:
  // a connection to the new file may already be writing its own journal under that name. The
  // next Open of the new file finds the stale one foreign and sets it aside under its lock.
  return Status::Ok();  // closing old_file releases the lock for whoever waits on the old file
}

}  // namespace

Status ReplaceDatabaseFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::filesystem::path temporary;
  Result<os::File> file = os::CreateUniqueBeside(path, temporary);
  if (!file) return file.status();
  Status status = WriteNewFile(*file, bytes);
  file->Close();
  if (status) status = ReplaceLocked(path, temporary);
  if (!status) (void)os::Remove(temporary);
  return status;
}

}  // namespace jet
