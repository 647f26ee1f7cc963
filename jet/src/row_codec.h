// Rows: decoding every column type from a row's bytes, and encoding a new row of text values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jet/database.h"
#include "jet/result.h"
#include "page_store.h"
#include "table_definition.h"

namespace jet {

// Decodes a row into one value per column of `tdef` (in its column order). With `wanted`, only
// the columns whose entry is true are decoded; the others are left null. Long values (Memo, OLE)
// are read from their pages through `store`, taking from `long_value_budget` (see
// ReadLongValue).
Status DecodeRow(const PageStore& store, const TableDefinition& tdef,
                 std::span<const std::uint8_t> row, std::vector<Value>& values,
                 std::uint64_t& long_value_budget, const std::vector<bool>* wanted = nullptr);

// The values of one row, decoded into storage kept from row to row: a scan that decodes every
// row into one ReusableRow allocates only while its texts and byte strings grow.
struct ReusableRow {
  struct Storage {
    std::u16string text;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Value> values;   // one per column of the last row decoded
  std::vector<Storage> spare;  // by column: the storage of a value that is not held in `values`
};

// Decodes a row as the DecodeRow above does, every column, into `into.values`.
Status DecodeRow(const PageStore& store, const TableDefinition& tdef,
                 std::span<const std::uint8_t> row, ReusableRow& into,
                 std::uint64_t& long_value_budget);

// Encodes a row holding `texts[i]` in column i of `tdef`, null where it is nullopt. Only
// variable-length Text columns take values; Boolean columns without a value are false.
Result<std::vector<std::uint8_t>> EncodeRow(
    const TableDefinition& tdef, const std::vector<std::optional<std::u16string>>& texts);

// Encodes a row from the stored bytes of each column of `tdef`, null where nullopt: a fixed
// column's bytes go to its offset, a variable column's to its slot, and a Boolean column is
// true when it has any value. Fails on a definition whose columns do not fit its row layout.
Result<std::vector<std::uint8_t>> EncodeStoredRow(
    const TableDefinition& tdef,
    const std::vector<std::optional<std::vector<std::uint8_t>>>& stored);

// Bytes a fixed column takes in a row's fixed area (none for Boolean, which is its null-mask bit).
std::size_t FixedSize(const ColumnDefinition& column);

// Exact decimal text of a scaled integer, as the independent readers print Money and Numeric.
std::u16string FormatDecimal(unsigned __int128 magnitude, bool negative, unsigned scale);

}  // namespace jet
