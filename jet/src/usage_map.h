// Usage maps: rows holding a bitmap of pages, either inline (type 0: a start page and the bits)
// or by reference (type 1: numbers of bitmap pages, each covering 32,736 pages).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "format/usage_map_layout.h"
#include "jet/result.h"
#include "page_changes.h"
#include "page_store.h"

namespace jet {

// The pages whose bit is set in the map stored at `map_pointer`, ascending. A map that names a
// page past the end of the file is damage: the file lost pages it had.
Result<std::vector<std::uint32_t>> UsageMapPages(const PageStore& store, std::uint32_t map_pointer);

// What a set bit of a map says about its page.
enum class MapMeaning { kSetMeansInUse, kSetMeansFree };

// Fails (kDamaged) when the map at `map_pointer` says the file is longer than it is: the map's
// row or one of its bitmap pages is past the end, or it marks a page past the end in use.
// Other damage of the map is left for the reading of it.
Status CheckMapFitsFile(const PageStore& store, std::uint32_t map_pointer, MapMeaning meaning);

struct UsageMapBitChange {
  std::uint32_t map_pointer = 0;
  std::uint32_t page = 0;
  bool value = true;
  // Bits a grown map gains are set for pages at or past this number (the global map marks
  // pages past the end of the file free) and clear below it.
  std::uint32_t free_from = UINT32_MAX;
  // Whether a reference map may take a new bitmap page for this change.
  bool may_add_bitmap_page = true;
};

// Sets or clears one bit. An inline map too short for the page grows (the row's page must have
// room for the longer row); a reference map takes a new bitmap page when its entry has none.
// Fails, changing nothing that gets written, when the map cannot hold the page.
Status SetUsageMapBit(PageChanges& changes, const UsageMapBitChange& change);

}  // namespace jet
