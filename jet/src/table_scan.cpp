#include "table_scan.h"

#include <string>

#include "byte_order.h"
#include "data_page.h"
#include "usage_map.h"

namespace jet {
namespace {

// An overflow row points to where its data went; a chain of more hops than this is damage.
constexpr int kMaxOverflowHops = 8;

Error Damaged(const std::string& what) { return Error{what, ErrorCode::kDamaged}; }

Error OnPage(std::uint32_t number, const Status& status) {
  return Error{"page " + std::to_string(number) + ": " + status.message(), status.code()};
}

}  // namespace

Status ScanRows(const PageStore& store, const TableDefinition& tdef, const RowVisitor& visit) {
  auto pages = UsageMapPages(store, tdef.owned_pages_map);
  if (!pages) return pages.status();
  Page page;
  Page overflow_page;
  std::uint64_t rows = 0;
  for (std::uint32_t number : *pages) {
    if (Status read = store.ReadPage(number, page); !read) return read;
    // A page the map gives the table that holds something else means the map or the page is
    // damaged; skipping it would pass a table with rows missing for a whole one.
    if (page[0] != kPageTypeData || LoadU32(page.data() + kDataPageOwnerOffset) != tdef.page) {
      return Damaged("page " + std::to_string(number) +
                     " is in the table's owned-pages map but is not a data page of the table");
    }
    auto count = RowSlotCount(page);
    if (!count) return OnPage(number, count.status());
    for (unsigned i = 0; i < *count; ++i) {
      auto slot = GetRowSlot(page, i);
      if (!slot) return OnPage(number, slot.status());
      if (slot->deleted) continue;
      std::span<const std::uint8_t> row = RowBytes(page, *slot);
      for (int hops = 0; slot->overflow; ++hops) {
        if (hops == kMaxOverflowHops) return Damaged("overflow rows form a loop");
        if (row.size() < 4)
          return Damaged("damaged overflow row on page " + std::to_string(number));
        const std::uint32_t pointer = LoadU32(row.data());
        slot = ReadPointedRow(store, pointer, overflow_page);
        if (!slot) return Error{"overflow row: " + slot.message(), slot.code()};
        row = RowBytes(overflow_page, *slot);
      }
      ++rows;
      if (Status visited = visit(row); !visited) return visited;
    }
  }
  // Another count than the definition's means rows were lost (pages the map no longer names)
  // or the definition is damaged: either way the table is not whole.
  if (rows != tdef.row_count) {
    return Damaged("the table definition counts " + std::to_string(tdef.row_count) +
                   " rows, but its pages hold " + std::to_string(rows));
  }
  return {};
}

}  // namespace jet
