/*
 * Turns the system catalog into a list of tables, each with its name, its definition page and
 * whether it belongs to the user. The five columns needed are first found by name in the catalog's
 * own definition. ScanRows then hands over the rows, and DecodeRow is told to decode just those
 * columns. A failure of either step ends the read and keeps its error code.
 */
#include "catalog.h"

#include <string>

#include "row_codec.h"
#include "table_definition.h"
#include "table_scan.h"

namespace jet {

Result<std::vector<CatalogTable>> ReadCatalog(const PageStore& store) {
  auto tdef = ReadTableDefinition(store, kCatalogTdefPage);
  if (!tdef) return Error{"cannot read the catalog: " + tdef.message(), tdef.code()};

  const char16_t* const names[] = {u"Id", u"ParentId", u"Name", u"Type", u"Flags"};
  std::size_t index[5];
  std::vector<bool> wanted(tdef->columns.size(), false);
  for (int n = 0; n < 5; ++n) {
    std::size_t i = 0;
    while (i < tdef->columns.size() && tdef->columns[i].name != names[n]) ++i;
    if (i == tdef->columns.size()) {
      return Error{"damaged catalog: a column is missing", ErrorCode::kDamaged};
    }
    index[n] = i;
    wanted[i] = true;
  }

  std::vector<CatalogTable> tables;
  std::vector<Value> values;
  std::uint64_t no_long_values = 0;  // the columns wanted are no long values
  Status scanned = ScanRows(store, *tdef, [&](std::span<const std::uint8_t> row) -> Status {
    if (Status decoded = DecodeRow(store, *tdef, row, values, no_long_values, &wanted); !decoded)
      return decoded;
    const auto* id = std::get_if<std::int64_t>(&values[index[0]]);
    const auto* parent = std::get_if<std::int64_t>(&values[index[1]]);
    const auto* name = std::get_if<std::u16string>(&values[index[2]]);
    const auto* type = std::get_if<std::int64_t>(&values[index[3]]);
    const auto* flags = std::get_if<std::int64_t>(&values[index[4]]);
    // Rows of other object types are passed over without an error, and so are rows with a null id,
    // name or type.
    if (!id || !name || !type || *type != kTableType) return {};
    CatalogTable table;
    table.name = *name;
    table.tdef_page = static_cast<std::uint32_t>(*id) & kTableIdMask;
    // A null parent makes the table a system one, while null flags count as no flags set.
    table.user = parent && *parent == kTablesContainer &&
                 (flags == nullptr || (*flags & kSystemObjectFlags) == 0);
    tables.push_back(std::move(table));
    return {};
  });
  if (!scanned) return Error{"cannot read the catalog: " + scanned.message(), scanned.code()};
  return tables;
}

}  // namespace jet
