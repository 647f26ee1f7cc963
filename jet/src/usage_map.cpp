/*
 * Reads the set of pages out of a usage map, and sets or clears single bits in one. Both ways
 * start from a map pointer naming a page and a row, then branch on the row's first byte: the bits
 * lie in the row itself or on bitmap pages whose numbers the row lists. Reading goes through a
 * PageStore; changing goes through PageChanges, edits the pages it hands out in place, and may
 * lengthen the row or allocate a bitmap page. Both must number bits alike, from the lowest bit of
 * a byte up.
 */
#include "usage_map.h"

#include <string>

#include "byte_order.h"
#include "data_page.h"

namespace jet {
namespace {

constexpr std::size_t kBitmapPageHeader = 4;   // 05 01 00 00
// Growth rounds the whole bitmap up to a multiple of this: a 64-byte bitmap asked for byte 64
// becomes (64 / 32 + 1) * 32 = 96 bytes.
constexpr std::size_t kInlineGrowthStep = 32;  // bytes of bitmap a grown inline map gains

// Appends to `pages`, so bitmaps visited one after another build one list. With `first_page` 100,
// byte 2 holding 0x05 gives pages 116 and 118. The sum is 64 bits wide so that a high start page
// cannot wrap round to a low number.
void CollectBits(std::span<const std::uint8_t> bitmap, std::uint64_t first_page,
                 std::uint32_t page_count, std::vector<std::uint32_t>& pages) {
  for (std::size_t byte = 0; byte < bitmap.size(); ++byte) {
    const std::uint8_t bits = bitmap[byte];
    if (bits == 0) continue;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((bits & (1u << bit)) == 0) continue;
      const std::uint64_t page = first_page + 8 * byte + bit;
      // Numbers rise along the bitmap, so the first one past the file ends the scan. Set bits out
      // there are normal, as the global map marks pages past the end free.
      if (page >= page_count) return;
      pages.push_back(static_cast<std::uint32_t>(page));
    }
  }
}

Status MapError(std::uint32_t map_pointer, const std::string& what) {
  return Error{"usage map at page " + std::to_string(PointerPage(map_pointer)) + " row " +
               std::to_string(PointerRow(map_pointer)) + ": " + what};
}

}  // namespace

Result<std::vector<std::uint32_t>> UsageMapPages(const PageStore& store,
                                                 std::uint32_t map_pointer) {
  Page page;
  auto slot = ReadPointedRow(store, map_pointer, page);
  if (!slot) return Error{MapError(map_pointer, slot.message()).message()};
  const auto row = RowBytes(page, *slot);
  const std::uint32_t page_count = store.PageCount();
  std::vector<std::uint32_t> pages;
  if (row.empty()) return Error{MapError(map_pointer, "empty row").message()};
  if (row[0] == kInlineUsageMap) {
    // Must come before the start page is loaded and the header cut off, since both need five
    // bytes. A row of exactly five has an empty bitmap and gives no pages.
    if (row.size() < kInlineUsageMapHeader)
      return Error{MapError(map_pointer, "row too short").message()};
    CollectBits(row.subspan(kInlineUsageMapHeader), LoadU32(row.data() + 1), page_count, pages);
    return pages;
  }
  if (row[0] != kReferenceUsageMap) {
    return Error{MapError(map_pointer, "unknown type " + std::to_string(row[0])).message()};
  }
  const std::vector<std::uint8_t> entries(row.begin() + 1, row.end());
  for (std::size_t k = 0; k + 4 <= entries.size(); k += 4) {
    const std::uint32_t bitmap_page = LoadU32(entries.data() + k);
    const std::uint64_t first = std::uint64_t{k / 4} * kPagesPerBitmapPage;
    // A zero entry has no bitmap page and so no set bits, but it keeps its place: entry 2 starts
    // at page 65,472 whatever entry 1 holds.
    if (bitmap_page == 0 || first >= page_count) continue;
    if (bitmap_page >= page_count) {
      return Error{MapError(map_pointer, "bitmap page past the end of the file").message()};
    }
    Page bitmap;
    if (Status read = store.ReadPage(bitmap_page, bitmap); !read) return Error{read.message()};
    if (bitmap[0] != kPageTypeUsageBitmap) {
      return Error{
          MapError(map_pointer, "page " + std::to_string(bitmap_page) + " is not a bitmap page")
              .message()};
    }
    CollectBits(std::span<const std::uint8_t>(bitmap).subspan(kBitmapPageHeader), first, page_count,
                pages);
  }
  return pages;
}

Status SetUsageMapBit(PageChanges& changes, const UsageMapBitChange& change) {
  const std::uint32_t map_pointer = change.map_pointer;
  auto map_page = changes.Modify(PointerPage(map_pointer));
  if (!map_page) return MapError(map_pointer, map_page.message());
  Page& page = **map_page;
  if (page[0] != kPageTypeData) return MapError(map_pointer, "not on a data page");
  auto slot = GetRowSlot(page, PointerRow(map_pointer));
  if (!slot) return MapError(map_pointer, slot.message());
  const std::size_t length = slot->end - slot->start;
  std::uint8_t* row = page.data() + slot->start;
  if (length == 0) return MapError(map_pointer, "empty row");

  if (row[0] == kInlineUsageMap) {
    if (length < kInlineUsageMapHeader) return MapError(map_pointer, "row too short");
    const std::uint32_t start = LoadU32(row + 1);
    // The start page of an inline map stays fixed, and the unsigned subtraction below would wrap
    // for a page before it.
    if (change.page < start) return MapError(map_pointer, "page before the map's range");
    const std::uint32_t relative = change.page - start;
    // Starting at 0, page 515 is byte 64, mask 0x08.
    const std::size_t byte = relative / 8;
    const auto mask = static_cast<std::uint8_t>(1u << (relative % 8));
    const std::size_t bitmap_length = length - kInlineUsageMapHeader;
    if (byte < bitmap_length) {
      row[kInlineUsageMapHeader + byte] = change.value
                                              ? (row[kInlineUsageMapHeader + byte] | mask)
                                              : (row[kInlineUsageMapHeader + byte] & ~mask);
      return {};
    }
    // Grow the map to cover the page, as Jet lengthens a map when the file outgrows it.
    const std::size_t grown_length = (byte / kInlineGrowthStep + 1) * kInlineGrowthStep;
    std::vector<std::uint8_t> grown(row, row + length);
    grown.resize(kInlineUsageMapHeader + grown_length, 0);
    // From start 0, growing 64 bytes to 96 with `free_from` 520 leaves pages 512 to 519 clear and
    // sets 520 to 767.
    for (std::size_t b = bitmap_length; b < grown_length; ++b) {
      for (unsigned bit = 0; bit < 8; ++bit) {
        const std::uint64_t covered = std::uint64_t{start} + 8 * b + bit;
        if (covered >= change.free_from) grown[kInlineUsageMapHeader + b] |= (1u << bit);
      }
    }
    // Comes after the fill, so the requested value wins over `free_from` for this page.
    grown[kInlineUsageMapHeader + byte] = change.value
                                              ? (grown[kInlineUsageMapHeader + byte] | mask)
                                              : (grown[kInlineUsageMapHeader + byte] & ~mask);
    if (Status replaced = ReplaceRow(page, PointerRow(map_pointer), grown); !replaced) {
      return MapError(map_pointer, "cannot grow to cover page " + std::to_string(change.page) +
                                       ": " + replaced.message());
    }
    return {};
  }

  if (row[0] != kReferenceUsageMap) {
    return MapError(map_pointer, "unknown type " + std::to_string(row[0]));
  }
  // Page 40,000 is bit 7,264 of entry 1, so the row needs at least 9 bytes. A reference row is not
  // lengthened here.
  const std::size_t entry = change.page / kPagesPerBitmapPage;
  if (1 + 4 * (entry + 1) > length) {
    return MapError(map_pointer, "cannot hold page " + std::to_string(change.page));
  }
  std::uint32_t bitmap_page = LoadU32(row + 1 + 4 * entry);
  const std::uint32_t relative = change.page % kPagesPerBitmapPage;
  if (bitmap_page == 0) {
    // Without a bitmap page the range reads as clear. A `free_from` below the maximum goes on,
    // since the new page may need other bits set.
    if (!change.value && change.free_from == UINT32_MAX) return {};  // already clear
    if (!change.may_add_bitmap_page) {
      return MapError(map_pointer, "would need a new bitmap page");
    }
    Page bitmap{};
    bitmap[0] = kPageTypeUsageBitmap;
    bitmap[1] = 0x01;
    const std::uint64_t first = std::uint64_t{entry} * kPagesPerBitmapPage;
    for (std::uint32_t i = 0; i < kPagesPerBitmapPage; ++i) {
      if (first + i >= change.free_from) bitmap[kBitmapPageHeader + i / 8] |= (1u << (i % 8));
    }
    bitmap_page = changes.Allocate(bitmap);
    StoreU32(row + 1 + 4 * entry, bitmap_page);
  }
  auto bitmap = changes.Modify(bitmap_page);
  if (!bitmap) return MapError(map_pointer, bitmap.message());
  Page& bits = **bitmap;
  if (bits[0] != kPageTypeUsageBitmap) {
    return MapError(map_pointer, "page " + std::to_string(bitmap_page) + " is not a bitmap page");
  }
  std::uint8_t& target = bits[kBitmapPageHeader + relative / 8];
  const auto mask = static_cast<std::uint8_t>(1u << (relative % 8));
  target = change.value ? (target | mask) : (target & ~mask);
  return {};
}

}  // namespace jet
