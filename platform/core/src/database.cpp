// Connection and recordset objects over our Jet 4 engine. Texts cross into the engine as GBK
// converted to UTF-16 and come back as GBK.
#include "platform/database.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <span>
#include <variant>

#include "jet/database.h"
#include "packed_texts.h"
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
void AppendNumberText(Number value, std::string& out) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Appends a value as text, the way Jet turns values into text: numbers in decimal, True as -1.
void AppendValueText(const jet::Value& value, std::string& out) {
  struct Visitor {
    std::string& out;
    void operator()(std::monostate) const {}
    void operator()(bool b) const { out += b ? "-1" : "0"; }
    void operator()(std::int64_t n) const { AppendNumberText(n, out); }
    void operator()(double d) const { AppendNumberText(d, out); }
    void operator()(const std::u16string& text) const { AppendUtf16AsGbk(text, out); }
    void operator()(const std::vector<std::uint8_t>& bytes) const {
      out.append(bytes.begin(), bytes.end());
    }
  };
  std::visit(Visitor{out}, value);
}

// Another connection (the settings tool's reset, another reader) may hold the file's lock. The
// wait for it runs here, where the window keeps painting, rather than blocked inside the engine:
// each try takes the lock at once or fails with kInUse.
jet::Result<jet::Database> OpenWaitingWhileInUse(const std::filesystem::path& path,
                                                 std::u16string_view password) {
  jet::Result<jet::Database> opened = jet::Error{"not tried"};
  (void)WaitWhileBusy([&] {
    opened = jet::Database::Open(path, password, {.lock_wait = std::chrono::milliseconds(0)});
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
  // What `connection` points to, looked at only while it has not expired: a lock of the weak
  // pointer costs two atomic operations, and a reader asks row after row.
  const ConnectionLink* link = nullptr;
  // The open result of a SELECT, valid while the connection stays in the same session.
  bool hasResult = false;
  std::uint64_t session = 0;
  std::vector<std::u16string> columns;
  // The values as GBK texts, row after row, each row one text per column in column order.
  PackedTexts texts;
  std::size_t rowCount = 0;
  std::size_t current = 0;             // the current row, rowCount past the last
  PackedTexts::Position currentStart;  // where its first text starts
  PackedTexts::Position nextStart;     // where the next row starts, when nextKnown
  bool nextKnown = false;
  // The field name ReadFieldText looked up last, as given, and its column (npos: no such column).
  std::string lastField;
  std::size_t lastFieldColumn = std::string::npos;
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
    recordset.state_->link = connection.state_->link.get();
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
      jet::Result<std::vector<jet::Column>> columns = database.TableColumns(select->table);
      if (!columns) return false;
      for (jet::Column& column : *columns) state.columns.push_back(std::move(column.name));
      // Row by row into the packed texts: the table is never held whole as values.
      const jet::Status read =
          database.VisitRows(select->table, [&state](std::span<const jet::Value> values) {
            for (const jet::Value& value : values) {
              state.texts.Append([&value](std::string& out) { AppendValueText(value, out); });
            }
            ++state.rowCount;
            return jet::Status();
          });
      if (!read) {
        CloseResult(state);
        return false;
      }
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
    return static_cast<std::int32_t>(std::min(result->rowCount, kMax));
  }

  static bool ReadField(const Recordset& recordset, std::string_view field, std::string& text) {
    RecordsetState* result = OpenResult(recordset);
    if (!result || result->current >= result->rowCount) return false;
    const std::size_t column = ColumnNamed(*result, field);
    if (column == std::string::npos) return false;
    PackedTexts::Position at = result->currentStart;
    for (std::size_t i = 0; i < column; ++i) result->texts.Next(at);
    const std::string_view value = result->texts.Next(at);
    // Reading the last column found where the next row starts.
    if (column + 1 == result->columns.size()) {
      result->nextStart = at;
      result->nextKnown = true;
    }
    // Most values are as long as the one the caller's text held before: no reallocation, and
    // no call for a copy of a few bytes.
    if (text.size() != value.size()) text.resize(value.size());
    std::copy(value.begin(), value.end(), text.begin());
    return true;
  }

  static void MoveNext(Recordset& recordset) {
    RecordsetState* state = OpenResult(recordset);
    if (!state || state->current >= state->rowCount) return;
    if (state->nextKnown) {
      state->currentStart = state->nextStart;
    } else {
      for (std::size_t i = 0; i < state->columns.size(); ++i) {
        state->texts.Next(state->currentStart);
      }
    }
    state->nextKnown = false;
    ++state->current;
  }

  static void CloseRecordset(Recordset& recordset) { CloseResult(*recordset.state_); }

 private:
  // The result rows, or nullptr when the recordset has no open result.
  static RecordsetState* OpenResult(const Recordset& recordset) {
    RecordsetState& state = *recordset.state_;
    if (!state.hasResult || state.connection.expired()) return nullptr;
    if (!state.link->database || state.link->session != state.session) return nullptr;
    return &state;
  }

  // The column of the field, or npos. A reader asks for the same field row after row, so the
  // last answer is kept rather than converting and comparing the name each time.
  static std::size_t ColumnNamed(RecordsetState& state, std::string_view field) {
    if (field.size() == state.lastField.size() &&
        std::equal(field.begin(), field.end(), state.lastField.begin())) {
      return state.lastFieldColumn;
    }
    const std::u16string name = GbkToUtf16(field);
    std::size_t column = std::string::npos;
    for (std::size_t i = 0; i < state.columns.size(); ++i) {
      if (SameFieldName(state.columns[i], name)) {
        column = i;
        break;
      }
    }
    state.lastField.assign(field);
    state.lastFieldColumn = column;
    return column;
  }

  static void CloseResult(RecordsetState& state) {
    state.hasResult = false;
    state.columns.clear();
    state.texts.Release();
    state.rowCount = 0;
    state.current = 0;
    state.currentStart = {};
    state.nextKnown = false;
    state.lastField.clear();
    state.lastFieldColumn = std::string::npos;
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
