// A commit touches the database only when it is certain it can be undone:
//   1. the journal (original images of the overwritten pages, checksums of every page about to
//      be written, original and new size, the file's identity) is written beside the file,
//      flushed, and the folder flushed so that its name stays;
//   2. the pages are written into the database, which is flushed;
//   3. the journal is removed, and the folder flushed: the removal is the moment the transaction
//      counts as done, and the flush makes it stay done.
// An interruption before 2 leaves the database untouched (a torn journal is thrown away); one
// between 2 and 3 leaves a whole journal, which the next Open replays if the file still holds
// what the transaction left (see journal.h); otherwise it sets the journal aside.
//
// The states of a PageFile (Impl::state), and what holds in each:
//   kReader    The file or its volume refuses writing, so it is open read-only: pages are read,
//              a commit is refused (kReadOnly). No journal beside the file needed replaying:
//              Open refuses a file that needs one.
//   kWriter    Open for writing, between commits. The file holds page_count whole pages and
//              nothing but them, flushed; no journal beside it needs replaying.
//   kJournaling Inside Commit, in step 1: the database is untouched; the journal may be there
//              in part. A failure removes the journal and goes back to kWriter.
//   kWriting   Inside Commit, from the moment the journal is durable until its removal in step 3
//              succeeds: the file may hold any mix of old and new sectors of the transaction's
//              pages, and the journal can undo each. The removal goes to kWriter with the new
//              pages; a failure undoes the pages from the journal and goes to kWriter with the
//              old ones, or to kError when the undo fails too.
//   kError     A failed commit could not be undone: the file may hold part of it until the next
//              Open replays the journal, which stays for it. Nothing is read or written.
// In every state the connection holds the exclusive lock of the file that the path named when
// the lock was taken.
#include "page_file.h"

#include <limits>

#include "journal.h"
#include "os/lock.h"

namespace jet {

enum class PageFileState { kReader, kWriter, kJournaling, kWriting, kError };

struct PageFile::Impl {
  os::FileSystem* fs = nullptr;
  std::filesystem::path path;
  std::filesystem::path folder;
  os::File file;
  os::FileIdentity identity;
  PageFileState state = PageFileState::kWriter;
  std::uint32_t page_count = 0;  // as the file holds it

  Status CheckUsable() const {
    if (state == PageFileState::kError) {
      return Error{"a failed write could not be undone; reopen the database to repair it"};
    }
    return Status::Ok();
  }

  // A failure inside Commit: whatever reached the disk goes, as far as the state says it came.
  Status FailCommit(const Status& cause, const std::vector<std::uint8_t>& journal_bytes) {
    const std::filesystem::path journal_path = journal::PathFor(path);
    if (state == PageFileState::kJournaling) {
      (void)fs->Remove(journal_path);
      state = PageFileState::kWriter;
      return Error{"cannot write the journal of " + path.string() + ": " + cause.message(),
                   cause.code()};
    }
    // kWriting: put the original pages back from the journal's bytes.
    if (journal::Undo(*fs, file, journal_bytes)) {
      // The file is whole again. A journal left behind is harmless: it restores these same
      // images, and the next transaction's journal replaces it.
      state = PageFileState::kWriter;
      if (fs->Remove(journal_path)) (void)fs->FlushFolder(folder);
    } else {
      state = PageFileState::kError;  // the journal stays for the next Open
    }
    return Error{"cannot write " + path.string() + ": " + cause.message(), cause.code()};
  }

  Status RecoverJournal() {
    const bool read_only = state == PageFileState::kReader;
    Result<journal::Examined> examined = journal::Examine(*fs, path, &file);
    if (!examined) return examined.status();
    switch (examined->kind) {
      case journal::Kind::kNone:
        return Status::Ok();
      case journal::Kind::kUnusable:
        // Never replayed, and never of use: the database was not touched while it was written.
        if (!read_only && fs->Remove(journal::PathFor(path))) (void)fs->FlushFolder(folder);
        return Status::Ok();
      case journal::Kind::kForeign:
        // Never replayed onto this file, and kept under another name: the file it belongs to
        // may still exist, and it tells what happened. Left in place it would be overwritten by
        // the next transaction's journal, so a writable file opens only once it is set aside.
        if (Status aside = journal::SetAside(*fs, path); !aside && !read_only) {
          return Error{
              "cannot set aside " + journal::PathFor(path).string() +
                  ", a journal that does not belong to the database file: " + aside.message(),
              aside.code()};
        }
        return Status::Ok();
      case journal::Kind::kHot:
        break;
    }
    if (read_only) {
      return Error{"the database file holds an interrupted transaction and cannot be repaired: " +
                       path.string() + " is read-only",
                   ErrorCode::kReadOnly};
    }
    if (Status undone = journal::Undo(*fs, file, examined->bytes); !undone) {
      return Error{
          "cannot undo an interrupted transaction in " + path.string() + ": " + undone.message(),
          undone.code()};
    }
    if (Status removed = fs->Remove(journal::PathFor(path)); !removed) return removed;
    return fs->FlushFolder(folder);
  }

  // Opens the file at the path, read-only when it refuses writing, and locks it.
  Result<os::File> OpenAndLock(std::chrono::milliseconds wait) {
    Result<os::File> opened = fs->OpenExisting(path, os::Access::kReadWrite);
    state = PageFileState::kWriter;
    if (!opened && opened.code() == ErrorCode::kReadOnly) {
      opened = fs->OpenExisting(path, os::Access::kReadOnly);
      state = PageFileState::kReader;
    }
    if (!opened) {
      if (opened.code() == ErrorCode::kNotFound) {
        return Error{"no database file at " + path.string(), ErrorCode::kNotFound};
      }
      return opened.status();
    }
    if (Status locked = os::LockExclusive(*fs, *opened, wait); !locked) {
      if (locked.code() == ErrorCode::kInUse) return Error{"database in use", ErrorCode::kInUse};
      return Error{"cannot lock " + path.string() + ": " + locked.message(), locked.code()};
    }
    return opened;
  }
};

PageFile::PageFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PageFile::PageFile(PageFile&&) noexcept = default;
PageFile& PageFile::operator=(PageFile&&) noexcept = default;
PageFile::~PageFile() = default;

Result<PageFile> PageFile::Open(const std::filesystem::path& path, const PageFileOptions& options) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + options.lock_wait;
  auto impl = std::make_unique<Impl>();
  impl->fs = options.file_system;
  impl->path = path;
  impl->folder = path.parent_path();

  // A reset may replace the file between our open and our lock: then the lock guards a file
  // no longer at the path, and rows written into it would be lost. Open what the path names now.
  for (int attempt = 0;; ++attempt) {
    const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
    Result<os::File> file =
        impl->OpenAndLock(std::chrono::duration_cast<std::chrono::milliseconds>(left));
    if (!file) return file.status();
    Result<os::FileIdentity> locked_identity = impl->fs->IdentityOf(*file);
    if (!locked_identity) return locked_identity.status();
    Result<os::FileIdentity> named = impl->fs->IdentityOf(path);
    if (named && *named == *locked_identity) {
      impl->file = std::move(*file);
      impl->identity = *locked_identity;
      break;
    }
    if (!named && named.code() != ErrorCode::kNotFound) return named.status();
    if (attempt >= 100) {
      return Error{"database in use: the file keeps being replaced", ErrorCode::kInUse};
    }
  }

  if (Status recovered = impl->RecoverJournal(); !recovered) return recovered;
  Result<std::uint64_t> size = impl->fs->SizeOf(impl->file);
  if (!size) return size.status();
  if (*size % kPageSize != 0) {
    return Error{path.string() + " is damaged: its size of " + std::to_string(*size) +
                     " bytes is not a whole number of " + std::to_string(kPageSize) + "-byte pages",
                 ErrorCode::kDamaged};
  }
  if (*size / kPageSize > std::numeric_limits<std::uint32_t>::max()) {
    return Error{path.string() + " is too large for a database file", ErrorCode::kUnsupported};
  }
  impl->page_count = static_cast<std::uint32_t>(*size / kPageSize);
  return PageFile(std::move(impl));
}

std::uint32_t PageFile::PageCount() const { return impl_->page_count; }

Status PageFile::ReadPage(std::uint32_t number, Page& page) const {
  if (Status usable = impl_->CheckUsable(); !usable) return usable;
  if (number >= impl_->page_count) {
    return Error{"page " + std::to_string(number) + " is past the end of the file (" +
                     std::to_string(impl_->page_count) + " pages)",
                 ErrorCode::kDamaged};
  }
  return impl_->fs->ReadAt(impl_->file, std::uint64_t{number} * kPageSize, page);
}

Status PageFile::Commit(const PageWrites& pages) {
  Impl& d = *impl_;
  os::FileSystem& fs = *d.fs;
  if (Status usable = d.CheckUsable(); !usable) return usable;
  if (d.state == PageFileState::kReader) {
    return Error{"cannot change " + d.path.string() + ": the file is read-only",
                 ErrorCode::kReadOnly};
  }
  if (pages.empty()) return Status::Ok();
  if (pages.rbegin()->first == std::numeric_limits<std::uint32_t>::max()) {
    return Error{"the database file cannot grow any further", ErrorCode::kUnsupported};
  }
  const std::uint32_t new_page_count = std::max(d.page_count, pages.rbegin()->first + 1);
  Result<std::vector<std::uint8_t>> journal_bytes =
      journal::Encode(fs, d.identity, d.page_count, pages, d.file);
  if (!journal_bytes) return journal_bytes.status();
  const std::filesystem::path journal_path = journal::PathFor(d.path);

  // Step 1. Until the journal is durable the database is untouched.
  d.state = PageFileState::kJournaling;
  Status status = [&]() -> Status {
    Result<os::File> journal = fs.CreateOrTruncate(journal_path);
    if (!journal) return journal.status();
    if (Status s = fs.WriteAt(*journal, 0, *journal_bytes); !s) return s;
    if (Status s = fs.Flush(*journal); !s) return s;
    return fs.FlushFolder(d.folder);
  }();
  // Steps 2 and 3.
  if (status) {
    d.state = PageFileState::kWriting;
    status = [&]() -> Status {
      for (const auto& [number, page] : pages) {
        if (Status s = fs.WriteAt(d.file, std::uint64_t{number} * kPageSize, page); !s) return s;
      }
      if (Status s = fs.Flush(d.file); !s) return s;
      return fs.Remove(journal_path);
    }();
  }
  if (!status) return d.FailCommit(status, *journal_bytes);
  d.state = PageFileState::kWriter;
  d.page_count = new_page_count;
  // The transaction is done. Should this flush fail, a power loss could bring the journal back
  // and the next Open would undo the transaction: the file is then whole, just older.
  (void)fs.FlushFolder(d.folder);
  return Status::Ok();
}

}  // namespace jet
