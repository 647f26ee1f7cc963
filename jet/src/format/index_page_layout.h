// Index leaf pages: entries (key, then an index row pointer) packed from a fixed start, with a
// bitmap marking where each entry ends. Offsets are from the start of the page.
#pragma once

#include <cstddef>

namespace jet {

inline constexpr std::size_t kIndexFreeOffset = 2;        // u16: bytes free after the entries
inline constexpr std::size_t kIndexOwnerOffset = 4;       // u32: the tdef page of the table
inline constexpr std::size_t kIndexBitmapStart = 27;      // bit n set: an entry ends at byte n
inline constexpr std::size_t kIndexEntriesStart = 0x1E0;  // the first entry

}  // namespace jet
