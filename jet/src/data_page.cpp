/*
 * Reads and edits the rows of a data page, whose offset table grows up from the header while the
 * rows grow down from the page's end. RowSlotCount checks that the table fits the page, GetRowSlot
 * builds on it to find a row, and AddRow, ReplaceRow and ReadPointedRow go through both. Both
 * editing functions work on a page in memory and leave it as it was when they fail; writing it
 * back is up to the caller.
 */
#include "data_page.h"

#include <cstring>
#include <string>
#include <vector>

#include "byte_order.h"
#include "page_store.h"

namespace jet {

Result<unsigned> RowSlotCount(const Page& page) {
  const unsigned count = LoadU16(page.data() + kDataPageRowCountOffset);
  if (kDataPageSlotsOffset + 2 * std::size_t{count} > kPageSize) {
    return Error{"damaged data page: " + std::to_string(count) + " rows cannot fit",
                 ErrorCode::kDamaged};
  }
  return count;
}

Result<RowSlot> GetRowSlot(const Page& page, unsigned row) {
  auto count = RowSlotCount(page);
  if (!count) return count.status();
  if (row >= *count) {
    return Error{
        "row " + std::to_string(row) + " is not on the page (" + std::to_string(*count) + " rows)",
        ErrorCode::kDamaged};
  }
  const std::uint16_t entry = LoadU16(page.data() + kDataPageSlotsOffset + 2 * row);
  RowSlot slot;
  slot.start = entry & kRowOffsetMask;
  // Rows are packed downward, so a row ends where the one before it starts, and row 0 ends with
  // the page. With starts 4000 and 3900, row 1 covers bytes 3900 to 3999.
  slot.end = row == 0
                 ? kPageSize
                 : LoadU16(page.data() + kDataPageSlotsOffset + 2 * (row - 1)) & kRowOffsetMask;
  slot.deleted = (entry & kRowDeletedFlag) != 0;
  slot.overflow = (entry & kRowOverflowFlag) != 0;
  const std::size_t table_end = kDataPageSlotsOffset + 2 * std::size_t{*count};
  // The start may not reach into the offset table, nor lie past the row's end. An empty row, start
  // equal to end, is allowed.
  if (slot.start < table_end || slot.start > slot.end || slot.end > kPageSize) {
    return Error{"damaged data page: row " + std::to_string(row) + " lies outside the page",
                 ErrorCode::kDamaged};
  }
  return slot;
}

Page NewDataPage(std::uint32_t owner) {
  Page page{};
  page[0] = kPageTypeData;
  page[1] = kPageWrittenMark;
  StoreU16(page.data() + kDataPageFreeOffset, kEmptyDataPageFree);
  StoreU32(page.data() + kDataPageOwnerOffset, owner);
  return page;
}

Result<unsigned> AddRow(Page& page, std::span<const std::uint8_t> row) {
  auto count = RowSlotCount(page);
  if (!count) return count.status();
  const unsigned n = *count;
  if (n >= kMaxRowsPerPage) return Error{"the page holds the most rows a page can"};
  std::size_t end = kPageSize;
  if (n > 0) {
    auto last = GetRowSlot(page, n - 1);
    if (!last) return last.status();
    end = last->start;
  }
  // The table is measured with the new row's entry included: on a page of 2 rows the new row must
  // stay clear of 3 entries, 6 bytes.
  const std::size_t table_end = kDataPageSlotsOffset + 2 * (std::size_t{n} + 1);
  if (row.size() > end || end - row.size() < table_end) return Error{"the row does not fit"};
  const std::size_t start = end - row.size();
  std::memcpy(page.data() + start, row.data(), row.size());
  StoreU16(page.data() + kDataPageSlotsOffset + 2 * n, static_cast<std::uint16_t>(start));
  StoreU16(page.data() + kDataPageRowCountOffset, static_cast<std::uint16_t>(n + 1));
  StoreU16(page.data() + kDataPageFreeOffset, static_cast<std::uint16_t>(start - table_end));
  return n;
}

Status ReplaceRow(Page& page, unsigned row, std::span<const std::uint8_t> bytes) {
  auto count = RowSlotCount(page);
  if (!count) return count.status();
  const unsigned n = *count;
  if (row >= n) return Error{"row " + std::to_string(row) + " is not on the page"};
  // The rows are packed into a second page, so a row that does not fit or a damaged slot leaves
  // `page` untouched. The gap between table and rows comes out as zeros.
  Page packed{};
  std::memcpy(packed.data(), page.data(), kDataPageSlotsOffset);
  const std::size_t table_end = kDataPageSlotsOffset + 2 * std::size_t{n};
  std::size_t end = kPageSize;
  for (unsigned i = 0; i < n; ++i) {
    auto slot = GetRowSlot(page, i);
    if (!slot) return slot.status();
    const std::span<const std::uint8_t> data = i == row ? bytes : RowBytes(page, *slot);
    if (data.size() > end || end - data.size() < table_end) {
      return Error{"the page has no room for the longer row"};
    }
    end -= data.size();
    std::memcpy(packed.data() + end, data.data(), data.size());
    // The bits above the offset are carried over from the old entry, so a row keeps its deleted
    // and overflow marks when it moves, the replaced row included.
    const auto flags = static_cast<std::uint16_t>(
        LoadU16(page.data() + kDataPageSlotsOffset + 2 * i) & ~kRowOffsetMask);
    StoreU16(packed.data() + kDataPageSlotsOffset + 2 * i, static_cast<std::uint16_t>(end | flags));
  }
  StoreU16(packed.data() + kDataPageFreeOffset, static_cast<std::uint16_t>(end - table_end));
  page = packed;
  return {};
}

Result<RowSlot> ReadPointedRow(const PageStore& store, std::uint32_t pointer, Page& page) {
  const std::uint32_t number = PointerPage(pointer);
  if (number == 0 || number >= store.PageCount()) {
    return Error{"a row pointer names page " + std::to_string(number) + ", which does not exist",
                 ErrorCode::kDamaged};
  }
  if (Status read = store.ReadPage(number, page); !read) return read;
  if (page[0] != kPageTypeData) {
    return Error{"a row pointer names page " + std::to_string(number) + ", not a data page",
                 ErrorCode::kDamaged};
  }
  // A row marked deleted or overflow is no failure here; it comes back with those flags set.
  return GetRowSlot(page, PointerRow(pointer));
}

}  // namespace jet
