// The database file as numbered 4096-byte pages, with the file's lock and a rollback journal.
//
// Open takes an exclusive operating-system lock on the file (waiting while another connection
// holds it), checks that the path still names the locked file (a reset may have replaced it),
// and replays a journal left by an interrupted transaction. Commit writes one transaction's
// pages, which the caller keeps until then (see PageChanges): until Commit returns, an
// interruption at any moment (kill -9, power loss) leaves the file as it was before; once it
// has returned, the new pages stay.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "jet/result.h"
#include "os/file_system.h"
#include "page.h"

namespace jet {

struct PageFileOptions {
  // How long Open waits for another connection to release the file before "database in use".
  std::chrono::milliseconds lock_wait{10000};
  // Every file operation goes through it: the real file system, unless a test stands between.
  os::FileSystem* file_system = &os::RealFileSystem();
};

class PageFile {
 public:
  static Result<PageFile> Open(const std::filesystem::path& path,
                               const PageFileOptions& options = {});

  PageFile(PageFile&&) noexcept;
  PageFile& operator=(PageFile&&) noexcept;
  ~PageFile();  // releases the lock

  std::uint32_t PageCount() const;
  Status ReadPage(std::uint32_t number, Page& page) const;

  // Writes one transaction's pages and makes them durable (journal written and flushed, pages
  // written and flushed, journal removed). On failure the file is as it was before, and the
  // connection goes on working, unless the failure could not be undone (then everything fails
  // until the next Open repairs the file). A read-only file refuses it with kReadOnly.
  Status Commit(const PageWrites& pages);

 private:
  struct Impl;
  explicit PageFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace jet
