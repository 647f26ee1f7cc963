/*
 * Collects the bytes of one long value, starting from the part of it that sits in the row. The
 * header gives a length, a kind and a pointer, and the kind decides whether the bytes come from
 * the row itself, from the one row the pointer names, or piece by piece along a chain of rows.
 * Bytes taken from pointed rows are charged to the caller's budget before they are copied.
 */
#include "long_value.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "byte_order.h"
#include "data_page.h"
#include "format/long_value_layout.h"

namespace jet {
namespace {

Error Damaged(const std::string& what, ErrorCode code = ErrorCode::kDamaged) {
  return Error{"damaged long value: " + what, code};
}

}  // namespace

Result<std::vector<std::uint8_t>> ReadLongValue(const PageStore& store,
                                                std::span<const std::uint8_t> field,
                                                std::uint64_t& budget) {
  if (field.empty()) return std::vector<std::uint8_t>{};
  if (field.size() < kLongValueHeaderLength) return Damaged("header cut short");
  const std::size_t length = LoadU32(field.data()) & kLongValueLengthMask;
  const std::uint8_t kind = field[kLongValueKindOffset] & kLongValueKindMask;
  const std::uint32_t pointer = LoadU32(field.data() + kLongValuePointerOffset);

  if (kind == kLongValueInline) {
    // Inline bytes belong to the row itself, so they leave the budget alone.
    if (!InRange(field.size(), kLongValueHeaderLength, length))
      return Damaged("inline data past the row");
    return std::vector<std::uint8_t>(field.begin() + kLongValueHeaderLength,
                                     field.begin() + kLongValueHeaderLength + length);
  }
  Page page;
  if (kind == kLongValueSingleRow) {
    auto slot = ReadPointedRow(store, pointer, page);
    if (!slot) return Damaged(slot.message(), slot.code());
    const auto row = RowBytes(page, *slot);
    const std::size_t take = std::min(length, row.size());
    if (take > budget) return Damaged("values share their pages");
    budget -= take;
    return std::vector<std::uint8_t>(row.begin(), row.begin() + take);
  }
  if (kind != kLongValueChain) return Damaged("unknown kind");

  std::vector<std::uint8_t> data;
  // The length comes from the file, so at most 1 MiB is reserved before any piece has backed it
  // up.
  data.reserve(std::min<std::size_t>(length, 1u << 20));
  std::uint32_t next = pointer;
  std::unordered_set<std::uint32_t> visited;
  while (data.size() < length) {
    if (next == 0) return Damaged("chain ends before the value does");
    // A piece that holds nothing but its pointer adds no data, so the size test alone would not
    // end a loop of such pieces.
    if (!visited.insert(next).second) return Damaged("chain loops");
    auto slot = ReadPointedRow(store, next, page);
    if (!slot) return Damaged(slot.message(), slot.code());
    const auto row = RowBytes(page, *slot);
    if (row.size() < kLongValueNextPointerLength) return Damaged("piece too short");
    // The pointer is judged only if another round is needed; once the length is reached, whatever
    // the last piece points to is ignored.
    next = LoadU32(row.data());
    const std::size_t take =
        std::min(row.size() - kLongValueNextPointerLength, length - data.size());
    if (take > budget) return Damaged("values share their pages");
    budget -= take;
    data.insert(data.end(), row.begin() + kLongValueNextPointerLength,
                row.begin() + kLongValueNextPointerLength + take);
  }
  return data;
}

}  // namespace jet
