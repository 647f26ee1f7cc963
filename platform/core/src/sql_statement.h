// The two statement forms the system runs, and nothing else:
//   SELECT * FROM table
//   INSERT INTO table(column, ...) VALUES ('text', ...)
// Keywords in any ASCII case; identifiers bare, in backticks or in brackets; text literals in
// apostrophes with '' for an apostrophe inside. Any other text is refused as a whole, so that no
// part of it is ever run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::sql {

struct SelectAll {
  std::u16string table;
};

struct InsertRow {
  std::u16string table;
  std::vector<std::u16string> columns;
  std::vector<std::u16string> values;  // one per column, in the same order
};

using Statement = std::variant<SelectAll, InsertRow>;

// The statement, or nullopt with `error` set when the text is not one of the two forms.
std::optional<Statement> Parse(std::u16string_view text, std::string* error = nullptr);

}  // namespace platform::sql
