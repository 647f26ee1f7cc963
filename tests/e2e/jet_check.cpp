// Reads or extends the winners table of a Jet 4 file with our engine, for the end-to-end tests:
//   e2e_jet_check read FILE            prints {"rows":[...]} (UTF-8 JSON, null for null)
//   e2e_jet_check append FILE TEXT...  appends one row per TEXT (UTF-8) to the winners table
// Exits 0 on success and 2 with the engine's message on stderr when the file does not open or
// the table cannot be read or extended.
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

#include "jet/database.h"
#include "utf8.h"

namespace {

constexpr std::u16string_view kTable = u"中奖信息";
constexpr std::u16string_view kColumn = u"中奖号码";

// Command-line texts are UTF-8; the tests pass well-formed ones only.
std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    char32_t c = byte;
    int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    if (extra > 0) c = byte & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += 1 + extra;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (char ch : utf8) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  return 2;
}

int Read(const char* file) {
  auto database = jet::Database::Open(file, u"");
  if (!database) return Fail("open: " + database.message());
  auto table = database->ReadTable(kTable);
  if (!table) return Fail("read: " + table.message());
  std::size_t column = table->columns.size();
  for (std::size_t i = 0; i < table->columns.size(); ++i) {
    if (table->columns[i].name == kColumn) column = i;
  }
  if (column == table->columns.size()) return Fail("read: no column 中奖号码");
  std::string json = "{\"rows\":[";
  for (std::size_t r = 0; r < table->rows.size(); ++r) {
    if (r > 0) json += ',';
    const jet::Value& value = table->rows[r][column];
    if (const auto* text = std::get_if<std::u16string>(&value)) {
      json += JsonString(jet::Utf8(*text));
    } else if (std::holds_alternative<std::monostate>(value)) {
      json += "null";
    } else {
      return Fail("read: a value that is not text");
    }
  }
  json += "]}\n";
  std::fputs(json.c_str(), stdout);
  return 0;
}

int Append(const char* file, int count, char** texts) {
  auto database = jet::Database::Open(file, u"");
  if (!database) return Fail("open: " + database.message());
  for (int i = 0; i < count; ++i) {
    jet::Status status =
        database->AppendRow(kTable, {{std::u16string(kColumn), FromUtf8(texts[i])}});
    if (!status) return Fail("append: " + status.message());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "read" && argc == 3) return Read(argv[2]);
  if (mode == "append" && argc >= 3) return Append(argv[2], argc - 3, argv + 3);
  std::fprintf(stderr, "usage: e2e_jet_check read FILE | append FILE TEXT...\n");
  return 1;
}
