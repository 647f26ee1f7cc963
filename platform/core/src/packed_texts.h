// Many short byte strings in one buffer, read back in order: each a length (seven bits a byte,
// low bits first, the top bit set on every byte but the last) followed by its bytes. A million
// winners of a few digits take about one byte more each than their digits, and one allocation
// that grows, where a list of strings takes an object of its own per text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class PackedTexts {
 public:
  // Appends one text: `write` appends its bytes to the string it is given.
  template <class Write>
  void Append(Write&& write) {
    const std::size_t start = bytes_.size();
    bytes_.push_back('\0');  // room for a length below 128, the common case
    write(bytes_);
    std::size_t length = bytes_.size() - start - 1;
    std::size_t prefix = 1;
    for (std::size_t rest = length >> 7; rest != 0; rest >>= 7) ++prefix;
    if (prefix > 1) bytes_.insert(start + 1, prefix - 1, '\0');
    for (std::size_t i = 0; i < prefix; ++i, length >>= 7) {
      const auto low = static_cast<unsigned char>(length & 0x7f);
      bytes_[start + i] = static_cast<char>(i + 1 < prefix ? (low | 0x80) : low);
    }
  }

  // The text that starts at `at` (0 for the first, then what the text before gave as `next`);
  // `next` gets where the text after it starts. `at` must be the start of a text.
  std::string_view At(std::size_t at, std::size_t& next) const {
    std::size_t length = 0;
    for (unsigned shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(bytes_[at++]);
      length |= std::size_t{byte & 0x7fu} << shift;
      if ((byte & 0x80) == 0) break;
    }
    next = at + length;
    return std::string_view(bytes_).substr(at, length);
  }

  // Bytes held, lengths included.
  std::size_t size() const { return bytes_.size(); }

  // Empties it and gives its memory back.
  void Release() { std::string().swap(bytes_); }

 private:
  std::string bytes_;
};

}  // namespace platform
