// Connection and recordset objects over our Jet 4 engine. Texts cross into the engine as GBK
// converted to UTF-16 and come back as GBK.
#include "platform/database.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <variant>

#include "jet/database.h"
#include "platform/busy_wait.h"
#include "platform/gbk.h"
#include "sql_statement.h"

namespace platform {

namespace {

// What a connection shares with the recordsets attached to it. A recordset holds it weakly, so
// that it never outlives the connection object it was attached to.
struct ConnectionLink {
  std::optional<jet::Database> database;
  std::uint64_t session = 0;  // changes with every open and close
};

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }

// Field names compare as Jet compares them, without regard to case.
bool SameFieldName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

template <class Number>
std::string NumberText(Number value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Values of other types read the way Jet turns them into text: numbers in decimal, True as -1.
std::string ValueAsText(const jet::Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "-1" : "0"; }
    std::string operator()(std::int64_t n) const { return NumberText(n); }
    std::string operator()(double d) const { return NumberText(d); }
    std::string operator()(const std::u16string& text) const { return Utf16ToGbk(text); }
    std::string operator()(const std::vector<std::uint8_t>& bytes) const {
      return std::string(bytes.begin(), bytes.end());
    }
  };
  return std::visit(Visitor{}, value);
}

// Another connection (the settings tool's reset, another reader) may hold the file's lock. The
// wait for it runs here, where the window keeps painting, rather than blocked inside the engine:
// each try takes the lock at once or fails with kInUse.
jet::Result<jet::Database> OpenWaitingWhileInUse(const std::filesystem::path& path,
                                                 std::u16string_view password) {
  jet::Result<jet::Database> opened = jet::Error{"not tried"};
  (void)WaitWhileBusy([&] {
    opened = jet::Database::Open(path, password, std::chrono::milliseconds(0));
    return !opened && opened.code() == jet::ErrorCode::kInUse;
  });
  return opened;
}

}  // namespace

struct DatabaseConnection::State {
  std::shared_ptr<ConnectionLink> link = std::make_shared<ConnectionLink>();
};

struct Recordset::State {
  std::weak_ptr<ConnectionLink> connection;
  // The open result of a SELECT, valid while the connection stays in the same session.
  bool hasResult = false;
  std::uint64_t session = 0;
  std::vector<std::u16string> columns;
  std::vector<std::vector<jet::Value>> rows;
  std::size_t current = 0;
};

// The operations, with access to the objects' private state.
class DatabaseAccess {
 public:
  using RecordsetState = Recordset::State;

  static bool Open(DatabaseConnection& connection, const std::string& path,
                   std::string_view password) {
    ConnectionLink& link = *connection.state_->link;
    link.database.reset();  // an open connection is closed first, releasing its file
    ++link.session;
    jet::Result<jet::Database> opened =
        OpenWaitingWhileInUse(std::filesystem::path(path), GbkToUtf16(password));
    if (!opened) return false;
    link.database.emplace(std::move(opened).value());
    ++link.session;
    return true;
  }

  static void Close(DatabaseConnection& connection) {
    ConnectionLink& link = *connection.state_->link;
    if (!link.database) return;
    link.database.reset();
    ++link.session;
  }

  static bool IsOpen(const DatabaseConnection& connection) {
    return connection.state_->link->database.has_value();
  }

  static void Attach(Recordset& recordset, DatabaseConnection& connection) {
    *recordset.state_ = RecordsetState{};
    recordset.state_->connection = connection.state_->link;
  }

  static bool Run(Recordset& recordset, std::string_view text) {
    RecordsetState& state = *recordset.state_;
    const std::shared_ptr<ConnectionLink> link = state.connection.lock();
    if (!link || !link->database) return false;

    // A new statement closes the result of the previous one, whether or not it succeeds.
    CloseResult(state);
    const std::optional<sql::Statement> statement = sql::Parse(GbkToUtf16(text));
    if (!statement) return false;
    jet::Database& database = *link->database;

    if (const auto* select = std::get_if<sql::SelectAll>(&*statement)) {
      jet::Result<jet::Table> table = database.ReadTable(select->table);
      if (!table) return false;
      for (jet::Column& column : table->columns) state.columns.push_back(std::move(column.name));
      state.rows = std::move(table->rows);
      state.hasResult = true;
      state.session = link->session;
      return true;
    }

    const auto& insert = std::get<sql::InsertRow>(*statement);
    std::vector<jet::ColumnText> values;
    for (std::size_t i = 0; i < insert.columns.size(); ++i) {
      values.push_back({insert.columns[i], insert.values[i]});
    }
    return database.AppendRow(insert.table, values).ok();
  }

  static std::int32_t RecordCount(const Recordset& recordset) {
    const RecordsetState* result = OpenResult(recordset);
    if (!result) return 0;
    constexpr std::size_t kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::min(result->rows.size(), kMax));
  }

  static bool ReadField(const Recordset& recordset, std::string_view field, std::string& text) {
    const RecordsetState* result = OpenResult(recordset);
    if (!result || result->current >= result->rows.size()) return false;
    const std::u16string name = GbkToUtf16(field);
    for (std::size_t i = 0; i < result->columns.size(); ++i) {
      if (SameFieldName(result->columns[i], name)) {
        const std::vector<jet::Value>& row = result->rows[result->current];
        text = i < row.size() ? ValueAsText(row[i]) : std::string();
        return true;
      }
    }
    return false;
  }

  static void MoveNext(Recordset& recordset) {
    if (!OpenResult(recordset)) return;
    RecordsetState& state = *recordset.state_;
    if (state.current < state.rows.size()) ++state.current;
  }

  static void CloseRecordset(Recordset& recordset) { CloseResult(*recordset.state_); }

 private:
  // The result rows, or nullptr when the recordset has no open result.
  static const RecordsetState* OpenResult(const Recordset& recordset) {
    const RecordsetState& state = *recordset.state_;
    if (!state.hasResult) return nullptr;
    const std::shared_ptr<ConnectionLink> link = state.connection.lock();
    if (!link || !link->database || link->session != state.session) return nullptr;
    return &state;
  }

  static void CloseResult(RecordsetState& state) {
    state.hasResult = false;
    state.columns.clear();
    state.rows.clear();
    state.current = 0;
  }
};

DatabaseConnection::DatabaseConnection() : state_(std::make_unique<State>()) {}
DatabaseConnection::~DatabaseConnection() = default;
bool DatabaseConnection::IsOpen() const { return DatabaseAccess::IsOpen(*this); }

Recordset::Recordset() : state_(std::make_unique<State>()) {}
Recordset::~Recordset() = default;

bool OpenConnection(DatabaseConnection& connection, const std::string& path,
                    std::string_view password) {
  return DatabaseAccess::Open(connection, path, password);
}
void AttachRecordset(Recordset& recordset, DatabaseConnection& connection) {
  DatabaseAccess::Attach(recordset, connection);
}
bool OpenRecordset(Recordset& recordset, std::string_view sql, int /*cursorType*/) {
  return DatabaseAccess::Run(recordset, sql);
}
std::int32_t GetRecordCount(const Recordset& recordset) {
  return DatabaseAccess::RecordCount(recordset);
}
bool ReadFieldText(const Recordset& recordset, std::string_view field, std::string& text) {
  return DatabaseAccess::ReadField(recordset, field, text);
}
void MoveNextRecord(Recordset& recordset) { DatabaseAccess::MoveNext(recordset); }
void CloseRecordset(Recordset& recordset) { DatabaseAccess::CloseRecordset(recordset); }
void CloseConnection(DatabaseConnection& connection) { DatabaseAccess::Close(connection); }

}  // namespace platform
