// A Jet 4 (Access 2000) database file: open, read any table, append rows to a table without
// indexes.
//
// An open Database holds an operating-system lock on the file, so that other programs of the
// system can tell it is in use. Every append is committed through a rollback journal beside the
// file, so an interrupted append leaves the row wholly present or wholly absent.
#pragma once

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

class Database {
 public:
  // Opens a Jet 4 file. Refuses Jet 3, ACE, encrypted files and a password other than `password`.
  // Replays a journal left by an interrupted append before anything is read.
  static Result<Database> Open(const std::filesystem::path& path, std::u16string_view password);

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

// The bytes of a conforming blank winners database: table 中奖信息 with the one Text(255)
// column 中奖号码, no rows, and the system tables the Jet engine itself writes.
std::vector<std::uint8_t> BuildBlankWinnersDatabase();

}  // namespace jet

namespace jet {

// Replaces the database file at `path` with `bytes` atomically (temporary file, flush, rename)
// while holding the file's lock; fails, leaving the old file untouched, when a connection of
// any process holds the file open.
Status ReplaceDatabaseFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace jet
