// Pages in general and data pages in particular: the page types, where a data page keeps its
// header and row offset table, and how a row pointer names a row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../page.h"

namespace jet {

// Byte 0 of every page is its type; byte 1 is 0x01 on every page written.
inline constexpr std::uint8_t kPageTypeData = 0x01;
inline constexpr std::uint8_t kPageTypeTableDefinition = 0x02;
inline constexpr std::uint8_t kPageTypeIndexLeaf = 0x04;
inline constexpr std::uint8_t kPageTypeUsageBitmap = 0x05;
inline constexpr std::uint8_t kPageWrittenMark = 0x01;

// Pages 0-5 have fixed roles in every Jet 4 file: header, global map, four system tdefs.
inline constexpr std::uint32_t kMinimumPages = 6;

// u16: bytes still free on the page.
inline constexpr std::size_t kDataPageFreeOffset = 2;
// u32: the tdef page of the table the rows belong to; 0 for usage maps; "LVAL" on long values.
inline constexpr std::size_t kDataPageOwnerOffset = 4;
inline constexpr std::uint8_t kLongValuePageOwner[4] = {'L', 'V', 'A', 'L'};
// u16: the number of rows.
inline constexpr std::size_t kDataPageRowCountOffset = 12;
// The row offset table, one u16 per row, row 0 first; rows are packed from the page's end down.
inline constexpr std::size_t kDataPageSlotsOffset = 14;
inline constexpr std::uint16_t kEmptyDataPageFree = kPageSize - kDataPageSlotsOffset;  // 4082

// A page holds at most this many rows: a row pointer keeps the row number in one byte.
inline constexpr unsigned kMaxRowsPerPage = 255;

// An offset table entry: the row's start in its low 13 bits, and two flags.
inline constexpr std::uint16_t kRowDeletedFlag = 0x8000;
inline constexpr std::uint16_t kRowOverflowFlag = 0x4000;  // the row holds a row pointer
inline constexpr std::uint16_t kRowOffsetMask = 0x1FFF;

// A row pointer (a little-endian u32): page number in the upper 24 bits, row number on the page
// in the lowest 8.
inline std::uint32_t PointerPage(std::uint32_t pointer) { return pointer >> 8; }
inline unsigned PointerRow(std::uint32_t pointer) { return pointer & 0xFFu; }
inline std::uint32_t MakePointer(std::uint32_t page, unsigned row) {
  return (page << 8) | (row & 0xFFu);
}
// A row pointer holds a page number in 24 bits.
inline constexpr std::uint32_t kLargestPageNumber = 0x00FFFFFF;

}  // namespace jet
