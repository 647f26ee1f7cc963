// Table definitions (tdef pages): the columns of a table and where its rows and maps are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/tdef_layout.h"
#include "jet/result.h"
#include "page_store.h"

namespace jet {

struct ColumnDefinition {
  std::u16string name;
  std::uint8_t type = 0;             // type code as stored
  std::uint16_t number = 0;          // bit in the null mask
  std::uint16_t variable_index = 0;  // slot in a row's offset table (variable columns)
  std::uint16_t fixed_offset = 0;    // position in the fixed area (fixed columns)
  std::uint16_t length = 0;          // bytes
  std::uint8_t flags = 0;
  std::uint8_t extended_flags = 0;
  std::uint8_t precision = 0;  // Numeric only
  std::uint8_t scale = 0;      // Numeric only

  bool fixed() const { return (flags & kColumnFixedFlag) != 0; }
};

struct TableDefinition {
  std::uint32_t page = 0;  // first tdef page, the table's id
  std::uint32_t row_count = 0;
  std::uint16_t max_columns = 0;     // columns a new row carries, deleted ones included
  std::uint16_t variable_slots = 0;  // entries in a new row's offset table
  std::uint32_t logical_index_count = 0;
  std::uint32_t real_index_count = 0;
  std::uint32_t owned_pages_map = 0;  // row pointers
  std::uint32_t free_space_map = 0;
  std::vector<ColumnDefinition> columns;  // by ascending column number
};

Result<TableDefinition> ReadTableDefinition(const PageStore& store, std::uint32_t first_page);

// Fails (kDamaged) when the definition at `first_page` says the file is longer than it is: one
// of its pages is past the end, or its owned-pages or free-space map is or names one. Damage of
// other kinds is left for reading the definition.
Status CheckDefinitionFitsFile(const PageStore& store, std::uint32_t first_page);

}  // namespace jet
