/*
 * Visits a table's rows by going through the pages in its usage map, then the slots of each page.
 * A row is handed over as a span into a local page buffer, so a visitor must copy what it wants to
 * keep.
 */
#include "table_scan.h"

#include <string>

#include "byte_order.h"
#include "data_page.h"
#include "usage_map.h"

namespace jet {
namespace {

// An overflow row points to where its data went; a chain of more hops than this is damage.
constexpr int kMaxOverflowHops = 8;

}  // namespace

Status ScanRows(const PageStore& store, const TableDefinition& tdef, const RowVisitor& visit) {
  auto pages = UsageMapPages(store, tdef.owned_pages_map);
  if (!pages) return pages.status();
  Page page;
  // Overflow data gets its own buffer, since `page` is still needed for the remaining slots.
  Page overflow_page;
  for (std::uint32_t number : *pages) {
    if (Status read = store.ReadPage(number, page); !read) return read;
    if (page[0] != kPageTypeData || LoadU32(page.data() + 4) != tdef.page) continue;
    auto count = RowSlotCount(page);
    if (!count) return Error{"page " + std::to_string(number) + ": " + count.message()};
    for (unsigned i = 0; i < *count; ++i) {
      auto slot = GetRowSlot(page, i);
      if (!slot) return Error{"page " + std::to_string(number) + ": " + slot.message()};
      if (slot->deleted) continue;
      std::span<const std::uint8_t> row = RowBytes(page, *slot);
      for (int hops = 0; slot->overflow; ++hops) {
        if (hops == kMaxOverflowHops) return Error{"overflow rows form a loop"};
        if (row.size() < 4) return Error{"damaged overflow row on page " + std::to_string(number)};
        // The pointer is copied out first: after one hop `row` lies in overflow_page, which the
        // next read overwrites. Eight hops are followed; a ninth is an error.
        const std::uint32_t pointer = LoadU32(row.data());
        slot = ReadPointedRow(store, pointer, overflow_page);
        if (!slot) return Error{"overflow row: " + slot.message()};
        row = RowBytes(overflow_page, *slot);
      }
      if (Status visited = visit(row); !visited) return visited;
    }
  }
  return {};
}

}  // namespace jet
