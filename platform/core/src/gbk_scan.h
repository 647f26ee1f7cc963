// Walking a GBK byte string character by character, for scans that must not mistake the second
// byte of a double-byte character for an ASCII one (']', '\' and letters all occur there).
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::gbk {

inline bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xfe; }
inline bool IsTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xfe && byte != 0x7f; }

// The length, 1 or 2, of the character that starts at `pos` (pos < text.size()).
inline std::size_t CharLength(std::string_view text, std::size_t pos) {
  if (IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() &&
      IsTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
    return 2;
  }
  return 1;
}

// True when the text ends in a lead byte with nothing after it.
inline bool EndsInTruncatedChar(std::string_view text) {
  std::size_t pos = 0;
  std::size_t last = 1;
  while (pos < text.size()) {
    last = CharLength(text, pos);
    pos += last;
  }
  return !text.empty() && last == 1 && IsLeadByte(static_cast<unsigned char>(text.back()));
}

}  // namespace platform::gbk
