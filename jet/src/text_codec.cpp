#include "text_codec.h"

#include <algorithm>

#include "byte_order.h"

namespace jet {

std::u16string DecodeText(std::span<const std::uint8_t> bytes) {
  std::u16string text;
  DecodeText(bytes, text);
  return text;
}

void DecodeText(std::span<const std::uint8_t> bytes, std::u16string& text) {
  const bool compressed = bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  if (!compressed) {
    text.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
      text[i] = static_cast<char16_t>(LoadU16(bytes.data() + 2 * i));
    }
    return;
  }
  // At most one character per byte after the marker; the text is cut to what was decoded.
  text.resize(bytes.size() - 2);
  // Most texts (numbers, Latin text) are one-byte characters with no switch: widened in one loop
  // until a switch, if any, hands over to the general one.
  const std::uint8_t* in = bytes.data() + 2;
  char16_t* out = text.data();
  const std::size_t most = text.size();
  std::size_t n = 0;
  while (n < most && in[n] != 0) {
    out[n] = in[n];
    ++n;
  }
  if (n == most) return;
  bool one_byte_mode = true;
  std::size_t i = n + 2;
  while (i < bytes.size()) {
    if (bytes[i] == 0) {
      one_byte_mode = !one_byte_mode;
      ++i;
    } else if (one_byte_mode) {
      text[n++] = static_cast<char16_t>(bytes[i++]);
    } else if (bytes.size() - i >= 2) {
      text[n++] = static_cast<char16_t>(LoadU16(bytes.data() + i));
      i += 2;
    } else {
      break;
    }
  }
  text.resize(n);
}

std::vector<std::uint8_t> EncodeText(std::u16string_view text, bool compression_allowed) {
  std::vector<std::uint8_t> bytes;
  const bool compress =
      compression_allowed && text.size() >= 3 &&
      std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x0001 && c <= 0x00FF; });
  if (compress) {
    bytes.reserve(2 + text.size());
    bytes.push_back(0xFF);
    bytes.push_back(0xFE);
    for (char16_t c : text) bytes.push_back(static_cast<std::uint8_t>(c));
    return bytes;
  }
  bytes.reserve(2 * text.size());
  for (char16_t c : text) AppendU16(bytes, c);
  return bytes;
}

}  // namespace jet
