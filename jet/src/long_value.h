// Long values (Memo, OLE): a 12-byte header in the row, the data inline after it, in one row of
// a long-value page, or in a chain of such rows.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jet/result.h"
#include "page_store.h"

namespace jet {

// The bytes of the long value whose in-row part is `field`. `budget` is how many bytes of long
// value pages the caller still allows; it shrinks by what this value takes from them. Every
// value has pages of its own, so the values of one table cannot take more than the file holds:
// a larger demand means rows that share pieces, which is damage.
Result<std::vector<std::uint8_t>> ReadLongValue(const PageStore& store,
                                                std::span<const std::uint8_t> field,
                                                std::uint64_t& budget);

}  // namespace jet
