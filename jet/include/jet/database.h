// A Jet 4 (Access 2000) database file: open, read any table, append rows to a table without
// indexes.
//
// An open Database holds an operating-system lock on the file, so that other programs of the
// system can tell it is in use. Every append is committed through a rollback journal beside the
// file, so an interrupted append leaves the row wholly present or wholly absent.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "jet/result.h"
#include "os/file_system.h"
#include "os/lock.h"

namespace jet {

// Column types as stored in a table definition.
enum class ColumnType : std::uint8_t {
  kBoolean = 0x01,
  kByte = 0x02,
  kInt16 = 0x03,
  kInt32 = 0x04,
  kMoney = 0x05,
  kFloat = 0x06,
  kDouble = 0x07,
  kDateTime = 0x08,
  kBinary = 0x09,
  kText = 0x0A,
  kOle = 0x0B,
  kMemo = 0x0C,
  kGuid = 0x0F,
  kNumeric = 0x10,
};

struct Column {
  std::u16string name;
  ColumnType type = ColumnType::kText;
  std::uint16_t max_length = 0;  // bytes, as stored (Text 255 characters = 510)
  bool fixed_length = false;
};

// Money and Numeric come back as their exact decimal text; DateTime as days since 1899-12-30.
using Value = std::variant<std::monostate,  // null
                           bool, std::int64_t, double, std::u16string, std::vector<std::uint8_t>>;

struct Table {
  std::u16string name;
  std::vector<Column> columns;
  std::vector<std::vector<Value>> rows;  // each row holds one Value per column, in column order
};

// Gets the values of each row that VisitRows reads: one per column, in column order. They live in
// storage that the read reuses for the next row, so a visitor copies what it keeps.
using RowValuesVisitor = std::function<Status(std::span<const Value> values)>;

// A value given to AppendRow: the column's name and its text, or nullopt for null.
struct ColumnText {
  std::u16string column;
  std::optional<std::u16string> text;
};

struct OpenOptions {
  // How long Open waits for another connection to release the file.
  std::chrono::milliseconds lock_wait{10000};
  // Every file operation goes through it: the real file system, unless a test stands between.
  os::FileSystem* file_system = &os::RealFileSystem();
};

class Database {
 public:
  // Opens a Jet 4 file. Refuses Jet 3, ACE, encrypted files and a password other than `password`.
  // Replays a journal left by an interrupted append before anything is read.
  // While another connection holds the file, Open waits up to `options.lock_wait` for it, then
  // fails with kInUse; a zero wait tries once.
  static Result<Database> Open(const std::filesystem::path& path, std::u16string_view password,
                               const OpenOptions& options = {});

  Database(Database&&) noexcept;
  Database& operator=(Database&&) noexcept;
  ~Database();

  // Names of the user tables (not the system tables).
  Result<std::vector<std::u16string>> UserTableNames() const;
  Result<Table> ReadTable(std::u16string_view name) const;

  // The columns of a table, in column order, as ReadTable gives them.
  Result<std::vector<Column>> TableColumns(std::u16string_view name) const;
  // Reads the rows that ReadTable gives, the same values in the same order, one row at a time:
  // page by page into storage kept from row to row, so that memory does not grow with the table
  // and a row costs no allocation of its own. Stops at the first failure, the visitor's
  // included, and returns it; a damaged table fails as ReadTable fails, perhaps after some rows.
  Status VisitRows(std::u16string_view name, const RowValuesVisitor& visit) const;

  // Appends one row; columns not named are null. Only tables without indexes take appends.
  Status AppendRow(std::u16string_view table, const std::vector<ColumnText>& values);

 private:
  struct Impl;
  explicit Database(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace jet

namespace jet {

// Replaces the database file at `path` with `bytes` atomically (temporary file, flush, rename)
// while holding the file's lock; fails, leaving the old file untouched, when a connection of
// any process holds the file open (kInUse), when the file or its folder may not be written
// (kReadOnly), when the volume is full (kNoSpace) and when something other than a regular file
// stands at the path (kUnsupported). A symbolic link at the path is followed: the file it names
// is replaced and keeps its permission bits, and the link stays. The temporary files of earlier
// replaces that were killed before their rename go first. A caller that holds the lock of the
// folder of the file (its links followed) already passes it; otherwise the replace waits for it.
Status ReplaceDatabaseFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                           os::FileSystem& fs = os::RealFileSystem(),
                           const os::ExclusiveLock* folder_lock = nullptr);

}  // namespace jet
