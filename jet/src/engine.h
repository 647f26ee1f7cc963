// The engine behind a Database: the header check, the catalog, reading tables and appending
// rows, over any PageStore.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog.h"
#include "jet/database.h"
#include "jet/result.h"
#include "page_changes.h"
#include "page_store.h"
#include "table_definition.h"

namespace jet {

class Engine {
 public:
  // Checks the header and reads the catalog.
  static Result<Engine> Open(std::unique_ptr<PageStore> store, std::u16string_view password);

  std::vector<std::u16string> UserTableNames() const;
  Result<Table> ReadTable(std::u16string_view name) const;
  Result<std::vector<Column>> TableColumns(std::u16string_view name) const;
  Status VisitRows(std::u16string_view name, const RowValuesVisitor& visit) const;
  Status AppendRow(std::u16string_view table, const std::vector<ColumnText>& values);

 private:
  explicit Engine(std::unique_ptr<PageStore> store) : store_(std::move(store)) {}
  Result<const CatalogTable*> FindTable(std::u16string_view name) const;
  // The table of that name with its definition, and its name quoted for messages.
  struct FoundTable {
    std::u16string name;
    std::string quoted;
    const TableDefinition* definition;
  };
  Result<FoundTable> Lookup(std::u16string_view name) const;
  Result<const TableDefinition*> Definition(std::uint32_t tdef_page) const;

  // Steps of AppendRow.
  static Result<std::vector<std::optional<std::u16string>>> TextsByColumn(
      const TableDefinition& tdef, const std::vector<ColumnText>& values);
  // Whether the row found room in a page the table has.
  Result<bool> PlaceInPageWithRoom(PageChanges& changes, const TableDefinition& tdef,
                                   std::span<const std::uint8_t> row) const;
  static Status PlaceInNewPage(PageChanges& changes, const TableDefinition& tdef,
                               std::span<const std::uint8_t> row);
  static Status CountOneMoreRow(PageChanges& changes, const TableDefinition& tdef);

  std::unique_ptr<PageStore> store_;
  std::vector<CatalogTable> tables_;
  // Definitions read so far. Nothing else changes them while the file is locked, and an append
  // changes only the row count, which is read afresh from the page.
  mutable std::map<std::uint32_t, TableDefinition> definitions_;
};

}  // namespace jet
