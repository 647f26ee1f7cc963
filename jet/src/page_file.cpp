// A transaction keeps its changed pages in memory and touches the database only in Commit:
//   1. the journal (original images of the overwritten pages, checksums of every page about to
//      be written, original and new size, the file's identity) is written beside the file,
//      flushed, and the folder flushed so it stays there;
//   2. the changed pages are written into the database, which is flushed;
//   3. the journal is removed: this is the moment the transaction counts as done.
// An interruption before 2 leaves the database untouched (a torn journal is thrown away); one
// between 2 and 3 leaves a whole journal, which the next Open replays if the file still holds
// what the transaction left (see journal.h); otherwise it sets the journal aside.
#include "page_file.h"

#include <limits>
#include <map>

#include "journal.h"
#include "os.h"

namespace jet {

struct PageFile::Impl {
  std::filesystem::path path;
  std::filesystem::path folder;
  os::File file;
  os::FileIdentity identity;
  bool read_only = false;
  std::uint32_t page_count = 0;  // as the file holds it

  bool in_transaction = false;
  std::map<std::uint32_t, Page> changed;  // pages written since Begin, by number
  std::uint32_t transaction_page_count = 0;

  // Set when a failed commit could not be undone: the file may hold part of it until the next
  // Open replays the journal, so nothing more is read or written through this connection.
  bool damaged = false;

  Status CheckUsable() const {
    if (damaged) {
      return Error{"a failed write could not be undone; reopen the database to repair it"};
    }
    return Status::Ok();
  }

  void EndTransaction() {
    changed.clear();
    in_transaction = false;
  }

  // After a failure in Commit: put the original pages back from the journal's bytes.
  void UndoFailedCommit(const std::vector<std::uint8_t>& journal_bytes) {
    if (!journal::Undo(file, journal_bytes)) {
      damaged = true;  // the journal stays for the next Open
      return;
    }
    // The file is whole again. A journal left behind is harmless: it restores these same
    // images, and the next transaction's journal replaces it.
    if (os::Remove(journal::PathFor(path))) (void)os::FlushFolder(folder);
  }

  Status RecoverJournal() {
    Result<journal::Examined> examined = journal::Examine(path, &file);
    if (!examined) return examined.status();
    switch (examined->kind) {
      case journal::Kind::kNone:
        return Status::Ok();
      case journal::Kind::kUnusable:
        // Never replayed, and never of use: the database was not touched while it was written.
        if (!read_only && os::Remove(journal::PathFor(path))) (void)os::FlushFolder(folder);
        return Status::Ok();
      case journal::Kind::kForeign:
        // Never replayed onto this file, and kept under another name: the file it belongs to
        // may still exist, and it tells what happened. Left in place it would be overwritten by
        // the next transaction's journal, so a writable file opens only once it is set aside.
        if (Status aside = journal::SetAside(path); !aside && !read_only) {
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
    if (Status undone = journal::Undo(file, examined->bytes); !undone) {
      return Error{
          "cannot undo an interrupted transaction in " + path.string() + ": " + undone.message(),
          undone.code()};
    }
    if (Status removed = os::Remove(journal::PathFor(path)); !removed) return removed;
    return os::FlushFolder(folder);
  }
};

PageFile::PageFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PageFile::PageFile(PageFile&&) noexcept = default;
PageFile& PageFile::operator=(PageFile&&) noexcept = default;
PageFile::~PageFile() = default;  // pages of an open transaction never reached the file

Result<PageFile> PageFile::Open(const std::filesystem::path& path) {
  return Open(path, PageFileOptions{});
}

Result<PageFile> PageFile::Open(const std::filesystem::path& path, const PageFileOptions& options) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + options.lock_wait;
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->folder = path.parent_path();

  // A reset may replace the file between our open and our lock: then the lock guards a file
  // no longer at the path, and rows written into it would be lost. Open what the path names now.
  for (int attempt = 0;; ++attempt) {
    Result<os::File> file = os::OpenExisting(path, os::Access::kReadWrite, impl->read_only);
    if (!file) return file.status();
    const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
    bool busy = false;
    if (Status locked = os::LockExclusive(
            *file, std::chrono::duration_cast<std::chrono::milliseconds>(left), busy);
        !locked) {
      return locked;
    }
    Result<os::FileIdentity> locked_identity = os::IdentityOf(*file);
    if (!locked_identity) return locked_identity.status();
    bool missing = false;
    Result<os::FileIdentity> named = os::IdentityOf(path, missing);
    if (named && *named == *locked_identity) {
      impl->file = std::move(*file);
      impl->identity = *locked_identity;
      break;
    }
    if (!named && !missing) return named.status();
    if (attempt >= 100) {
      return Error{"database in use: the file keeps being replaced", ErrorCode::kInUse};
    }
  }

  if (Status recovered = impl->RecoverJournal(); !recovered) return recovered;
  Result<std::uint64_t> size = os::SizeOf(impl->file);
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

std::uint32_t PageFile::PageCount() const {
  return impl_->in_transaction ? impl_->transaction_page_count : impl_->page_count;
}

Status PageFile::ReadPage(std::uint32_t number, Page& page) const {
  if (Status usable = impl_->CheckUsable(); !usable) return usable;
  if (number >= PageCount()) {
    return Error{"page " + std::to_string(number) + " is past the end of the file (" +
                     std::to_string(PageCount()) + " pages)",
                 ErrorCode::kDamaged};
  }
  if (impl_->in_transaction) {
    if (auto changed = impl_->changed.find(number); changed != impl_->changed.end()) {
      page = changed->second;
      return Status::Ok();
    }
  }
  return os::ReadAt(impl_->file, std::uint64_t{number} * kPageSize, page);
}

Status PageFile::Begin() {
  if (Status usable = impl_->CheckUsable(); !usable) return usable;
  if (impl_->in_transaction) return Error{"a transaction is already open"};
  if (impl_->read_only) {
    return Error{"cannot change " + impl_->path.string() + ": the file is read-only",
                 ErrorCode::kReadOnly};
  }
  impl_->in_transaction = true;
  impl_->transaction_page_count = impl_->page_count;
  return Status::Ok();
}

Status PageFile::WritePage(std::uint32_t number, const Page& page) {
  if (!impl_->in_transaction) return Error{"a page can be written only inside a transaction"};
  if (number >= impl_->transaction_page_count) {
    return Error{"page " + std::to_string(number) + " does not exist yet; append it"};
  }
  impl_->changed[number] = page;
  return Status::Ok();
}

Result<std::uint32_t> PageFile::AppendPage(const Page& page) {
  if (!impl_->in_transaction) return Error{"a page can be appended only inside a transaction"};
  if (impl_->transaction_page_count == std::numeric_limits<std::uint32_t>::max()) {
    return Error{"the database file cannot grow any further", ErrorCode::kUnsupported};
  }
  const std::uint32_t number = impl_->transaction_page_count++;
  impl_->changed[number] = page;
  return number;
}

Status PageFile::Commit() {
  Impl& d = *impl_;
  if (!d.in_transaction) return Error{"no transaction to commit"};
  if (d.changed.empty()) {
    d.EndTransaction();
    return Status::Ok();
  }
  const std::filesystem::path journal_path = journal::PathFor(d.path);
  Result<std::vector<std::uint8_t>> journal_bytes =
      journal::Encode(d.identity, d.page_count, d.changed, d.file);
  if (!journal_bytes) {
    d.EndTransaction();
    return journal_bytes.status();
  }

  // Step 1. Until the journal is flushed the database is untouched, so a failure here needs
  // only the journal gone.
  Status status = [&]() -> Status {
    Result<os::File> journal = os::CreateOrTruncate(journal_path);
    if (!journal) return journal.status();
    if (Status s = os::WriteAt(*journal, 0, *journal_bytes); !s) return s;
    if (Status s = os::Flush(*journal); !s) return s;
    return os::FlushFolder(d.folder);
  }();
  if (!status) {
    (void)os::Remove(journal_path);
    d.EndTransaction();
    return Error{"cannot write the journal of " + d.path.string() + ": " + status.message(),
                 status.code()};
  }

  // Steps 2 and 3.
  status = [&]() -> Status {
    for (const auto& [number, page] : d.changed) {
      if (Status s = os::WriteAt(d.file, std::uint64_t{number} * kPageSize, page); !s) return s;
    }
    if (Status s = os::Flush(d.file); !s) return s;
    return os::Remove(journal_path);
  }();
  if (!status) {
    d.UndoFailedCommit(*journal_bytes);
    d.EndTransaction();
    return Error{"cannot write " + d.path.string() + ": " + status.message(), status.code()};
  }
  // The transaction is done. Should this flush fail, a power loss could bring the journal back
  // and the next Open would undo the transaction: the file is then whole, just older.
  (void)os::FlushFolder(d.folder);
  d.page_count = d.transaction_page_count;
  d.EndTransaction();
  return Status::Ok();
}

Status PageFile::Rollback() {
  impl_->EndTransaction();
  return Status::Ok();
}

}  // namespace jet
