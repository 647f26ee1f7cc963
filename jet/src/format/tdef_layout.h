// Table definition (tdef) pages: one byte stream over a chain of pages, each page starting with
// the same 8-byte header. Offsets are stream offsets unless said otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet {

// The page header: type 0x02, 0x01, u16 free bytes on this page, u32 next tdef page (0 = none).
// A continuation page carries the stream on from its offset kTdefHeaderLength.
inline constexpr std::size_t kTdefHeaderLength = 8;
inline constexpr std::size_t kTdefFreeOffset = 2;
inline constexpr std::size_t kTdefNextPageOffset = 4;

// The table header, stream offsets 8-62.
inline constexpr std::size_t kTdefLengthOffset = 8;      // u32: the whole stream's length
inline constexpr std::size_t kTdefRowCountOffset = 16;   // u32: rows; may be stale
inline constexpr std::size_t kMaxColumnsOffset = 41;     // u16: columns a new row carries
inline constexpr std::size_t kVariableSlotsOffset = 43;  // u16: a row's offset table entries
inline constexpr std::size_t kColumnCountOffset = 45;    // u16: live columns, one descriptor each
inline constexpr std::size_t kLogicalIndexCountOffset = 47;  // u32
inline constexpr std::size_t kRealIndexCountOffset = 51;     // u32
inline constexpr std::size_t kOwnedPagesMapOffset = 55;      // row pointer of a usage map
inline constexpr std::size_t kFreeSpaceMapOffset = 59;       // row pointer of a usage map
inline constexpr std::size_t kTableHeaderEnd = 63;

// Leads the table header, every column descriptor and every logical-index entry.
inline constexpr std::uint32_t kDefinitionMagic = 0x0659;

// After the header: a real-index header per real index (u32, u32 distinct keys, u32), then the
// column descriptors, then the column names (u16 byte length, UTF-16LE each).
inline constexpr std::size_t kRealIndexHeaderLength = 12;

// A column descriptor; offsets within it.
inline constexpr std::size_t kColumnDescriptorLength = 25;
inline constexpr std::size_t kColumnTypeOffset = 0;            // u8: type code
inline constexpr std::size_t kColumnNumberOffset = 5;          // u16: bit in the null mask
inline constexpr std::size_t kColumnVariableIndexOffset = 7;   // u16: slot in the offset table
inline constexpr std::size_t kColumnPrecisionOffset = 11;      // u8, Numeric; text: u16 sort order
inline constexpr std::size_t kColumnScaleOffset = 12;          // u8, Numeric
inline constexpr std::size_t kColumnFlagsOffset = 15;          // u8
inline constexpr std::size_t kColumnExtendedFlagsOffset = 16;  // u8
inline constexpr std::size_t kColumnFixedOffsetOffset = 21;    // u16: place in the fixed area
inline constexpr std::size_t kColumnLengthOffset = 23;         // u16: bytes

// Column flags.
inline constexpr std::uint8_t kColumnFixedFlag = 0x01;
inline constexpr std::uint8_t kColumnLongAutonumberFlag = 0x04;
inline constexpr std::uint8_t kColumnGuidAutonumberFlag = 0x40;
inline constexpr std::uint8_t kColumnCompressionFlag = 0x01;  // in the extended flags

// A real index's entry after the names: kRealIndexMagic, then kRealIndexColumnSlots slots of
// (u16 column number, u8 0x01 ascending), 0xFFFF in an unused one; then the usage map of its
// pages, its root page, a u32 and its flags.
inline constexpr std::uint32_t kRealIndexMagic = 0x0783;
inline constexpr std::size_t kRealIndexColumnSlots = 10;
inline constexpr std::uint16_t kUnusedIndexColumn = 0xFFFF;

// Ends the stream, after the long-value column maps.
inline constexpr std::uint16_t kTdefEnd = 0xFFFF;

}  // namespace jet
