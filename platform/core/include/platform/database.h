// Database connection and recordset objects over a Jet 4 file, with the operations the draw
// program uses. Every operation on an object that is not open does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DatabaseConnection {
 public:
  DatabaseConnection();
  ~DatabaseConnection();
  DatabaseConnection(const DatabaseConnection&) = delete;
  DatabaseConnection& operator=(const DatabaseConnection&) = delete;
  bool IsOpen() const;

 private:
  friend class DatabaseAccess;
  struct State;
  std::unique_ptr<State> state_;
};

class Recordset {
 public:
  Recordset();
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

 private:
  friend class DatabaseAccess;
  struct State;
  std::unique_ptr<State> state_;
};

// True when the Jet 4 database at `path` (a native path) is open on the connection.
// `password` is a GBK text.
bool OpenConnection(DatabaseConnection& connection, const std::string& path,
                    std::string_view password);
void AttachRecordset(Recordset& recordset, DatabaseConnection& connection);
// Runs a GBK SQL text: "SELECT * FROM t" fills the recordset; "INSERT INTO t(c, ...) VALUES
// (...)" stores a row. Returns false when the statement failed (nothing was done).
bool OpenRecordset(Recordset& recordset, std::string_view sql, int cursorType = 1);
// Rows in the recordset's open result; 0 when no result is open.
std::int32_t GetRecordCount(const Recordset& recordset);
// The current row's value of the field, as GBK text; the empty text for null.
bool ReadFieldText(const Recordset& recordset, std::string_view field, std::string& text);
void MoveNextRecord(Recordset& recordset);
void CloseRecordset(Recordset& recordset);
void CloseConnection(DatabaseConnection& connection);

}  // namespace platform
