// Data pages: a header, a table of row offsets, and rows packed from the end of the page down.
#pragma once

#include <cstdint>
#include <span>

#include "format/data_page_layout.h"
#include "jet/result.h"
#include "page.h"

namespace jet {

struct RowSlot {
  std::uint16_t start = 0;  // offset of the first byte in the page
  std::uint16_t end = 0;    // offset past the last byte
  bool deleted = false;
  bool overflow = false;  // the row holds a pointer to where its data went
};

// Number of rows on a data page; fails when the offset table would run past the page.
Result<unsigned> RowSlotCount(const Page& page);

// Where row `row` lies; fails when the offset table is damaged.
Result<RowSlot> GetRowSlot(const Page& page, unsigned row);

inline std::span<const std::uint8_t> RowBytes(const Page& page, const RowSlot& slot) {
  return {page.data() + slot.start, static_cast<std::size_t>(slot.end - slot.start)};
}

// A fresh data page of `owner` (a tdef page number, or 0 for a page of usage maps).
Page NewDataPage(std::uint32_t owner);

// Adds a row at the end of the offset table; fails when it does not fit.
Result<unsigned> AddRow(Page& page, std::span<const std::uint8_t> row);

// Replaces row `row` with `bytes` of any length and packs every row again; fails, leaving the
// page unchanged, when they no longer fit.
Status ReplaceRow(Page& page, unsigned row, std::span<const std::uint8_t> bytes);

}  // namespace jet

namespace jet {

class PageStore;

// Reads the page a row pointer names into `page` and finds the row there; fails when the page
// does not exist, is not a data page, or has no such row.
Result<RowSlot> ReadPointedRow(const PageStore& store, std::uint32_t pointer, Page& page);

}  // namespace jet
