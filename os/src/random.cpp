/*
 * Draws random bytes and numbers from arc4random, which needs no seeding.
 */
#include "os/random.h"

#include <stdlib.h>

namespace os {

void RandomBytes(std::span<std::uint8_t> out) { ::arc4random_buf(out.data(), out.size()); }

std::uint32_t RandomBelow(std::uint64_t count) {
  if (count > 0xffffffffu) return ::arc4random();  // the whole 32-bit range
  // A count of 0 gives 0 too.
  if (count <= 1) return 0;
  return ::arc4random_uniform(static_cast<std::uint32_t>(count));
}

}  // namespace os
