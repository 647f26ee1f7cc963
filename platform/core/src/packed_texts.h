// Many short byte strings, kept one after another and read back in order: each a length (seven
// bits a byte, low bits first, the top bit set on every byte but the last) followed by its bytes.
// A million winners of a few digits take about one byte more each than their digits, where a
// list of strings takes an object of its own per text. The bytes lie in chunks of a fixed size
// that are never moved, so growing costs no copies; a text never spans two chunks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PackedTexts {
 public:
  // Where a text starts.
  struct Position {
    std::size_t chunk = 0;
    std::size_t offset = 0;
  };

  // Appends one text: `write` appends its bytes to the string it is given.
  template <class Write>
  void Append(Write&& write) {
    if (chunks_.empty() || chunks_.back().size() >= kChunkBytes) {
      chunks_.emplace_back();
      chunks_.back().reserve(kChunkBytes + kChunkSlack);
    }
    std::string& bytes = chunks_.back();
    const std::size_t start = bytes.size();
    bytes.push_back('\0');  // room for a length below 128, the common case
    write(bytes);
    std::size_t length = bytes.size() - start - 1;
    std::size_t prefix = 1;
    for (std::size_t rest = length >> 7; rest != 0; rest >>= 7) ++prefix;
    if (prefix > 1) bytes.insert(start + 1, prefix - 1, '\0');
    for (std::size_t i = 0; i < prefix; ++i, length >>= 7) {
      const auto low = static_cast<unsigned char>(length & 0x7f);
      bytes[start + i] = static_cast<char>(i + 1 < prefix ? (low | 0x80) : low);
    }
  }

  // The text at `at`, which must be the start of a text ({} for the first, then what the text
  // before gave); `at` moves on to the start of the next one.
  std::string_view Next(Position& at) const {
    const std::string& bytes = chunks_[at.chunk];
    std::size_t offset = at.offset;
    std::size_t length = 0;
    for (unsigned shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(bytes[offset++]);
      length |= std::size_t{byte & 0x7fu} << shift;
      if ((byte & 0x80) == 0) break;
    }
    const std::string_view text(bytes.data() + offset, length);
    at.offset = offset + length;
    if (at.offset == bytes.size() && at.chunk + 1 < chunks_.size()) at = {at.chunk + 1, 0};
    return text;
  }

  // Bytes held, lengths included.
  std::size_t size() const {
    std::size_t total = 0;
    for (const std::string& chunk : chunks_) total += chunk.size();
    return total;
  }

  // Empties it and gives its memory back.
  void Release() { std::vector<std::string>().swap(chunks_); }

 private:
  static constexpr std::size_t kChunkBytes = 256 * 1024;
  // A text that starts near the end of a chunk usually still fits without moving the chunk.
  static constexpr std::size_t kChunkSlack = 4096;

  std::vector<std::string> chunks_;
};

}  // namespace platform
