// The database file as numbered 4096-byte pages, with the file's lock and a rollback journal.
//
// Open takes an exclusive operating-system lock on the file (waiting while another connection
// holds it), checks that the path still names the locked file (a reset may have replaced it),
// and replays a journal left by an interrupted transaction. Writes happen only inside a
// transaction: Begin, WritePage/AppendPage, Commit. Until Commit returns, an interruption at any
// moment (kill -9, power loss) leaves the file as it was before Begin.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "jet/result.h"

namespace jet {

inline constexpr std::size_t kPageSize = 4096;
using Page = std::array<std::uint8_t, kPageSize>;

struct PageFileOptions {
  // How long Open waits for another connection to release the file before "database in use".
  std::chrono::milliseconds lock_wait{10000};
};

class PageFile {
 public:
  static Result<PageFile> Open(const std::filesystem::path& path);
  static Result<PageFile> Open(const std::filesystem::path& path, const PageFileOptions& options);

  PageFile(PageFile&&) noexcept;
  PageFile& operator=(PageFile&&) noexcept;
  ~PageFile();  // releases the lock; a transaction not committed is rolled back

  std::uint32_t PageCount() const;
  Status ReadPage(std::uint32_t number, Page& page) const;

  Status Begin();
  // Overwrites an existing page (number < PageCount()).
  Status WritePage(std::uint32_t number, const Page& page);
  // Adds a page at the end and returns its number.
  Result<std::uint32_t> AppendPage(const Page& page);
  // Makes every change since Begin durable (file flushed, journal removed). Either way the
  // transaction is over: on failure the file is as it was before Begin.
  Status Commit();
  // Undoes every change since Begin.
  Status Rollback();

 private:
  struct Impl;
  explicit PageFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace jet
