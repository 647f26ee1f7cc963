#include "usage_map.h"

#include <optional>
#include <string>

#include "byte_order.h"
#include "data_page.h"

namespace jet {
namespace {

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

// The first page past the end of the file that `bitmap`, whose first bit stands for
// `first_page`, marks in use: a set bit in a table's map, a clear one in the global map.
std::optional<std::uint64_t> FirstMissingInUse(std::span<const std::uint8_t> bitmap,
                                               std::uint64_t first_page, std::uint32_t page_count,
                                               MapMeaning meaning) {
  const std::uint8_t in_use_byte = meaning == MapMeaning::kSetMeansInUse ? 0x00 : 0xFF;
  const std::size_t from = page_count > first_page ? (page_count - first_page) / 8 : 0;
  for (std::size_t byte = from; byte < bitmap.size(); ++byte) {
    if (bitmap[byte] == in_use_byte) continue;
    for (unsigned bit = 0; bit < 8; ++bit) {
      const std::uint64_t page = first_page + 8 * byte + bit;
      const bool set = (bitmap[byte] & (1u << bit)) != 0;
      if (page >= page_count && set == (meaning == MapMeaning::kSetMeansInUse)) return page;
    }
  }
  return std::nullopt;
}

std::string MapName(std::uint32_t map_pointer) {
  return "usage map at page " + std::to_string(PointerPage(map_pointer)) + " row " +
         std::to_string(PointerRow(map_pointer));
}

Error MapError(std::uint32_t map_pointer, const std::string& what,
               ErrorCode code = ErrorCode::kDamaged) {
  return Error{MapName(map_pointer) + ": " + what, code};
}

Error CutShort(std::uint32_t map_pointer, const std::string& what) {
  return Error{"the file is cut short: the " + MapName(map_pointer) + " " + what,
               ErrorCode::kDamaged};
}

Error MissingInUse(std::uint32_t map_pointer, std::uint64_t page) {
  return CutShort(map_pointer, "marks page " + std::to_string(page) + " in use, which is missing");
}

}  // namespace

Result<std::vector<std::uint32_t>> UsageMapPages(const PageStore& store,
                                                 std::uint32_t map_pointer) {
  Page page;
  auto slot = ReadPointedRow(store, map_pointer, page);
  if (!slot) return MapError(map_pointer, slot.message(), slot.code());
  const auto row = RowBytes(page, *slot);
  const std::uint32_t page_count = store.PageCount();
  std::vector<std::uint32_t> pages;
  if (row.empty()) return MapError(map_pointer, "empty row");
  if (row[0] == kInlineUsageMap) {
    if (row.size() < kInlineUsageMapHeader) return MapError(map_pointer, "row too short");
    const auto bitmap = row.subspan(kInlineUsageMapHeader);
    const std::uint32_t start = LoadU32(row.data() + kInlineStartPageOffset);
    if (auto missing = FirstMissingInUse(bitmap, start, page_count, MapMeaning::kSetMeansInUse)) {
      return MissingInUse(map_pointer, *missing);
    }
    CollectBits(bitmap, start, page_count, pages);
    return pages;
  }
  if (row[0] != kReferenceUsageMap) {
    return MapError(map_pointer, "unknown type " + std::to_string(row[0]));
  }
  const std::vector<std::uint8_t> entries(row.begin() + kReferenceEntriesOffset, row.end());
  for (std::size_t k = 0; k + 4 <= entries.size(); k += 4) {
    const std::uint32_t bitmap_page = LoadU32(entries.data() + k);
    const std::uint64_t first = std::uint64_t{k / 4} * kPagesPerBitmapPage;
    if (bitmap_page == 0) continue;
    if (bitmap_page >= page_count) {
      return CutShort(map_pointer, "has its bitmap on page " + std::to_string(bitmap_page) +
                                       ", which is missing");
    }
    Page bitmap;
    if (Status read = store.ReadPage(bitmap_page, bitmap); !read) return read;
    if (bitmap[0] != kPageTypeUsageBitmap) {
      return MapError(map_pointer, "page " + std::to_string(bitmap_page) + " is not a bitmap page");
    }
    const auto bits = std::span<const std::uint8_t>(bitmap).subspan(kBitmapPageHeader);
    if (auto missing = FirstMissingInUse(bits, first, page_count, MapMeaning::kSetMeansInUse)) {
      return MissingInUse(map_pointer, *missing);
    }
    CollectBits(bits, first, page_count, pages);
  }
  return pages;
}

Status CheckMapFitsFile(const PageStore& store, std::uint32_t map_pointer, MapMeaning meaning) {
  const std::uint32_t page_count = store.PageCount();
  if (PointerPage(map_pointer) >= page_count) {
    return CutShort(map_pointer, "is on a page that is missing");
  }
  Page page;
  auto slot = ReadPointedRow(store, map_pointer, page);
  if (!slot) return slot.code() == ErrorCode::kDamaged ? Status::Ok() : slot.status();
  const auto row = RowBytes(page, *slot);
  if (row.size() >= kInlineUsageMapHeader && row[0] == kInlineUsageMap) {
    const auto bitmap = row.subspan(kInlineUsageMapHeader);
    if (auto missing = FirstMissingInUse(bitmap, LoadU32(row.data() + kInlineStartPageOffset),
                                         page_count, meaning)) {
      return MissingInUse(map_pointer, *missing);
    }
    return {};
  }
  if (row.empty() || row[0] != kReferenceUsageMap) return {};
  for (std::size_t at = kReferenceEntriesOffset; at + 4 <= row.size(); at += 4) {
    const std::uint32_t bitmap_page = LoadU32(row.data() + at);
    if (bitmap_page == 0) continue;
    if (bitmap_page >= page_count) {
      return CutShort(map_pointer, "has its bitmap on page " + std::to_string(bitmap_page) +
                                       ", which is missing");
    }
    Page bitmap;
    if (Status read = store.ReadPage(bitmap_page, bitmap); !read) return read;
    if (bitmap[0] != kPageTypeUsageBitmap) continue;
    const std::uint64_t first =
        std::uint64_t{(at - kReferenceEntriesOffset) / 4} * kPagesPerBitmapPage;
    const auto bits = std::span<const std::uint8_t>(bitmap).subspan(kBitmapPageHeader);
    if (auto missing = FirstMissingInUse(bits, first, page_count, meaning)) {
      return MissingInUse(map_pointer, *missing);
    }
  }
  return {};
}

Status SetUsageMapBit(PageChanges& changes, const UsageMapBitChange& change) {
  const std::uint32_t map_pointer = change.map_pointer;
  auto map_page = changes.Modify(PointerPage(map_pointer));
  if (!map_page) return MapError(map_pointer, map_page.message(), map_page.code());
  Page& page = **map_page;
  if (page[0] != kPageTypeData) return MapError(map_pointer, "not on a data page");
  auto slot = GetRowSlot(page, PointerRow(map_pointer));
  if (!slot) return MapError(map_pointer, slot.message(), slot.code());
  const std::size_t length = slot->end - slot->start;
  std::uint8_t* row = page.data() + slot->start;
  if (length == 0) return MapError(map_pointer, "empty row");

  if (row[0] == kInlineUsageMap) {
    if (length < kInlineUsageMapHeader) return MapError(map_pointer, "row too short");
    const std::uint32_t start = LoadU32(row + kInlineStartPageOffset);
    if (change.page < start) {
      return MapError(map_pointer, "page before the map's range", ErrorCode::kUnsupported);
    }
    const std::uint32_t relative = change.page - start;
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
    for (std::size_t b = bitmap_length; b < grown_length; ++b) {
      for (unsigned bit = 0; bit < 8; ++bit) {
        const std::uint64_t covered = std::uint64_t{start} + 8 * b + bit;
        if (covered >= change.free_from) grown[kInlineUsageMapHeader + b] |= (1u << bit);
      }
    }
    grown[kInlineUsageMapHeader + byte] = change.value
                                              ? (grown[kInlineUsageMapHeader + byte] | mask)
                                              : (grown[kInlineUsageMapHeader + byte] & ~mask);
    if (Status replaced = ReplaceRow(page, PointerRow(map_pointer), grown); !replaced) {
      return MapError(
          map_pointer,
          "cannot grow to cover page " + std::to_string(change.page) + ": " + replaced.message(),
          ErrorCode::kUnsupported);
    }
    return {};
  }

  if (row[0] != kReferenceUsageMap) {
    return MapError(map_pointer, "unknown type " + std::to_string(row[0]));
  }
  const std::size_t entry = change.page / kPagesPerBitmapPage;
  if (kReferenceEntriesOffset + 4 * (entry + 1) > length) {
    return MapError(map_pointer, "cannot hold page " + std::to_string(change.page),
                    ErrorCode::kUnsupported);
  }
  std::uint32_t bitmap_page = LoadU32(row + kReferenceEntriesOffset + 4 * entry);
  const std::uint32_t relative = change.page % kPagesPerBitmapPage;
  if (bitmap_page == 0) {
    if (!change.value && change.free_from == UINT32_MAX) return {};  // already clear
    if (!change.may_add_bitmap_page) {
      return MapError(map_pointer, "would need a new bitmap page", ErrorCode::kUnsupported);
    }
    Page bitmap{};
    bitmap[0] = kPageTypeUsageBitmap;
    bitmap[1] = kPageWrittenMark;
    const std::uint64_t first = std::uint64_t{entry} * kPagesPerBitmapPage;
    for (std::uint32_t i = 0; i < kPagesPerBitmapPage; ++i) {
      if (first + i >= change.free_from) bitmap[kBitmapPageHeader + i / 8] |= (1u << (i % 8));
    }
    bitmap_page = changes.Allocate(bitmap);
    StoreU32(row + kReferenceEntriesOffset + 4 * entry, bitmap_page);
  }
  auto bitmap = changes.Modify(bitmap_page);
  if (!bitmap) return MapError(map_pointer, bitmap.message(), bitmap.code());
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
