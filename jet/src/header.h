// Page 0, the database header: what kind of file this is, and whether we may open it.
#pragma once

#include <string_view>

#include "jet/result.h"
#include "page.h"

namespace jet {

// Offsets in page 0.
inline constexpr std::size_t kHeaderVersionOffset = 0x14;
inline constexpr std::size_t kHeaderMaskedOffset = 0x18;
inline constexpr std::size_t kHeaderMaskedLength = 128;
inline constexpr std::size_t kHeaderDatabaseKeyOffset = 0x3E;
inline constexpr std::size_t kHeaderPasswordOffset = 0x42;
inline constexpr std::size_t kHeaderPasswordLength = 40;
inline constexpr std::size_t kHeaderCreationDateOffset = 0x72;

// XORs the masked region of page 0 with its fixed keystream; applying it twice restores it.
void ToggleHeaderMask(Page& page0);

// Accepts a plain (not encoded) Jet 4 header whose database password equals `password`; refuses
// Jet 3, ACE and anything else with a message saying what the file is.
Status CheckHeader(const Page& page0, std::u16string_view password);

}  // namespace jet
