// The unit a database file is made of: numbered 4096-byte pages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

namespace jet {

inline constexpr std::size_t kPageSize = 4096;
using Page = std::array<std::uint8_t, kPageSize>;

// The pages one transaction writes, by number: numbers below the file's page count overwrite a
// page, and the numbers from it on add pages at the end, following each other.
using PageWrites = std::map<std::uint32_t, Page>;

}  // namespace jet
