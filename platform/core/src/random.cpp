#include "platform/random.h"

#include <utility>

#include "os/random.h"

namespace platform {

std::int32_t RandomInteger(std::int32_t min, std::int32_t max) {
  if (min > max) std::swap(min, max);
  // Up to 2^32 values: the count is taken in 64 bits so that the full 32-bit range fits.
  const std::uint64_t count =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - static_cast<std::int64_t>(min)) +
      1;
  const std::int64_t value = static_cast<std::int64_t>(min) + os::RandomBelow(count);
  return static_cast<std::int32_t>(value);
}

}  // namespace platform
