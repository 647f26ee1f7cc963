// Walks the live rows of a table: the pages of its owned-pages map (not the row count of the
// definition, which can be stale), skipping deleted rows and following overflow rows.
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
// failure. Pages of the map that are not data pages of this table are skipped.
Status ScanRows(const PageStore& store, const TableDefinition& tdef, const RowVisitor& visit);

}  // namespace jet
