// Page 0, the database header: where its fields lie. Offsets are from the start of the page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace jet {

// Bytes 0-3: page type 0x00 and the magic 01 00 00.
inline constexpr std::uint8_t kHeaderMagic[4] = {0x00, 0x01, 0x00, 0x00};
// Bytes 4-19: the engine signature, 15 ASCII characters and a NUL.
inline constexpr std::size_t kHeaderSignatureOffset = 4;
inline constexpr char kJetSignature[] = "Standard Jet DB";
inline constexpr char kAceSignature[] = "Standard ACE DB";
inline constexpr char kMsisamSignature[] = "MSISAM Database";
// The format version: 0x00 Jet 3, 0x01 Jet 4, 0x02 and later ACE.
inline constexpr std::size_t kHeaderVersionOffset = 0x14;
inline constexpr std::uint8_t kJet3Version = 0x00;
inline constexpr std::uint8_t kJet4Version = 0x01;

// The region XOR-ed with the RC4 keystream of kHeaderMaskKey; the fields below lie inside it.
inline constexpr std::size_t kHeaderMaskedOffset = 0x18;
inline constexpr std::size_t kHeaderMaskedLength = 128;
inline constexpr std::array<std::uint8_t, 4> kHeaderMaskKey = {0xC7, 0xDA, 0x39, 0x6B};
// u16: the code page, used only by Jet 3.
inline constexpr std::size_t kHeaderCodePageOffset = 0x3C;
// u32: non-zero when every page but page 0 is encoded.
inline constexpr std::size_t kHeaderDatabaseKeyOffset = 0x3E;
// UTF-16LE, NUL padded, masked a second time with the integer part of the creation date.
inline constexpr std::size_t kHeaderPasswordOffset = 0x42;
inline constexpr std::size_t kHeaderPasswordLength = 40;
// u16: the default sort order (an LCID), then a byte and the sort order version.
inline constexpr std::size_t kHeaderSortOrderOffset = 0x6E;
// double: the creation date, in days since 1899-12-30.
inline constexpr std::size_t kHeaderCreationDateOffset = 0x72;

// The last 512 bytes of the page (meaning unknown): 01 01, then 00 01 repeated.
inline constexpr std::size_t kHeaderTailOffset = 0xE00;

// The General (legacy) sort order, the one Jet 4 sorts by; also the sort order of text columns.
inline constexpr std::uint16_t kGeneralSortOrder = 0x0409;

}  // namespace jet
