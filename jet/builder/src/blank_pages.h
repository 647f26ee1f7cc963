// Building blocks of a freshly made Jet 4 file: byte streams, table definitions, rows, usage
// maps, catalog index keys and the pages that hold them. Used only to build a blank database,
// whose table the builder has checked, so these take well-formed descriptions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jet/database.h"
#include "jet/result.h"
#include "page.h"
#include "table_definition.h"

namespace jet::blank {

using Bytes = std::vector<std::uint8_t>;

// Byte-wise order of index keys. Compares element by element: g++ 12's optimiser warns falsely
// about the memcmp that the default vector comparison becomes.
inline bool KeyLess(const Bytes& a, const Bytes& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](std::uint8_t x, std::uint8_t y) { return x < y; });
}

// Appends little-endian integers, doubles and UTF-16LE text to a byte vector.
class ByteWriter {
 public:
  ByteWriter& U8(std::uint8_t v);
  ByteWriter& U16(std::uint16_t v);
  ByteWriter& U32(std::uint32_t v);
  ByteWriter& Double(double v);
  ByteWriter& Raw(std::span<const std::uint8_t> bytes);
  ByteWriter& Zeros(std::size_t count);
  ByteWriter& Utf16(std::u16string_view text);
  // u16 byte length, then the UTF-16LE text: how tdefs and property blocks store names.
  ByteWriter& Name(std::u16string_view text);

  std::size_t size() const { return bytes_.size(); }
  const Bytes& bytes() const { return bytes_; }
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

struct ColumnDef {
  std::u16string name;
  ColumnType type;
  std::uint16_t length;          // bytes: Text 2 per character, fixed types their size, long 0
  std::uint8_t flags;            // 0x01 fixed, 0x02 updatable, 0x10 system, 0x20 see the notes
  std::uint8_t extra_flags = 0;  // 0x01 Unicode compression
};

struct RealIndexDef {
  std::vector<std::uint16_t> columns;  // column numbers, all ascending
  std::uint32_t page_map;              // row pointer of the usage map of its pages
  std::uint32_t root_page;
  std::uint8_t flags;  // 0x01 unique, 0x02 ignore nulls, 0x08 required, 0x80 Jet 4
  std::uint32_t distinct_keys;
};

struct LogicalIndexDef {
  std::u16string name;
  std::uint32_t number;
  std::uint32_t real_index;
  std::uint8_t kind;  // 1 primary key, 0 other
};

struct LongValueMaps {
  std::uint16_t column;
  std::uint32_t owned;  // row pointers of the two usage maps of its LVAL pages
  std::uint32_t free;
};

// A table as a tdef describes it. Columns are listed in column-number order; the tdef stores
// them sorted by name, as Jet does, with the fixed offsets and variable indexes derived here.
struct TableDef {
  std::uint8_t table_type = 'N';  // 'S' for the four Jet catalog tables, 'N' otherwise
  std::uint32_t row_count = 0;
  std::vector<ColumnDef> columns;
  std::vector<RealIndexDef> real_indexes;
  std::vector<LogicalIndexDef> logical_indexes;
  std::vector<LongValueMaps> long_value_maps;  // one per Memo/OLE column
  std::uint32_t owned_map = 0;                 // row pointers of the table's two usage maps
  std::uint32_t free_map = 0;
};

// The table in the engine's terms, as its tdef and the row encoder take it: columns numbered in
// order, with the fixed offsets and variable indexes derived from their kinds.
TableDefinition EngineDefinition(const TableDef& table);

// The tdef byte stream, from its 8-byte page header up to and including the final ff ff.
Bytes EncodeTableDefinition(const TableDef& table);
// A one-page tdef; fails when the stream does not fit on one page.
Result<Page> TableDefinitionPage(const Bytes& stream);

// The stored bytes of one column value; nullopt is null. A Boolean column's value is its
// null-mask bit: any non-null value means true.
using ColumnValue = std::optional<Bytes>;

Bytes Int32Bytes(std::int32_t v);
Bytes Int16Bytes(std::int16_t v);
Bytes DoubleBytes(double v);
// The 12-byte long-value header of a value stored whole in one LVAL row.
Bytes LongValueInOneRow(std::uint32_t length, std::uint32_t row_pointer);

// A data page: rows packed from the end of the page, slot 0 first. `owner` is the tdef page of
// the table, 0 for usage-map pages, 1 for page 1. Long-value pages carry "LVAL" instead. Fails
// when the rows do not fit.
Result<Page> DataPage(std::uint32_t owner, const std::vector<Bytes>& rows);
Result<Page> LongValuePage(const std::vector<Bytes>& rows);

// A 69-byte inline usage map covering pages 0-511, with the bits of `set` set.
Bytes UsageMap(const std::vector<std::uint32_t>& set);
// The global map of page 1, where a set bit means free: pages 0 to pages_in_use - 1 in use.
Bytes FreePageMap(std::uint32_t pages_in_use);

// Catalog index keys, ascending, under the General (legacy) sort order.
Bytes Int32Key(std::int32_t v);
// Nullopt for a character outside the small set the blank's names use: ASCII letters, digits
// and the ideographs of 中奖信息.
std::optional<Bytes> TextKey(std::u16string_view text);
// A leaf entry's row pointer: page big-endian, then the row.
Bytes IndexRowPointer(std::uint32_t page, std::uint8_t row);
// An index leaf page holding `entries` (key + pointer each), sorted here; no prefix compression.
Page IndexLeafPage(std::uint32_t tdef_page, std::vector<Bytes> entries);

// Page 0: the database header with the masked region encoded, no password, no encryption.
Page HeaderPage(double creation_date);

}  // namespace jet::blank
