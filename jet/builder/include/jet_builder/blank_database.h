// A new, empty Jet 4 (Access 2000) database holding one user table of text columns, as the Jet
// engine itself would make it: the four catalog tables with their rows and indexes, the table
// with its column properties, no rows and no index. The bytes are the same on every build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jet/result.h"

namespace jet::builder {

// A variable-length Text column that may be null or empty, stored with Unicode compression.
struct BlankTextColumn {
  std::u16string name;
  std::uint16_t max_characters = 255;  // 1 to 255
};

// The one user table of the blank database.
struct BlankTable {
  std::u16string name;
  std::vector<BlankTextColumn> text_columns;  // in column-number order
};

// Fails with kUnsupported for a table this builder cannot lay out as Jet would: a name empty or
// longer than 64 characters, two columns of one name, no columns, a length outside 1-255, a
// table name that a catalog table has or with a character the catalog index's sort key does not
// cover (ASCII letters, digits and those of 中奖信息), or more columns than one page holds the
// definitions or the properties of.
Result<std::vector<std::uint8_t>> BuildBlankDatabase(const BlankTable& table);

}  // namespace jet::builder
