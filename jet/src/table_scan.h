// Walks the live rows of a table: the pages of its owned-pages map, skipping deleted rows and
// following overflow rows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "jet/result.h"
#include "page_store.h"
#include "table_definition.h"

namespace jet {

using RowVisitor = std::function<Status(std::span<const std::uint8_t> row)>;

// Calls `visit` with each live row of the table in page and slot order; stops at its first
// failure. A table that cannot be read whole is damage (kDamaged), never a shorter table: a page
// of the map that is not a data page of this table, a map naming pages past the end of the
// file, or a row count other than the definition's (checked once every row was visited).
Status ScanRows(const PageStore& store, const TableDefinition& tdef, const RowVisitor& visit);

}  // namespace jet
