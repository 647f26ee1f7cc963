#include "table_definition.h"

#include <algorithm>
#include <string>

#include "byte_order.h"
#include "data_page.h"
#include "text_codec.h"
#include "usage_map.h"

namespace jet {
namespace {

Error Damaged(std::uint32_t page, const std::string& what) {
  return Error{"damaged table definition at page " + std::to_string(page) + ": " + what,
               ErrorCode::kDamaged};
}

// The definition as one byte stream: the first page whole, then each continuation page after
// its own header.
Result<std::vector<std::uint8_t>> ReadStream(const PageStore& store, std::uint32_t first_page) {
  std::vector<std::uint8_t> stream;
  std::uint32_t number = first_page;
  const std::uint32_t page_count = store.PageCount();
  for (std::uint32_t pages_read = 0; number != 0; ++pages_read) {
    if (number >= page_count)
      return Damaged(first_page, "page " + std::to_string(number) + " missing");
    if (pages_read >= page_count) return Damaged(first_page, "its pages form a loop");
    Page page;
    if (Status read = store.ReadPage(number, page); !read) return read;
    if (page[0] != kPageTypeTableDefinition) {
      return Damaged(first_page, "page " + std::to_string(number) + " is not a tdef page");
    }
    stream.insert(stream.end(), page.begin() + (stream.empty() ? 0 : kTdefHeaderLength),
                  page.end());
    number = LoadU32(page.data() + kTdefNextPageOffset);
  }
  // Page 0 is the database header: a catalog entry pointing there names no definition.
  if (stream.empty()) return Damaged(first_page, "no definition page");
  const std::uint32_t declared = LoadU32(stream.data() + kTdefLengthOffset);
  if (declared < kTableHeaderEnd) return Damaged(first_page, "too short");
  if (declared < stream.size()) stream.resize(declared);
  return stream;
}

}  // namespace

Result<TableDefinition> ReadTableDefinition(const PageStore& store, std::uint32_t first_page) {
  auto read = ReadStream(store, first_page);
  if (!read) return read.status();
  const std::vector<std::uint8_t>& s = *read;
  const std::uint8_t* d = s.data();

  TableDefinition tdef;
  tdef.page = first_page;
  tdef.row_count = LoadU32(d + kTdefRowCountOffset);
  tdef.max_columns = LoadU16(d + kMaxColumnsOffset);
  tdef.variable_slots = LoadU16(d + kVariableSlotsOffset);
  const std::size_t column_count = LoadU16(d + kColumnCountOffset);
  tdef.logical_index_count = LoadU32(d + kLogicalIndexCountOffset);
  tdef.real_index_count = LoadU32(d + kRealIndexCountOffset);
  tdef.owned_pages_map = LoadU32(d + kOwnedPagesMapOffset);
  tdef.free_space_map = LoadU32(d + kFreeSpaceMapOffset);

  if (tdef.real_index_count > s.size() / kRealIndexHeaderLength) {
    return Damaged(first_page, "index count too large");
  }
  std::size_t pos = kTableHeaderEnd + std::size_t{tdef.real_index_count} * kRealIndexHeaderLength;
  if (!InRange(s.size(), pos, column_count * kColumnDescriptorLength)) {
    return Damaged(first_page, "column descriptors past the end");
  }
  tdef.columns.resize(column_count);
  for (ColumnDefinition& column : tdef.columns) {
    const std::uint8_t* c = d + pos;
    column.type = c[kColumnTypeOffset];
    column.number = LoadU16(c + kColumnNumberOffset);
    column.variable_index = LoadU16(c + kColumnVariableIndexOffset);
    column.precision = c[kColumnPrecisionOffset];
    column.scale = c[kColumnScaleOffset];
    column.flags = c[kColumnFlagsOffset];
    column.extended_flags = c[kColumnExtendedFlagsOffset];
    column.fixed_offset = LoadU16(c + kColumnFixedOffsetOffset);
    column.length = LoadU16(c + kColumnLengthOffset);
    pos += kColumnDescriptorLength;
  }
  for (ColumnDefinition& column : tdef.columns) {
    if (!InRange(s.size(), pos, 2)) return Damaged(first_page, "column names past the end");
    const std::size_t length = LoadU16(d + pos);
    pos += 2;
    if (!InRange(s.size(), pos, length)) return Damaged(first_page, "column name past the end");
    column.name = DecodeText({d + pos, length});
    pos += length;
  }
  std::sort(
      tdef.columns.begin(), tdef.columns.end(),
      [](const ColumnDefinition& a, const ColumnDefinition& b) { return a.number < b.number; });
  for (std::size_t i = 1; i < tdef.columns.size(); ++i) {
    if (tdef.columns[i].number == tdef.columns[i - 1].number) {
      return Damaged(first_page, "two columns share a number");
    }
  }
  return tdef;
}

Status CheckDefinitionFitsFile(const PageStore& store, std::uint32_t first_page) {
  const std::uint32_t page_count = store.PageCount();
  if (first_page == 0) return {};  // names no definition: reading it says so
  const auto missing = [&](std::uint32_t number) -> Status {
    return Error{"the file is cut short: page " + std::to_string(number) +
                     " of the table definition at page " + std::to_string(first_page) +
                     " is missing",
                 ErrorCode::kDamaged};
  };
  if (first_page >= page_count) return missing(first_page);
  Page page;
  std::uint32_t owned_pages_map = 0;
  std::uint32_t free_space_map = 0;
  std::uint32_t number = first_page;
  for (std::uint32_t pages_read = 0; number != 0 && pages_read < page_count; ++pages_read) {
    if (number >= page_count) return missing(number);
    if (Status read = store.ReadPage(number, page); !read) return read;
    if (page[0] != kPageTypeTableDefinition) {
      if (number == first_page) return {};
      break;
    }
    if (number == first_page) {
      owned_pages_map = LoadU32(page.data() + kOwnedPagesMapOffset);
      free_space_map = LoadU32(page.data() + kFreeSpaceMapOffset);
    }
    number = LoadU32(page.data() + kTdefNextPageOffset);
  }
  for (std::uint32_t map : {owned_pages_map, free_space_map}) {
    if (Status fits = CheckMapFitsFile(store, map, MapMeaning::kSetMeansInUse); !fits) return fits;
  }
  return {};
}

}  // namespace jet
