// The system's cryptographic random generator.
#pragma once

#include <cstdint>
#include <span>

namespace os {

// Fills `out` with random bytes.
void RandomBytes(std::span<std::uint8_t> out);

// A uniform value in [0, count), without modulo bias. `count` is 1 to 2^32.
std::uint32_t RandomBelow(std::uint64_t count);

}  // namespace os
