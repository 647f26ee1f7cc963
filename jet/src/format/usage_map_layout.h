// Usage maps: rows holding a bitmap of pages, either inline (type 0: a start page and the bits)
// or by reference (type 1: numbers of bitmap pages, each covering 32,736 pages).
#pragma once

#include <cstddef>
#include <cstdint>

#include "data_page_layout.h"

namespace jet {

// Byte 0 of a map's row: its type.
inline constexpr std::uint8_t kInlineUsageMap = 0x00;
inline constexpr std::uint8_t kReferenceUsageMap = 0x01;
// Inline: the type, u32 start page at kInlineStartPageOffset; the bitmap follows, bit i of byte
// k standing for page start + 8k + i.
inline constexpr std::size_t kInlineStartPageOffset = 1;
inline constexpr std::size_t kInlineUsageMapHeader = 5;
// The bitmap of a map as Jet makes it: 512 pages from page 0.
inline constexpr std::size_t kUsageMapBitmapBytes = 64;
// Reference: the type, then a u32 bitmap page number per entry (0 = none yet).
inline constexpr std::size_t kReferenceEntriesOffset = 1;

// A bitmap page: 05 01 00 00, then the bits of kPagesPerBitmapPage pages.
inline constexpr std::size_t kBitmapPageHeader = 4;
inline constexpr std::uint32_t kPagesPerBitmapPage = (kPageSize - kBitmapPageHeader) * 8;  // 32,736

// The global map of page 1 row 0, where a set bit means the page is free.
inline constexpr std::uint32_t kGlobalUsageMapPage = 1;
inline constexpr std::uint32_t kGlobalUsageMapPointer = kGlobalUsageMapPage << 8;

}  // namespace jet
