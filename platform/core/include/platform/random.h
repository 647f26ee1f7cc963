#pragma once

#include <cstdint>

namespace platform {

// Uniform over [min, max], both inclusive, from the system's cryptographic generator.
// Bounds given the wrong way round are taken swapped.
std::int32_t RandomInteger(std::int32_t min, std::int32_t max);

}  // namespace platform
