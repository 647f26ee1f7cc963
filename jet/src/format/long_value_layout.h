// Long values (Memo, OLE): the 12-byte field a row holds in its variable area, and the pieces
// of a value stored on LVAL pages.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet {

// The field: u32 length and kind (top two bits), u32 row pointer, u32 unknown; an inline value's
// bytes follow it.
inline constexpr std::size_t kLongValueHeaderLength = 12;
inline constexpr std::size_t kLongValuePointerOffset = 4;
inline constexpr std::uint32_t kLongValueLengthMask = 0x3FFFFFFF;
// The kind, in the field's byte 3.
inline constexpr std::size_t kLongValueKindOffset = 3;
inline constexpr std::uint8_t kLongValueKindMask = 0xC0;
inline constexpr std::uint8_t kLongValueInline = 0x80;     // the bytes follow the header
inline constexpr std::uint8_t kLongValueSingleRow = 0x40;  // whole in the row pointed at
inline constexpr std::uint8_t kLongValueChain = 0x00;      // in rows that point to the next
// A piece of a chain: the u32 row pointer of the next piece (0 = last), then its bytes.
inline constexpr std::size_t kLongValueNextPointerLength = 4;

}  // namespace jet
