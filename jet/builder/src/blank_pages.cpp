/*
 * Lays out the pages of a new Jet 4 database, along with the row values, usage maps and index keys
 * that go on them. Fields are appended in file order through ByteWriter, so the order of the
 * chained calls is itself the format. A table goes through EngineDefinition, which numbers and
 * places its columns, then EncodeTableDefinition, which turns that into a byte stream, then
 * TableDefinitionPage, which puts the stream on a page. Index entries arrive at IndexLeafPage as
 * finished bytes and are sorted there. The functions share no mutable state, so the output depends
 * on the arguments alone.
 */
#include "blank_pages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>

#include "byte_order.h"
#include "data_page.h"
#include "format/index_page_layout.h"
#include "format/long_value_layout.h"
#include "header.h"
#include "row_codec.h"
#include "text_codec.h"
#include "usage_map.h"

namespace jet::blank {
namespace {

// Jet orders a tdef's descriptors (and logical indexes) by name; the catalog's names are plain
// ASCII, compared without regard to case.
bool NameLess(std::u16string_view a, std::u16string_view b) {
  // Folds only ASCII capitals; any other character, such as 中, is compared by its code unit.
  auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char16_t x, char16_t y) { return lower(x) < lower(y); });
}

// Returns positions rather than sorted names, so that one order can drive several parallel lists:
// the names "Name", "Id" give {1, 0}. The sort is stable, so names that differ only in case keep
// their given order and the bytes stay reproducible.
std::vector<std::size_t> NameOrder(std::size_t count, auto name_of) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return NameLess(name_of(a), name_of(b)); });
  return order;
}

}  // namespace

ByteWriter& ByteWriter::U8(std::uint8_t v) {
  bytes_.push_back(v);
  return *this;
}
ByteWriter& ByteWriter::U16(std::uint16_t v) {
  AppendU16(bytes_, v);
  return *this;
}
ByteWriter& ByteWriter::U32(std::uint32_t v) {
  AppendU32(bytes_, v);
  return *this;
}
// Stores the bit pattern unchanged, with no rounding or conversion.
ByteWriter& ByteWriter::Double(double v) {
  AppendU64(bytes_, std::bit_cast<std::uint64_t>(v));
  return *this;
}
ByteWriter& ByteWriter::Raw(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}
ByteWriter& ByteWriter::Zeros(std::size_t count) {
  bytes_.insert(bytes_.end(), count, 0);
  return *this;
}
// Compression stays off so that the text takes two bytes per code unit, which the length written
// by Name() relies on.
ByteWriter& ByteWriter::Utf16(std::u16string_view text) {
  return Raw(EncodeText(text, /*compression_allowed=*/false));
}
// The length prefix counts bytes, not characters: "Id" is preceded by 4.
ByteWriter& ByteWriter::Name(std::u16string_view text) {
  return U16(static_cast<std::uint16_t>(text.size() * 2)).Utf16(text);
}

// Fixed and variable columns are placed by two separate running counters. For a 4-byte number, a
// text and an 8-byte number, the fixed offsets of the numbers are 0 and 4, the text takes variable
// index 0, and the last column records variable index 1 because one variable column precedes it.
TableDefinition EngineDefinition(const TableDef& table) {
  TableDefinition tdef;
  tdef.row_count = table.row_count;
  tdef.max_columns = static_cast<std::uint16_t>(table.columns.size());
  tdef.logical_index_count = static_cast<std::uint32_t>(table.logical_indexes.size());
  tdef.real_index_count = static_cast<std::uint32_t>(table.real_indexes.size());
  tdef.owned_pages_map = table.owned_map;
  tdef.free_space_map = table.free_map;
  std::uint16_t fixed_offset = 0;
  std::uint16_t var_index = 0;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const ColumnDef& def = table.columns[i];
    ColumnDefinition column;
    column.name = def.name;
    column.type = static_cast<std::uint8_t>(def.type);
    column.number = static_cast<std::uint16_t>(i);
    column.length = def.length;
    column.flags = def.flags;
    column.extended_flags = def.extra_flags;
    if (column.fixed()) {
      // A fixed column records the count of variable columns before it, as Jet writes it; a
      // Boolean lives in the null mask, and Jet records offset 0 for it.
      const auto size = static_cast<std::uint16_t>(FixedSize(column));
      column.variable_index = var_index;
      // A column of size 0 also leaves fixed_offset as it was, so the next fixed column is placed
      // as if this one were absent.
      column.fixed_offset = size > 0 ? fixed_offset : std::uint16_t{0};
      fixed_offset = static_cast<std::uint16_t>(fixed_offset + size);
    } else {
      column.variable_index = var_index++;
    }
    tdef.columns.push_back(std::move(column));
  }
  // After the loop the counter equals the number of variable columns.
  tdef.variable_slots = var_index;
  return tdef;
}

Bytes EncodeTableDefinition(const TableDef& table) {
  const TableDefinition definition = EngineDefinition(table);
  const std::uint16_t column_count = definition.max_columns;

  ByteWriter w;
  // The page header: free space and next page filled in later.
  w.U8(kPageTypeTableDefinition).U8(kPageWrittenMark).U16(0).U32(0);
  w.U32(0);                                             // tdef length, patched below
  w.U32(kDefinitionMagic).U32(table.row_count).U32(0);  // rows, last autonumber
  w.U8(0x01).Zeros(3).U32(0).Zeros(8);
  w.U8(table.table_type).U16(column_count).U16(definition.variable_slots).U16(column_count);
  w.U32(static_cast<std::uint32_t>(table.logical_indexes.size()));
  w.U32(static_cast<std::uint32_t>(table.real_indexes.size()));
  w.U32(table.owned_map).U32(table.free_map);

  // Written in the order of real_indexes, as is the second block per real index below; a logical
  // index refers to its real index by number, so this list must not be sorted by name.
  for (const RealIndexDef& index : table.real_indexes) {
    w.U32(0).U32(index.distinct_keys).U32(0);
  }
  const auto columns_by_name =
      NameOrder(table.columns.size(), [&](std::size_t i) { return table.columns[i].name; });
  // Descriptors go out in name order, but each carries its own column number, so sorting them does
  // not renumber the columns.
  for (std::size_t i : columns_by_name) {
    const ColumnDefinition& column = definition.columns[i];
    w.U8(column.type).U32(kDefinitionMagic);
    w.U16(column.number).U16(column.variable_index).U16(0);
    w.U16(kGeneralSortOrder).U8(0).U8(0);  // sort order General, legacy version
    w.U8(column.flags).U8(column.extended_flags).U32(0);
    w.U16(column.fixed_offset).U16(column.length);
  }
  // The names carry no column number and are matched to descriptors by position, so this loop must
  // use the same order as the one above.
  for (std::size_t i : columns_by_name) w.Name(table.columns[i].name);

  for (const RealIndexDef& index : table.real_indexes) {
    w.U32(kRealIndexMagic);
    // Unused slots are written too, which gives each index block the same size however many
    // columns it has.
    for (std::size_t slot = 0; slot < kRealIndexColumnSlots; ++slot) {
      if (slot < index.columns.size()) {
        w.U16(index.columns[slot]).U8(0x01);  // ascending
      } else {
        w.U16(kUnusedIndexColumn).U8(0);
      }
    }
    w.U32(index.page_map).U32(index.root_page).U32(0).U8(index.flags).Zeros(5);
  }
  const auto logical_by_name = NameOrder(
      table.logical_indexes.size(), [&](std::size_t i) { return table.logical_indexes[i].name; });
  for (std::size_t i : logical_by_name) {
    const LogicalIndexDef& index = table.logical_indexes[i];
    w.U32(kDefinitionMagic).U32(index.number).U32(index.real_index);
    w.U8(0).U32(0xFFFFFFFF).U32(0);  // no related table
    w.U8(0x04).U8(0x04);             // what Jet writes for "no cascading" outside foreign keys
    w.U8(index.kind).U32(0);
  }
  // As with the columns, these names must follow the order of the logical index descriptors.
  for (std::size_t i : logical_by_name) w.Name(table.logical_indexes[i].name);

  // Long-value maps follow the descriptors' order.
  for (std::size_t i : columns_by_name) {
    // A column without long-value maps matches nothing here and adds no bytes.
    for (const LongValueMaps& maps : table.long_value_maps) {
      if (maps.column == i) w.U16(maps.column).U32(maps.owned).U32(maps.free);
    }
  }
  w.U16(kTdefEnd);

  Bytes stream = w.Take();
  // The length is known only once the whole stream has been written, so it replaces the zero put
  // in its place at the start.
  StoreU32(stream.data() + kTdefLengthOffset, static_cast<std::uint32_t>(stream.size()));
  return stream;
}

// The stream already begins with the page header, so it is copied from offset 0 and the header
// fields are then filled in over it. A definition is kept to a single page, hence the error for a
// longer stream and the next-page number of 0.
Result<Page> TableDefinitionPage(const Bytes& stream) {
  if (stream.size() > kPageSize) return Error{"the table's definition does not fit on one page"};
  Page page{};
  const std::size_t length = stream.size();
  std::copy_n(stream.begin(), length, page.begin());
  StoreU16(page.data() + kTdefFreeOffset,
           static_cast<std::uint16_t>(kPageSize - kTdefHeaderLength - length));
  StoreU32(page.data() + kTdefNextPageOffset, 0);
  return page;
}

// The casts to unsigned keep the two's complement bits, so -1 becomes four FF bytes.
Bytes Int32Bytes(std::int32_t v) { return ByteWriter().U32(static_cast<std::uint32_t>(v)).Take(); }
Bytes Int16Bytes(std::int16_t v) { return ByteWriter().U16(static_cast<std::uint16_t>(v)).Take(); }
Bytes DoubleBytes(double v) { return ByteWriter().Double(v).Take(); }

// The kind shares a 32-bit field with the length and takes its top byte, so the length must be
// below 2^24 or it would alter the kind.
Bytes LongValueInOneRow(std::uint32_t length, std::uint32_t row_pointer) {
  const std::uint32_t kind = std::uint32_t{kLongValueSingleRow} << 24;
  return ByteWriter().U32(length | kind).U32(row_pointer).U32(0).Take();
}

// Adds the rows in the order given and stops at the first one that AddRow rejects, returning that
// status instead of a partly filled page.
Result<Page> DataPage(std::uint32_t owner, const std::vector<Bytes>& rows) {
  Page page = NewDataPage(owner);
  for (const Bytes& row : rows) {
    if (auto added = AddRow(page, row); !added) return added.status();
  }
  return page;
}

// Built as a data page with a placeholder owner of 0; the owner field is then overwritten with the
// marker for long-value pages, since no table's page number goes there.
Result<Page> LongValuePage(const std::vector<Bytes>& rows) {
  auto page = DataPage(0, rows);
  if (!page) return page;
  std::copy(std::begin(kLongValuePageOwner), std::end(kLongValuePageOwner),
            page->begin() + kDataPageOwnerOffset);
  return page;
}

// One bit per page, lowest bit first: page 10 sets bit 2 of bitmap byte 1. Duplicates do no harm,
// as bits are only ORed in. Page numbers must be below kUsageMapBitmapBytes * 8, the range that an
// inline map starting at page 0 covers.
Bytes UsageMap(const std::vector<std::uint32_t>& set) {
  Bytes map(kInlineUsageMapHeader + kUsageMapBitmapBytes, 0);  // inline, start page 0
  map[0] = kInlineUsageMap;
  for (std::uint32_t page : set) {
    std::uint8_t& bits = map[kInlineUsageMapHeader + page / 8];
    bits = static_cast<std::uint8_t>(bits | (1u << (page % 8)));
  }
  return map;
}

// Treats pages 0 to pages_in_use - 1 as taken and marks the rest of the map's range free. With 10
// pages in use, bitmap byte 0 is 00 and byte 1 is FC.
Bytes FreePageMap(std::uint32_t pages_in_use) {
  constexpr std::uint32_t kPagesCovered = kUsageMapBitmapBytes * 8;
  // The min keeps the unsigned subtraction from wrapping; a file that fills or exceeds the range
  // gets a map with no free pages.
  std::vector<std::uint32_t> free(kPagesCovered - std::min(pages_in_use, kPagesCovered));
  std::iota(free.begin(), free.end(), pages_in_use);
  return UsageMap(free);
}

// Flipping the sign bit and writing the high byte first makes plain byte comparison agree with
// numeric order: -1 gives 7F 7F FF FF FF, 0 gives 7F 80 00 00 00 and 1 gives 7F 80 00 00 01.
Bytes Int32Key(std::int32_t v) {
  const std::uint32_t flipped = static_cast<std::uint32_t>(v) ^ 0x80000000u;
  return {0x7F, static_cast<std::uint8_t>(flipped >> 24), static_cast<std::uint8_t>(flipped >> 16),
          static_cast<std::uint8_t>(flipped >> 8), static_cast<std::uint8_t>(flipped)};
}

// Both "Ab1" and "aB1" give 7F 4A 4C 38 01 00, so names differing only in case share a key. Empty
// text gives 7F 01 00.
std::optional<Bytes> TextKey(std::u16string_view text) {
  // General (legacy) sort codes: letters fold case; of the ideographs only those of 中奖信息
  // are here. Every character here has a "simple" code, so no extra key sections arise.
  static constexpr std::uint8_t kLetterCodes[26] = {
      0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59, 0x5B, 0x5C, 0x5E, 0x60,
      0x62, 0x64, 0x66, 0x68, 0x69, 0x6B, 0x6D, 0x6F, 0x71, 0x73, 0x75, 0x76, 0x78};
  struct Ideograph {
    char16_t c;
    std::uint8_t code[2];
  };
  static constexpr Ideograph kIdeographs[] = {
      {u'中', {0x9F, 0x3D}}, {u'奖', {0xAA, 0xA6}}, {u'信', {0xA1, 0x06}}, {u'息', {0xB1, 0xD4}}};

  Bytes key = {0x7F};
  for (char16_t c : text) {
    if (c >= u'A' && c <= u'Z') {
      key.push_back(kLetterCodes[c - u'A']);
    } else if (c >= u'a' && c <= u'z') {
      key.push_back(kLetterCodes[c - u'a']);
    } else if (c >= u'0' && c <= u'9') {
      // Digit codes go up in steps of two from 36 to 48, just below the code of A, so digits sort
      // before letters.
      key.push_back(static_cast<std::uint8_t>(0x36 + 2 * (c - u'0')));
    } else {
      const auto* found = std::find_if(std::begin(kIdeographs), std::end(kIdeographs),
                                       [c](const Ideograph& i) { return i.c == c; });
      // A character without a known code, even a space or an underscore, fails the whole key,
      // because a guessed code could put the entry in the wrong place in the index.
      if (found == std::end(kIdeographs)) return std::nullopt;
      key.insert(key.end(), std::begin(found->code), std::end(found->code));
    }
  }
  key.push_back(0x01);
  key.push_back(0x00);
  return key;
}

// The page number is cut to three bytes, high byte first, so it must be below 2^24: page 0x123,
// row 4 gives 00 01 23 04.
Bytes IndexRowPointer(std::uint32_t page, std::uint8_t row) {
  return {static_cast<std::uint8_t>(page >> 16), static_cast<std::uint8_t>(page >> 8),
          static_cast<std::uint8_t>(page), row};
}

// Takes the entries in any order and by value, since it sorts its own copy. Together they must fit
// between kIndexEntriesStart and the end of the page.
Page IndexLeafPage(std::uint32_t tdef_page, std::vector<Bytes> entries) {
  std::sort(entries.begin(), entries.end(), KeyLess);
  Page page{};
  page[0] = kPageTypeIndexLeaf;
  page[1] = kPageWrittenMark;
  StoreU32(page.data() + kIndexOwnerOffset, tdef_page);
  // Previous, next and tail pages stay 0 (a single leaf); shared prefix length 0.
  std::size_t at = 0;
  for (const Bytes& entry : entries) {
    std::copy(entry.begin(), entry.end(),
              page.begin() + static_cast<std::ptrdiff_t>(kIndexEntriesStart + at));
    at += entry.size();
    // The bit marks where an entry ends, counted from the start of the entries; the last entry
    // gets one too. Two entries of 9 bytes set bits 9 and 18, that is bit 1 of bitmap byte 1 and
    // bit 2 of byte 2.
    page[kIndexBitmapStart + at / 8] =
        static_cast<std::uint8_t>(page[kIndexBitmapStart + at / 8] | (1u << (at % 8)));
  }
  StoreU16(page.data() + kIndexFreeOffset,
           static_cast<std::uint16_t>(kPageSize - kIndexEntriesStart - at));
  return page;
}

// The fields have no explicit offsets: each one's place follows from the bytes written before it,
// so a change in any width moves everything after it.
Page HeaderPage(double creation_date) {
  Page page{};
  ByteWriter w;
  w.Raw(kHeaderMagic);
  // The signature with its terminating NUL: 16 bytes.
  w.Raw(std::span(reinterpret_cast<const std::uint8_t*>(kJetSignature), sizeof kJetSignature));
  w.U8(kJet4Version).Zeros(3);

  // The masked region (from kHeaderMaskedOffset), in the clear; masked below.
  // Meaning unknown; the same in every Jet 4 file.
  w.Raw(std::array<std::uint8_t, 24>{0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                     0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                     0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00});
  w.Zeros(12);
  w.U16(1252);  // code page, used only by Jet 3
  w.U32(0);     // database key: pages are not encoded
  // The password field, empty: zeros masked with the integer part of the creation date.
  const auto date_mask = static_cast<std::uint32_t>(creation_date);
  // Ten 4-byte words make up the 40-byte field. The mask drops the time of day, so a date of
  // 37000.5 gives 37000; it must come from the same creation_date that is stored below, or the
  // field would no longer read as empty.
  for (int i = 0; i < 10; ++i) w.U32(date_mask);
  w.U32(0x261C);  // meaning unknown; differs per file, copied from a file the Jet engine made
  w.U16(kGeneralSortOrder).U8(0).U8(0);
  w.Double(creation_date);
  w.Zeros(30);
  // Not masked; meaning unknown, the same in every Jet 4 file.
  w.Raw(std::array<std::uint8_t, 8>{0x54, 0x06, 0x00, 0x00, 0x34, 0x2E, 0x30, 0x00});

  std::copy(w.bytes().begin(), w.bytes().end(), page.begin());
  // Runs on the assembled page, after the copy, because the fields above were written in the
  // clear.
  ToggleHeaderMask(page);

  // The last 512 bytes: 01 01, then 00 01 repeated, in every file Jet makes.
  page[kHeaderTailOffset] = 0x01;
  page[kHeaderTailOffset + 1] = 0x01;
  // Only the second byte of each pair is set, as the page starts out zeroed.
  for (std::size_t at = kHeaderTailOffset + 2; at < kPageSize; at += 2) page[at + 1] = 0x01;
  return page;
}

}  // namespace jet::blank
