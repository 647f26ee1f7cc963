/*
 * Reads a Jet file's tables through two outside programs, a Node script that prints JSON and
 * mdb-export, and compares them with the project's own reading. MdbReaderTable parses the JSON and
 * MdbExportTable splits delimited text, each into a ReaderTable of canonical strings.
 * CanonicalForMdbReader and CanonicalForMdbExport spell our Table in the matching form. The two
 * forms differ, so a result may be compared only with its own counterpart. ExpectReadersAgree runs
 * the whole comparison for one table.
 */
#include "independent_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <variant>

#include "utf8.h"

namespace jet::testing {
namespace {

// Seventeen significant digits tell any two different doubles apart, so equal strings mean equal
// values; 0.1 becomes n:0.10000000000000001. The prefix keeps the number 1 apart from the text
// \"1\", which is written s:1.
std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "n:%.17g", value);
  return text;
}

// A JSON value as far as mdb-reader's output needs: null, booleans, numbers, texts, arrays and
// objects.
struct Json {
  // Tells which of the fields below holds the value; the others keep their defaults.
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  // Gives the first member of that name, or null if there is none, as for a value that is not an
  // object. The pointer goes into this value and lasts only as long as its members are left
  // unchanged.
  const Json* Member(const std::string& name) const {
    for (const auto& [key, value] : members) {
      if (key == name) return &value;
    }
    return nullptr;
  }
};

// Recursive descent over one shared position. A method that returns false leaves the position and
// the output where it stopped, so a failed parser and its result are not to be used further.
class JsonParser {
 public:
  explicit JsonParser(const std::string& text) : s_(text) {}

  bool Parse(Json& out) {
    if (!Value(out)) return false;
    Skip();
    // The whole text must be used up: a message printed after the JSON makes the parse fail.
    return pos_ == s_.size();
  }

 private:
  void Skip() {
    while (pos_ < s_.size() && std::strchr(" \t\r\n", s_[pos_]) != nullptr) ++pos_;
  }
  bool Literal(const char* word) {
    const std::size_t n = std::strlen(word);
    // compare() stops at the end of the text, so a cut-off \"nul\" is merely unequal and nothing
    // is read past the end.
    if (s_.compare(pos_, n, word) != 0) return false;
    pos_ += n;
    return true;
  }
  bool Hex4(std::uint32_t& value) {
    if (pos_ + 4 > s_.size()) return false;
    value = static_cast<std::uint32_t>(std::strtoul(s_.substr(pos_, 4).c_str(), nullptr, 16));
    pos_ += 4;
    return true;
  }
  bool String(std::string& out) {
    if (s_[pos_] != '"') return false;
    ++pos_;
    while (pos_ < s_.size() && s_[pos_] != '"') {
      char c = s_[pos_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) return false;
      c = s_[pos_++];
      switch (c) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          std::uint32_t code;
          if (!Hex4(code)) return false;
          if (code >= 0xD800 && code < 0xDC00 && s_.compare(pos_, 2, "\\u") == 0) {
            pos_ += 2;
            std::uint32_t low;
            if (!Hex4(low)) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          jet::AppendUtf8(out, code);
          break;
        }
        // The quote, the backslash and the slash stand for themselves after a backslash.
        default:
          out += c;
      }
    }
    // The loop also ends when the text runs out; only a closing quote makes the string complete.
    if (pos_ >= s_.size()) return false;
    ++pos_;
    return true;
  }
  // The items of an array or object after its opening bracket, up to `close`; `item` reads one.
  template <class Item>
  bool Items(char close, Item item) {
    ++pos_;
    Skip();
    // An empty list has to be caught before the loop, which begins by demanding an item.
    if (pos_ < s_.size() && s_[pos_] == close) return ++pos_, true;
    while (true) {
      if (!item()) return false;
      Skip();
      if (pos_ >= s_.size()) return false;
      // The character after an item either closes the list or is consumed as the separator.
      if (s_[pos_++] == close) return true;
    }
  }
  // The first character decides the kind. Callers pass a fresh Json, so null needs no assignment:
  // kNull is the default.
  bool Value(Json& out) {
    Skip();
    if (pos_ >= s_.size()) return false;
    const char c = s_[pos_];
    if (c == 'n') return Literal("null");
    if (c == 't' || c == 'f') {
      out.kind = Json::kBool;
      out.boolean = c == 't';
      return Literal(c == 't' ? "true" : "false");
    }
    if (c == '"') {
      out.kind = Json::kString;
      return String(out.text);
    }
    if (c == '[') {
      out.kind = Json::kArray;
      return Items(']', [&] {
        out.items.emplace_back();
        // The item is parsed in place. The reference stays good because the nested call appends
        // only to the item's own vectors, not to this one.
        return Value(out.items.back());
      });
    }
    if (c == '{') {
      out.kind = Json::kObject;
      return Items('}', [&] {
        Skip();
        std::string key;
        if (pos_ >= s_.size() || !String(key)) return false;
        Skip();
        if (pos_ >= s_.size() || s_[pos_++] != ':') return false;
        out.members.emplace_back(std::move(key), Json{});
        return Value(out.members.back().second);
      });
    }
    out.kind = Json::kNumber;
    char* end = nullptr;
    out.number = std::strtod(s_.c_str() + pos_, &end);
    // Whatever matched no case above ends up here as a number; if strtod consumes nothing, the
    // text is not JSON and the parse fails.
    if (end == s_.c_str() + pos_) return false;
    pos_ = static_cast<std::size_t>(end - s_.c_str());
    return true;
  }

  // A reference, not a copy: the text must outlive the parser. It must also be the full string,
  // since strtod relies on the terminating NUL.
  const std::string& s_;
  std::size_t pos_ = 0;
};

// The prefix carries the type, so b:true and the text s:true stay different. Arrays and objects
// become \"?\", the mark MdbReaderText gives to types outside MdbReaderDecodes.
std::string CanonicalJson(const Json& value) {
  switch (value.kind) {
    case Json::kNull:
      return "null";
    case Json::kBool:
      return value.boolean ? "b:true" : "b:false";
    case Json::kNumber:
      return Number(value.number);
    case Json::kString:
      return "s:" + value.text;
    default:
      return "?";
  }
}

// Days since 1899-12-30 as JavaScript's Date.toISOString prints them, milliseconds rounded.
std::string IsoDate(double days) {
  // 25569 days lie between 1899-12-30 and 1970-01-01. Adding 0.5 before floor rounds to the
  // nearest millisecond, before 1970 too. 25569.5 gives 43200000, noon on 1970-01-01.
  const double ms_double = std::floor((days - 25569) * 86400.0 * 1000.0 + 0.5);
  const auto ms = static_cast<long long>(ms_double);
  // Integer division cuts towards zero, so times before 1970 are rounded down by hand: -1 ms gives
  // day -1 and 86399999 ms into that day, not day 0 with a negative time.
  long long day = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  const long long ms_of_day = ms - day * 86400000;
  // Civil date from days since 1970-01-01.
  day += 719468;
  // Years are counted from 1 March here, which puts the leap day last. An era is 400 years, or
  // 146097 days. For 1970-01-01 the day is 719468, so era is 4, doe 135080, yoe 369 and doy 306.
  const long long era = (day >= 0 ? day : day - 146096) / 146097;
  const long long doe = day - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months counted from March as 0. With doy 306, mp is 10, d is 1 and m is 1.
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the year that began the March before, hence the added one: 369
  // + 1600 + 1 = 1970.
  const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char text[128];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ", y, m, d,
                ms_of_day / 3600000, ms_of_day / 60000 % 60, ms_of_day / 1000 % 60,
                ms_of_day % 1000);
  return text;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// There is no default case, so a column type not listed gives false and its values are compared as
// \"?\".
bool MdbReaderDecodes(ColumnType type) {
  switch (type) {
    case ColumnType::kBoolean:
    case ColumnType::kByte:
    case ColumnType::kInt16:
    case ColumnType::kInt32:
    case ColumnType::kMoney:
    case ColumnType::kFloat:
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
    case ColumnType::kBinary:
    case ColumnType::kText:
    case ColumnType::kOle:
    case ColumnType::kMemo:
    case ColumnType::kGuid:
    case ColumnType::kNumeric:
      return true;
  }
  return false;
}

}  // namespace

// The qualifier is needed: a plain Utf8 would find this function itself and recurse without end.
std::string Utf8(const std::u16string& text) { return jet::Utf8(text); }

// The lead byte tells how many bytes follow, and each adds six bits: C3 A9 gives (3 << 6) | 0x29 =
// 0xE9. Input is taken as well-formed and is not validated; a sequence cut off at the end only
// stops early.
std::u16string Utf16(const std::string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::uint32_t code;
    int extra;
    if (c < 0x80)
      code = c, extra = 0;
    else if (c < 0xE0)
      code = c & 0x1F, extra = 1;
    else if (c < 0xF0)
      code = c & 0x0F, extra = 2;
    else
      code = c & 0x07, extra = 3;
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i) {
      code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    // UTF-16 holds such a character as a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving
    // D83D and DE00.
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

CommandResult MdbReaderOutput(const std::filesystem::path& file, const std::string& table) {
  std::vector<std::string> args = {"node", LUCKYDRAW_TEST_MDB_READER, file.string()};
  // Without a table name the argument is left out altogether, not passed as an empty one;
  // MdbReaderTableNames depends on that form.
  if (!table.empty()) args.push_back(table);
  return RunProgram(args);
}

std::vector<std::string> MdbReaderTableNames(const std::filesystem::path& file) {
  const CommandResult read = MdbReaderOutput(file);
  Json json;
  std::vector<std::string> names;
  // A failed run and unreadable output both give an empty list, the same as a file that lists no
  // tables.
  if (read.exit_code != 0 || !JsonParser(read.out).Parse(json)) return names;
  for (const Json& item : json.items) names.push_back(item.text);
  return names;
}

std::optional<ReaderTable> MdbReaderTable(const std::filesystem::path& file,
                                          const std::string& table, std::string& error) {
  int status = 0;
  // The error stream is merged in so that a failure can quote it. It follows that a mere warning
  // also spoils the JSON and counts as a failure.
  const std::string out =
      RunCommand("node " + ShellQuote(LUCKYDRAW_TEST_MDB_READER) + " " + ShellQuote(file.string()) +
                     " " + ShellQuote(table) + " 2>&1",
                 status);
  Json json;
  if (status != 0 || !JsonParser(out).Parse(json) || json.kind != Json::kObject) {
    error = "mdb-reader failed: " + out.substr(0, 2000);
    return std::nullopt;
  }
  ReaderTable result;
  // Pointers into json, which must stay alive and unchanged until the rows are copied.
  const Json* columns = json.Member("columns");
  const Json* rows = json.Member("rows");
  const Json* count = json.Member("rowCount");
  if (!columns || !rows || !count) {
    error = "mdb-reader output lacks columns, rows or rowCount";
    return std::nullopt;
  }
  for (const Json& name : columns->items) result.columns.push_back(name.text);
  for (const Json& row : rows->items) {
    CanonicalRow canonical;
    for (const Json& value : row.items) canonical.push_back(CanonicalJson(value));
    result.rows.push_back(std::move(canonical));
  }
  // The count the script reports is kept apart from the number of rows it printed, so a caller can
  // check each.
  result.row_count = static_cast<long long>(count->number);
  return result;
}

std::optional<ReaderTable> MdbExportTable(const std::filesystem::path& file,
                                          const std::string& table, std::string& error) {
  // The command below spells these three markers out again; both places have to change together. A
  // stored value that contained a marker would be split or misread.
  static const std::string kField = "<F>", kRow = "<R>\n", kNull = "<NULL>";
  int status = 0;
  // The single quotes keep the shell from taking < and > as redirections and carry the line break
  // through unchanged.
  const std::string command = "mdb-export -Q -d '<F>' -R '<R>\n' -0 '<NULL>' -b hex " +
                              ShellQuote(file.string()) + " " + ShellQuote(table);
  // Warnings go to the error stream; it is read only when the export fails.
  const std::string out = RunCommand(command + " 2>/dev/null", status);
  if (status != 0) {
    // Runs the export a second time, now with its error stream, to get the message; status is
    // overwritten by that run.
    error = "mdb-export failed: " + RunCommand(command + " 2>&1", status).substr(0, 2000);
    return std::nullopt;
  }
  // Keeps empty parts, so n separators give n + 1 parts: a<F><F>b becomes a, an empty text and b.
  // An empty text gives one empty part.
  auto split = [](const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos;) {
      parts.push_back(text.substr(from, at - from));
      from = at + separator.size();
    }
    parts.push_back(text.substr(from));
    return parts;
  };
  // The header and every row end in kRow.
  const std::size_t header_end = out.find(kRow);
  if (header_end == std::string::npos) {
    error = "mdb-export printed no header";
    return std::nullopt;
  }
  ReaderTable result;
  result.columns = split(out.substr(0, header_end), kField);
  std::vector<std::string> rows = split(out.substr(header_end + kRow.size()), kRow);
  // As each row ends in the delimiter, the last part must be empty; text left there means the
  // output was cut short. A table without rows gives just that one empty part, which is dropped
  // below.
  if (rows.empty() || !rows.back().empty()) {
    error = "mdb-export output does not end in a row delimiter";
    return std::nullopt;
  }
  rows.pop_back();
  for (const std::string& row : rows) {
    CanonicalRow canonical;
    for (const std::string& value : split(row, kField)) {
      canonical.push_back(value == kNull ? "null" : value);
    }
    result.rows.push_back(std::move(canonical));
  }
  return result;
}

namespace {

// Our table with every value in the form `canonical(type, value)` gives.
template <class CanonicalValue>
ReaderTable CanonicalTable(const Table& table, CanonicalValue canonical) {
  // Values and columns are matched by position, so a row may not be longer than the column list.
  // row_count is not filled in here; ExpectReadersAgree checks it separately.
  ReaderTable result;
  for (const Column& column : table.columns) result.columns.push_back(Utf8(column.name));
  for (const auto& row : table.rows) {
    CanonicalRow canonical_row;
    for (std::size_t i = 0; i < row.size(); ++i) {
      canonical_row.push_back(canonical(table.columns[i].type, row[i]));
    }
    result.rows.push_back(std::move(canonical_row));
  }
  return result;
}

std::string MdbReaderText(ColumnType type, const Value& value) {
  // Tested before null, so a null in a column of such a type is \"?\" as well.
  if (!MdbReaderDecodes(type)) return "?";
  if (std::holds_alternative<std::monostate>(value)) return "null";
  if (const bool* b = std::get_if<bool>(&value)) return *b ? "b:true" : "b:false";
  // Goes through double because the JSON side does too; a large integer then loses the same digits
  // on both sides.
  if (const auto* n = std::get_if<std::int64_t>(&value)) return Number(static_cast<double>(*n));
  if (const double* d = std::get_if<double>(&value)) {
    return type == ColumnType::kDateTime ? "s:" + IsoDate(*d) : Number(*d);
  }
  if (const auto* s = std::get_if<std::u16string>(&value)) {
    std::string text = Utf8(*s);
    // 38 characters are a GUID in braces; the script's form has no braces and lower-case letters.
    if (type == ColumnType::kGuid && text.size() == 38) {
      text = text.substr(1, 36);
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return "s:" + text;
  }
  // The byte vector is the last alternative left; std::get throws if the variant ever holds
  // another.
  return "s:" + Hex(std::get<std::vector<std::uint8_t>>(value));
}

std::string MdbExportText(ColumnType type, const Value& value) {
  const bool text_type = type == ColumnType::kText || type == ColumnType::kMemo;
  const bool integer_type = type == ColumnType::kByte || type == ColumnType::kInt16 ||
                            type == ColumnType::kInt32 || type == ColumnType::kBoolean;
  // Types whose printed form is not reproduced here. MdbExportTable keeps the export's own text
  // for them, so such columns do not compare equal as they stand.
  if (!text_type && !integer_type) return "?";
  if (std::holds_alternative<std::monostate>(value)) return "null";
  if (const bool* b = std::get_if<bool>(&value)) return *b ? "1" : "0";
  if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
  if (const auto* s = std::get_if<std::u16string>(&value)) {
    // mdbtools prints "" as null, and a text only up to a NUL character.
    const std::string text = Utf8(s->substr(0, s->find(u'\0')));
    // An empty text and a null thus look alike in this form; only the mdb-reader form, with s: and
    // null, tells them apart.
    return text.empty() ? "null" : text;
  }
  return "?";
}

}  // namespace

ReaderTable CanonicalForMdbReader(const Table& table) {
  return CanonicalTable(table, MdbReaderText);
}

ReaderTable CanonicalForMdbExport(const Table& table) {
  return CanonicalTable(table, MdbExportText);
}

// Checks the file with both independent readers against our own reading of it.
void ExpectReadersAgree(const std::filesystem::path& file, const std::u16string& table_name,
                        std::size_t expected_rows) {
  auto db = Database::Open(file, u"");
  ASSERT_TRUE(db) << db.message();
  auto table = db->ReadTable(table_name);
  ASSERT_TRUE(table) << table.message();
  // Fixes the number of rows first, so that agreement on too few rows cannot pass.
  ASSERT_EQ(table->rows.size(), expected_rows);
  const std::string name = Utf8(table_name);
  std::string error;

  auto by_mdb_reader = MdbReaderTable(file, name, error);
  ASSERT_TRUE(by_mdb_reader) << error;
  EXPECT_EQ(by_mdb_reader->row_count, static_cast<long long>(expected_rows))
      << "the row count of the table definition";
  const ReaderTable ours = CanonicalForMdbReader(*table);
  // Copies are sorted because the order of rows is not part of the comparison. Duplicates remain,
  // so a row read twice still shows. Column order does count.
  std::vector<CanonicalRow> a = ours.rows, b = by_mdb_reader->rows;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(ours.columns, by_mdb_reader->columns);
  EXPECT_TRUE(a == b) << "mdb-reader reads other rows";

  auto by_mdb_export = MdbExportTable(file, name, error);
  ASSERT_TRUE(by_mdb_export) << error;
  // Needs the other canonical form, hence a second conversion of the same table; only the rows are
  // compared in this half.
  std::vector<CanonicalRow> c = CanonicalForMdbExport(*table).rows, d = by_mdb_export->rows;
  std::sort(c.begin(), c.end());
  std::sort(d.begin(), d.end());
  EXPECT_TRUE(c == d) << "mdb-export reads other rows";
}

}  // namespace jet::testing
