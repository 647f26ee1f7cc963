// Text values as stored: plain UTF-16LE, or "compressed" (marker FF FE, then one byte per
// character, a zero byte switching between one- and two-byte characters).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

std::u16string DecodeText(std::span<const std::uint8_t> bytes);
// The same into `text`, which it replaces.
void DecodeText(std::span<const std::uint8_t> bytes, std::u16string& text);

// Encodes the way Access writes a column that allows Unicode compression: compressed when every
// character is in U+0001..U+00FF and that saves space (three characters or more), else plain.
std::vector<std::uint8_t> EncodeText(std::u16string_view text, bool compression_allowed);

}  // namespace jet
