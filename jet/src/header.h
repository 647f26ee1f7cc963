// Page 0, the database header: what kind of file this is, and whether we may open it.
#pragma once

#include <string_view>

#include "format/header_layout.h"
#include "jet/result.h"
#include "page.h"

namespace jet {

// XORs the masked region of page 0 with its fixed keystream; applying it twice restores it.
void ToggleHeaderMask(Page& page0);

// Accepts a plain (not encoded) Jet 4 header whose database password equals `password`; refuses
// Jet 3, ACE and anything else with a message saying what the file is.
Status CheckHeader(const Page& page0, std::u16string_view password);

}  // namespace jet
